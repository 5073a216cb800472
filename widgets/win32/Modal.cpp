// The keys and the loop of a form shown modally, as a dialog box has them:
// Return presses the default button, Esc the cancel one.
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"
#include "widgets/win32/Win32Native.h"

namespace widgets {

TButton* TForm::Native::ButtonWhere(bool (TButton::*isIt)() const) const {
    for (TComponent* component : Form.Components()) {
        auto* button = dynamic_cast<TButton*>(component);
        if (button != nullptr && (button->*isIt)() && button->Enabled()) return button;
    }
    return nullptr;
}

void TForm::Native::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam != 0) {
        if (TControl* control = ControlOf(reinterpret_cast<HWND>(lParam)))
            control->NativePart().Notify(HIWORD(wParam));
    } else if (LOWORD(wParam) == IDOK) {
        // Return in a form: the focused button is pressed, or else the
        // default one.
        TControl* focused = ControlOf(GetFocus());
        if (dynamic_cast<TButton*>(focused) == nullptr) focused = ButtonWhere(&TButton::Default);
        if (focused != nullptr) focused->NativePart().Notify(BN_CLICKED);
    } else if (LOWORD(wParam) == IDCANCEL) {
        if (TButton* cancel = ButtonWhere(&TButton::Cancel))
            cancel->NativePart().Notify(BN_CLICKED);
        else if (Modal)
            Form.SetModalResult(TModalResult::mrCancel);
    }
}

bool TForm::Native::OnSetCursor(HWND control, WORD hitTest) {
    auto* label = dynamic_cast<TLabel*>(ControlOf(control));
    if (label == nullptr || hitTest != HTCLIENT || label->Cursor() != TCursor::crHandPoint)
        return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return true;
}

TModalResult TForm::ShowModal() {
    Native& native = *Native_;
    ModalResult_ = TModalResult::mrNone;
    const HWND owner = GetWindow(native.Window, GW_OWNER);
    // The focus starts where it starts when the form first opens.
    native.LastFocus = nullptr;
    for (TControl* control : TabOrder_) {
        if (control->Enabled()) {
            native.LastFocus = control->NativePart().Handle;
            break;
        }
    }
    native.Modal = true;
    if (owner != nullptr) EnableWindow(owner, FALSE);
    Show();
    SetActiveWindow(native.Window);
    MSG message{};
    bool quit = false;
    while (ModalResult_ == TModalResult::mrNone) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        if (IsDialogMessageW(native.Window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    native.Modal = false;
    // The owner is enabled before the form hides, so that it is the window
    // the system activates next.
    if (owner != nullptr) EnableWindow(owner, TRUE);
    ShowWindow(native.Window, SW_HIDE);
    if (owner != nullptr) SetActiveWindow(owner);
    if (quit) PostQuitMessage(static_cast<int>(message.wParam));
    return ModalResult_ == TModalResult::mrNone ? TModalResult::mrCancel : ModalResult_;
}

void TForm::SetModalResult(TModalResult result) {
    ModalResult_ = result;
    // Wakes the loop of ShowModal, which looks at the result after each message.
    if (result != TModalResult::mrNone && Native_->Window != nullptr)
        PostMessageW(Native_->Window, WM_NULL, 0, 0);
}

} // namespace widgets
