// The program's one window: the correction options, the Fix button and the
// status of the last pass.
#pragma once

#include "engine/CorrectionPass.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"
#include "widgets/OpenDialog.h"

class TForm1 : public widgets::TForm {
  public:
    explicit TForm1(widgets::TComponent* owner);

    widgets::TLabel* Label3;
    widgets::TCheckBox* CheckBox2;
    widgets::TCheckBox* CheckBox3;
    widgets::TCheckBox* CheckBox1;
    widgets::TLabel* Label2;
    widgets::TComboBox* ComboBox1;
    widgets::TComboBox* ComboBox2;
    widgets::TButton* Button1;
    widgets::TLabel* Label1;
    widgets::TOpenDialog* OpenDialog1;

    void CheckBox2Click();
    void CheckBox3Click();
    void Button1Click();

  private:
    void ShowStatus(tarvilo::FixOutcome outcome, const tarvilo::FixReport& report);
    tarvilo::FixOptions OptionsFromControls() const;
};

extern TForm1* Form1;
