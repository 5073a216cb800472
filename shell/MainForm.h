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

    widgets::TLabel* Label3;           // "Корректировать:", over the two kinds
    widgets::TCheckBox* CheckBox2;     // round LWPOLYLINE coordinates
    widgets::TCheckBox* CheckBox3;     // round LINE coordinates
    widgets::TCheckBox* CheckBox1;     // remove closed polylines
    widgets::TLabel* Label2;           // "Точность, мм:", over the two lists
    widgets::TComboBox* ComboBox1;     // LWPOLYLINE's places
    widgets::TComboBox* ComboBox2;     // LINE's places
    widgets::TButton* Button1;         // pick a drawing and write its corrected copy
    widgets::TLabel* Label1;           // the last pass's status, its summary as a tooltip
    widgets::TOpenDialog* OpenDialog1; // the system's own file dialog

    void CheckBox2Click(); // a list is usable only while its kind is corrected
    void CheckBox3Click();
    void Button1Click(); // runs one pass on the drawing picked

  private:
    // The controls in the order they are made: the kinds to correct down the
    // left, then the places of each down the right.
    void CreateKindControls();
    void CreatePlacesControls();
    void ShowStatus(tarvilo::FixOutcome outcome, const tarvilo::FixReport& report);
    tarvilo::FixOptions OptionsFromControls() const;
};

extern TForm1* Form1;
