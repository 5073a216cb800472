/*
 * Builds the options dialog and carries a set of choices into its controls and back. Edit is the
 * way in: it loads the caller's choices, shows the dialog modally and reads the controls back only
 * on OK. PutInto later copies the choices into the options of a pass. Between openings the
 * controls may hold abandoned edits, so the caller's TCuttingChoices is the one to rely on.
 */
#include "shell/OptionsForm.h"

#include <string>
#include <vector>

using namespace widgets;

// Overwrites these six fields and leaves the rest of `options` as the caller set them. Picture is
// not among them: the main window reads it itself to decide whether to keep the shapes.
void TCuttingChoices::PutInto(tarvilo::FixOptions& options) const {
    options.FixR12Polylines = R12Polylines;
    options.R12Places = R12Places;
    options.FixBlocks = Blocks;
    options.CirclesOnly = CirclesOnly;
    options.KeepJoints = KeepJoints;
    options.DropZeroLength = DropZeroLength;
}

namespace {

TCheckBox* MakeBox(TForm* form, int top, const char* caption) {
    auto* box = new TCheckBox(form);
    box->SetBounds(8, top, 160, 17);
    box->SetCaption(caption);
    return box;
}

TRadioButton* MakeRadio(TForm* form, int top, const char* caption) {
    auto* button = new TRadioButton(form);
    button->SetBounds(20, top, 160, 17);
    button->SetCaption(caption);
    return button;
}

TButton* MakeButton(TForm* form, int left, const char* caption, TModalResult result) {
    auto* button = new TButton(form);
    button->SetBounds(left, 196, 75, 25);
    button->SetCaption(caption);
    // Edit compares what ShowModal returns with this result, so OK must carry mrOk.
    button->SetModalResult(result);
    return button;
}

} // namespace

TOptionsForm::TOptionsForm(TComponent* owner) : TForm(owner) {
    SetCaption("Параметры исправления");
    SetBorderStyle(TBorderStyle::bsDialog);
    SetClientSize(257, 229);
    SetPosition(TPosition::poOwnerFormCenter);
    SetColor(clBtnFace);
    // The system's dialog font where the system has one.
    SetFont("MS Shell Dlg 2", 11);

    R12Box = MakeBox(this, 10, "POLYLINE (R12)");
    // R12List is made only after this, which works because the handler reads the member when it
    // runs, not when it is set.
    R12Box->OnClick = [this] { R12List->SetEnabled(R12Box->Checked()); };
    R12List = new TComboBox(this);
    R12List->SetBounds(176, 8, 73, 21);
    // The order matters: the index plus one is the number of decimal places, so "0,01" at index 1
    // stands for 2. Load and Choices both count on it.
    R12List->SetItems({"0,1", "0,01", "0,001"});
    BlocksBox = MakeBox(this, 34, "Объекты в блоках");

    DeleteLabel = new TLabel(this);
    DeleteLabel->SetBounds(8, 60, 165, 13);
    DeleteLabel->SetAutoSize(true);
    DeleteLabel->SetCaption("«Удалить окружности» удаляет:");
    AllClosed = MakeRadio(this, 78, "все замкнутые полилинии");
    CirclesOnly = MakeRadio(this, 98, "только окружности");

    KeepJointsBox = MakeBox(this, 124, "Не размыкать стыки");
    DropZeroBox = MakeBox(this, 146, "Удалять отрезки нулевой длины");
    PictureBox = MakeBox(this, 168, "Сохранить рисунок изменений (SVG)");

    OkButton = MakeButton(this, 92, "OK", TModalResult::mrOk);
    OkButton->SetDefault(true);
    CancelButton = MakeButton(this, 174, "Отмена", TModalResult::mrCancel);
    CancelButton->SetCancel(true);

    SetTabOrder({R12Box, R12List, BlocksBox, AllClosed, CirclesOnly, KeepJointsBox, DropZeroBox,
                 PictureBox, OkButton, CancelButton});
    // Has to come last, since Load touches controls made throughout the constructor.
    Load(TCuttingChoices{});
}

void TOptionsForm::Load(const TCuttingChoices& choices) {
    R12Box->SetChecked(choices.R12Polylines);
    R12List->SetItemIndex(choices.R12Places - 1);
    // Set here directly, so the list matches the box without depending on the click handler.
    R12List->SetEnabled(choices.R12Polylines);
    BlocksBox->SetChecked(choices.Blocks);
    // Both buttons are set, as opposites, so one of them is always marked; Choices reads only
    // CirclesOnly.
    AllClosed->SetChecked(!choices.CirclesOnly);
    CirclesOnly->SetChecked(choices.CirclesOnly);
    KeepJointsBox->SetChecked(choices.KeepJoints);
    DropZeroBox->SetChecked(choices.DropZeroLength);
    PictureBox->SetChecked(choices.Picture);
}

TCuttingChoices TOptionsForm::Choices() const {
    TCuttingChoices choices;
    choices.R12Polylines = R12Box->Checked();
    // Read even while the list is disabled, so the places picked survive clearing the box.
    choices.R12Places = R12List->ItemIndex() + 1;
    choices.Blocks = BlocksBox->Checked();
    choices.CirclesOnly = CirclesOnly->Checked();
    choices.KeepJoints = KeepJointsBox->Checked();
    choices.DropZeroLength = DropZeroBox->Checked();
    choices.Picture = PictureBox->Checked();
    return choices;
}

bool TOptionsForm::Edit(TCuttingChoices& choices) {
    // Loading on each opening drops whatever a cancelled one left in the controls.
    Load(choices);
    if (ShowModal() != TModalResult::mrOk) return false;
    choices = Choices();
    return true;
}
