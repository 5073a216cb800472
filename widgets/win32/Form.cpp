/*
 * Creates a form's top-level window, answers its messages and keeps its frame, font, colours and
 * tips in step with the form's settings. The native part owns the window, the font and the brush,
 * and the window procedure finds it through a pointer stored in the window from WM_NCCREATE to
 * WM_NCDESTROY. Sizes are kept unscaled; Rescale applies the dpi to the font and the controls,
 * PlaceWindow to the frame. The setters of TForm store a value first and then bring the window
 * into line with it. Messages about a control arrive with its window handle, which ControlOf turns
 * back into the control.
 */
#include "widgets/Form.h"

#include "common/WindowsText.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/win32/Win32Native.h"

#include <commctrl.h>

#include <exception>

namespace widgets {

namespace {

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

void RegisterFormClass() {
    // A static's initialiser runs once, so the class is registered with the first form and the
    // later ones reuse it.
    static const ATOM registered = [] {
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = TForm::Native::WindowProcedure;
        form.hInstance = Instance();
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The program's icon, where the program carries one.
        form.hIcon = static_cast<HICON>(
            LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        form.lpszClassName = FormClassName;
        return RegisterClassExW(&form);
    }();
    (void)registered;
}

// A tip keeps the line breaks of its text only when it is given a width of
// its own; TipText keeps the lines short, so the width given is that of the
// screen, which the tip then never wraps a line for.
int TipWidth(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork.right - monitor.rcWork.left;
}

// Null for an owner that is no form; the new window then has no owner window.
HWND OwnerWindow(TComponent* owner) {
    auto* form = dynamic_cast<TForm*>(owner);
    return form != nullptr ? form->NativePart().Window : nullptr;
}

} // namespace

TForm::Native::Native(TForm& form) : Form(form) {
    RegisterFormClass();
    // The result is not needed: WindowProcedure sets Window from the last argument at WM_NCCREATE.
    // Messages sent during creation already reach OnMessage, before Dpi and Font are set here and
    // before the form's Native_ points to this object.
    CreateWindowExW(0, FormClassName, L"", Style(), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, OwnerWindow(form.Owner()), nullptr, Instance(), this);
    // Comes before Rescale, which scales by it.
    Dpi = DpiOf(Window);
    Rescale();
}

TForm::Native::~Native() {
    // The window goes first, as it may still use the font and the brush while it is destroyed.
    // Window is null if the user's close has destroyed it already. The tip window is owned by it
    // and goes with it.
    if (Window != nullptr) DestroyWindow(Window);
    if (Font != nullptr) DeleteObject(Font);
    if (Brush != nullptr) DeleteObject(Brush);
}

DWORD TForm::Native::Style() const {
    if (BorderStyle == TBorderStyle::bsDialog)
        return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (BorderStyle == TBorderStyle::bsSizeable) style |= WS_THICKFRAME;
    if (BorderIcons.Minimize) style |= WS_MINIMIZEBOX;
    // A maximize box needs a sizeable border; a dialog border ignores BorderIcons altogether.
    if (BorderIcons.Maximize && BorderStyle == TBorderStyle::bsSizeable) style |= WS_MAXIMIZEBOX;
    return style;
}

DWORD TForm::Native::ExStyle() const {
    return BorderStyle == TBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME : 0;
}

HBRUSH TForm::Native::Background() const {
    // Brush is set only for a colour of the form's own. The system's brushes below are shared and
    // are not deleted.
    if (Brush != nullptr) return Brush;
    return GetSysColorBrush(Color.SystemColor() == TSystemColor::BtnFace ? COLOR_BTNFACE
                                                                         : COLOR_WINDOWTEXT);
}

TControl* TForm::Native::ControlOf(HWND window) const {
    // GetFocus may give null, which must not match a control that has no window.
    if (window == nullptr) return nullptr;
    for (TComponent* component : Form.Components()) {
        auto* control = dynamic_cast<TControl*>(component);
        if (control != nullptr && control->NativePart().Handle == window) return control;
    }
    return nullptr;
}

void TForm::Native::Rescale() {
    LOGFONTW font{};
    // A negative height asks for the height of the letters without the leading above them; a
    // positive one would mean the whole cell and give smaller letters.
    font.lfHeight = -Scale(FontHeight);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // The copy adds no null: one place is left over, and the zeroed structure supplies it.
    FontFamily.copy(font.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&font);

    // A bitmap font, as "MS Sans Serif" is on Windows, comes in a few sizes
    // only and, outside Russian Windows, without Cyrillic letters. Windows'
    // outline version of the same design has both and the same widths.
    const HDC screen = GetDC(Window);
    // The metrics tell which font the system really chose for the request. The old object is
    // selected back because a font must not be deleted while a device context holds it.
    const HGDIOBJ old = SelectObject(screen, made);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(Window, screen);
    if ((metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) == 0) {
        DeleteObject(made);
        std::wstring(L"Microsoft Sans Serif").copy(font.lfFaceName, LF_FACESIZE - 1);
        made = CreateFontIndirectW(&font);
    }

    // The order matters. Font must be the new one before Layout, which measures with it, and the
    // previous one may go only once no control draws with it. In the constructor there is no
    // previous font yet.
    const HFONT previous = Font;
    Font = made;
    for (TComponent* component : Form.Components()) {
        if (auto* control = dynamic_cast<TControl*>(component)) {
            SendMessageW(control->NativePart().Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font),
                         TRUE);
            control->NativePart().Layout();
        }
    }
    if (previous != nullptr) DeleteObject(previous);
    // After a change of dpi the form may be on another screen.
    if (Tips != nullptr) SendMessageW(Tips, TTM_SETMAXTIPWIDTH, 0, TipWidth(Window));
}

// Sizes the window so that its client area has the scaled size asked for. Without centring it
// stays where it is, and SWP_FRAMECHANGED makes the system take up a changed style.
void TForm::Native::PlaceWindow(bool centre) {
    const RECT client{0, 0, Scale(ClientWidth), Scale(ClientHeight)};
    const RECT outer = WindowRectFor(client, Style(), Dpi, ExStyle());
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    if (!centre) {
        SetWindowPos(Window, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT work = monitor.rcWork;
    const HWND owner = GetWindow(Window, GW_OWNER);
    // The owner's rectangle takes the place of the work area; without an owner the form is centred
    // on the screen.
    if (Position == TPosition::poOwnerFormCenter && owner != nullptr) GetWindowRect(owner, &work);
    // In a work area from 0 to 1920, a window 400 wide starts at (1920 - 400) / 2 = 760.
    SetWindowPos(Window, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A width of 0 measures one line, line breaks included; a width above 0 wraps at words, and the
// height grows with the lines.
SIZE TForm::Native::MeasureText(const std::wstring& text, int width) const {
    const HDC screen = GetDC(Window);
    const HGDIOBJ old = SelectObject(screen, Font);
    // Measured as the controls draw it: where the font lacks a letter, the
    // system draws it in another font, and only DrawText's measure knows.
    RECT box{0, 0, width, 0};
    DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    const SIZE size{box.right - box.left, box.bottom - box.top};
    SelectObject(screen, old);
    ReleaseDC(Window, screen);
    return size;
}

void TForm::Native::SetTip(HWND control, const std::wstring& text) {
    // One tip window serves all controls of the form. It is made for the first text that is not
    // empty, so removing a tip never creates it.
    if (Tips == nullptr) {
        if (text.empty()) return;
        Tips =
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, Window, nullptr, Instance(), nullptr);
        SendMessageW(Tips, TTM_SETMAXTIPWIDTH, 0, TipWidth(Window));
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is named by the control's window handle, and the tip window watches that window's
    // mouse messages itself, so the form need not pass them on.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    // Asked while lpszText is still null, so that no text is copied out; the text is therefore set
    // only afterwards.
    const bool present = SendMessageW(Tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
    // A copy, because lpszText is not const; it outlives the messages sent below.
    std::wstring shown = text;
    tool.lpszText = shown.data();
    if (text.empty())
        SendMessageW(Tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    else if (present)
        SendMessageW(Tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    else
        SendMessageW(Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT CALLBACK TForm::Native::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Native*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages come before WM_NCCREATE, and others may come after WM_NCDESTROY has cleared
    // the pointer.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // An exception cannot travel through the system's code that called this
    // procedure: it ends here, where the application shows it.
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (...) {
        if (Application != nullptr) Application->HandleException(std::current_exception());
        return 0;
    }
}

// A form gives the focus back to the control that had it, as a dialog box
// does, when it is active again (after an error box, say).
void TForm::Native::OnActivate(WORD state) {
    if (state == WA_INACTIVE) {
        const HWND focused = GetFocus();
        // Only a child is remembered, not the form itself. It may be destroyed or disabled before
        // the form is active again, so both are checked then.
        if (focused != nullptr && IsChild(Window, focused)) LastFocus = focused;
    } else if (LastFocus != nullptr && IsWindow(LastFocus) && IsWindowEnabled(LastFocus)) {
        SetFocus(LastFocus);
    } else {
        // With nothing to return to, the first control that takes Tab gets the focus.
        SetFocus(GetNextDlgTabItem(Window, nullptr, FALSE));
    }
}

LRESULT TForm::Native::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    // Check boxes and radio buttons send this message too, so the text colour is set for labels
    // only, while the background applies to them all.
    case WM_CTLCOLORSTATIC: {
        TControl* control = ControlOf(reinterpret_cast<HWND>(lParam));
        if (control == nullptr) break;
        const HDC dc = reinterpret_cast<HDC>(wParam);
        if (auto* label = dynamic_cast<TLabel*>(control))
            SetTextColor(dc, Win32Color(label->FontColor()));
        SetBkColor(dc, Win32Color(Color));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(Background());
    }
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(Window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, Background());
        // Tells the system that the background is done.
        return 1;
    }
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam));
        return 0;
    case WM_SETCURSOR:
        // TRUE keeps the default handling from setting the arrow again.
        if (OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return TRUE;
        break;
    case WM_CLOSE:
        // A modal form is hidden by ShowModal, never destroyed by its close box.
        if (!Modal) break;
        Form.SetModalResult(TModalResult::mrCancel);
        return 0;
    case WM_DPICHANGED: {
        // Set before Rescale and the sizes below, which all scale by it. Only the position is
        // taken from the suggested rectangle; the size comes from the client size, so repeated
        // moves between screens add up no rounding.
        Dpi = HIWORD(wParam);
        Rescale();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        const RECT outer =
            WindowRectFor({0, 0, Scale(ClientWidth), Scale(ClientHeight)}, Style(), Dpi, ExStyle());
        SetWindowPos(Window, nullptr, suggested->left, suggested->top, outer.right - outer.left,
                     outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        // Closing any other form leaves the program running.
        if (Application != nullptr && Application->MainForm() == &Form) PostQuitMessage(0);
        break;
    case WM_NCDESTROY: {
        // The last message of the window. The handle is kept aside for the default procedure, and
        // the cleared members keep the destructor from destroying the window twice.
        const HWND window = Window;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        Window = nullptr;
        Tips = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        break;
    }
    return DefWindowProcW(Window, message, wParam, lParam);
}

TForm::TForm(TComponent* owner) : TComponent(owner), Native_(std::make_unique<Native>(*this)) {}

TForm::~TForm() {
    // The controls' windows live in the form's: they go first.
    DestroyComponents();
}

void TForm::SetCaption(const std::string& caption) {
    Caption_ = caption;
    SetWindowTextW(Native_->Window, ScreenText(caption).c_str());
}

void TForm::SetClientSize(int width, int height) {
    Native_->ClientWidth = width;
    Native_->ClientHeight = height;
    Native_->PlaceWindow(false);
}

void TForm::SetBorderStyle(TBorderStyle style) {
    // Stored first, since Style and ExStyle read it. The system applies new styles to the frame
    // only at the SetWindowPos in PlaceWindow, which also fits the outer size to the new border.
    Native_->BorderStyle = style;
    SetWindowLongPtrW(Native_->Window, GWL_STYLE, Native_->Style());
    SetWindowLongPtrW(Native_->Window, GWL_EXSTYLE, Native_->ExStyle());
    Native_->PlaceWindow(false);
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    Native_->BorderIcons = icons;
    SetWindowLongPtrW(Native_->Window, GWL_STYLE, Native_->Style());
    Native_->PlaceWindow(false);
}

void TForm::SetPosition(TPosition position) {
    // Read only at the first Show; a later change does not move the form.
    Native_->Position = position;
}

void TForm::SetColor(TColor colour) {
    Native_->Color = colour;
    if (Native_->Brush != nullptr) DeleteObject(Native_->Brush);
    // A system colour keeps no brush, and Background then asks the system for its own.
    Native_->Brush = colour.IsSystem() ? nullptr : CreateSolidBrush(Win32Color(colour));
    InvalidateRect(Native_->Window, nullptr, TRUE);
}

void TForm::SetFont(const std::string& family, int pixelHeight) {
    Native_->FontFamily = tarvilo::WideText(family);
    Native_->FontHeight = pixelHeight;
    Native_->Rescale();
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    TabOrder_.assign(controls);
    // Tab visits the controls in the order of their windows.
    HWND previous = HWND_TOP;
    for (TControl* control : TabOrder_) {
        const HWND window = control->NativePart().Handle;
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
    }
}

void TForm::Show() {
    Native& native = *Native_;
    if (!native.Shown) {
        // Position and first focus are settled once, so a form shown again stays where the user
        // left it. LastFocus must be set before ShowWindow, whose activation makes OnActivate use
        // it.
        native.Shown = true;
        native.PlaceWindow(native.Position != TPosition::poDesigned);
        for (TControl* control : TabOrder_) {
            if (control->Enabled()) {
                native.LastFocus = control->NativePart().Handle;
                break;
            }
        }
    }
    ShowWindow(native.Window, SW_SHOW);
    UpdateWindow(native.Window);
}

void TForm::Close() {
    // Takes the path of the close box: a modal form is cancelled, any other is destroyed before
    // this returns.
    SendMessageW(Native_->Window, WM_CLOSE, 0, 0);
}

bool TForm::Visible() const {
    return Native_->Window != nullptr && IsWindowVisible(Native_->Window);
}

} // namespace widgets
