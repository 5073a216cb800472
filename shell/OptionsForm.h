// The cutting options the main window has no room for, in a modal dialog:
// what the command line's options reach, at the command line's defaults.
#pragma once

#include "engine/FixOptions.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"

// The choices the dialog makes. They last while the window is open and are
// never stored, as the window's own controls are not.
struct TCuttingChoices {
    bool R12Polylines = tarvilo::FixOptions{}.FixR12Polylines;
    int R12Places = tarvilo::FixOptions{}.R12Places; // 1..3
    bool Blocks = tarvilo::FixOptions{}.FixBlocks;
    bool CirclesOnly = tarvilo::FixOptions{}.CirclesOnly;
    bool KeepJoints = tarvilo::FixOptions{}.KeepJoints;
    bool DropZeroLength = tarvilo::FixOptions{}.DropZeroLength;
    bool Picture = false; // write NAME_fix.svg beside the copy and open it

    // Any choice away from the defaults.
    bool AnyOn() const { return *this != TCuttingChoices{}; }
    // The pass's options with these choices put in.
    void PutInto(tarvilo::FixOptions& options) const;

    friend bool operator==(const TCuttingChoices&, const TCuttingChoices&) = default;
};

class TOptionsForm : public widgets::TForm {
  public:
    explicit TOptionsForm(widgets::TComponent* owner);

    widgets::TCheckBox* R12Box;         // "POLYLINE (R12)"
    widgets::TComboBox* R12List;        // its places
    widgets::TCheckBox* BlocksBox;      // "Объекты в блоках"
    widgets::TLabel* DeleteLabel;       // what "Удалить окружности" removes:
    widgets::TRadioButton* AllClosed;   // every closed polyline
    widgets::TRadioButton* CirclesOnly; // circles only
    widgets::TCheckBox* KeepJointsBox;
    widgets::TCheckBox* DropZeroBox;
    widgets::TCheckBox* PictureBox;
    widgets::TButton* OkButton;
    widgets::TButton* CancelButton;

    // Shows `choices` and lets the user change them; true, with the new
    // ones in `choices`, on OK; on Отмена or Esc they are as they were.
    bool Edit(TCuttingChoices& choices);

  private:
    void Load(const TCuttingChoices& choices);
    TCuttingChoices Choices() const;
};
