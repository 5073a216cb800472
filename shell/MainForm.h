// The program's one window: the correction options, the Fix button and the
// status of the last pass.
#pragma once

#include "engine/CorrectionPass.h"
#include "shell/OptionsForm.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"
#include "widgets/OpenDialog.h"

#include <functional>
#include <string>
#include <vector>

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
    widgets::TButton* Button2;         // "Параметры…": the cutting options
    widgets::TLabel* Label1;           // the last pass's status; a click tells it all
    widgets::TOpenDialog* OpenDialog1; // the system's own file dialog
    TOptionsForm* OptionsForm;         // opened by Button2

    // The choices made in OptionsForm, for this run of the program only.
    TCuttingChoices Choices;
    // Opens a picture written; the system's viewer, or a test's stand-in.
    std::function<bool(const std::string& path)> OpenPicture;

    void CheckBox2Click(); // a list is usable only while its kind is corrected
    void CheckBox3Click();
    void Button1Click(); // runs one pass on the drawing picked
    void Button2Click(); // edits Choices
    void Label1Click();  // the whole of the last status in a box

  private:
    // The controls in the order they are made: the kinds to correct down the
    // left, then the places of each down the right.
    void CreateKindControls();
    void CreatePlacesControls();
    void ShowStatus(tarvilo::FixOutcome outcome, const tarvilo::FixReport& report,
                    const std::string& inputPath, std::vector<std::string> warnings);
    tarvilo::FixOptions OptionsFromControls() const;

    std::string StatusDetails_; // what Label1Click shows
};

// What the status box says of a pass: the status, then what the pass
// changed and each warning, or, for a failure, what to do, which file and
// the system's reason.
std::string StatusBoxText(tarvilo::FixOutcome outcome, const tarvilo::FixReport& report,
                          const std::string& status, const std::vector<std::string>& warnings,
                          const std::string& inputPath);

// The picture's name: the copy's, ending ".svg" for ".dxf".
std::string PictureFileName(const std::string& inputPath);

extern TForm1* Form1;
