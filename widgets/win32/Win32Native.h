// What the Win32 backend keeps of each form and control. Texts are UTF-8
// everywhere else and become UTF-16 here, at the edge.
#pragma once

#include "widgets/Colors.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace widgets {

// A text of the program's as the screen shows it (see DisplayText). Paths
// and names go through common/WindowsText.h instead.
std::wstring ScreenText(std::string_view text);

COLORREF Win32Color(TColor colour);

// The dots per inch of the screen a window is on; 96 where the system cannot
// tell a window's own.
UINT DpiOf(HWND window);

// A call of user32 that older Windows may lack: those that know a window's
// own dots per inch came with Windows 10. Null where it is missing.
template <class Function> Function* User32Function(const char* name) {
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The outer size of a window whose client area is `client`, at `dpi`.
RECT WindowRectFor(RECT client, DWORD style, UINT dpi, DWORD exStyle = 0);

struct TControl::Native {
    Native(TForm& form, const wchar_t* windowClass, DWORD style);
    virtual ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    // Places the control in its box, scaled to the form's dots per inch.
    virtual void Layout();
    // A WM_COMMAND notification from the control.
    virtual void Notify(WORD /*code*/) {}

    TForm& Form;
    HWND Handle = nullptr;
    RECT Box{}; // as laid out at 96 dots per inch
};

struct TForm::Native {
    explicit Native(TForm& form);
    ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    int Scale(int pixels) const { return MulDiv(pixels, static_cast<int>(Dpi), 96); }
    DWORD Style() const;
    DWORD ExStyle() const;
    // Makes the font for the current dots per inch and hands it to every
    // control, then lays the controls and the window out again.
    void Rescale();
    // Sizes the window to its client area, centred where asked to be.
    void PlaceWindow(bool centre);
    // The size `text` takes in the form's font: on one line, or wrapped at
    // word breaks in `width` pixels.
    SIZE MeasureText(const std::wstring& text, int width = 0) const;
    // Shows or removes a tip for a control.
    void SetTip(HWND control, const std::wstring& text);

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: a control's notification, or Return or Esc pressed in the
    // form.
    void OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_SETCURSOR over one of the form's controls.
    bool OnSetCursor(HWND control, WORD hitTest);
    // The first button of the form that is its default (or cancel) one.
    TButton* ButtonWhere(bool (TButton::*isIt)() const) const;
    // WM_ACTIVATE, `state` being WA_INACTIVE when the form loses the focus.
    void OnActivate(WORD state);
    // The control of this form's behind a window, if it is one.
    TControl* ControlOf(HWND window) const;
    HBRUSH Background() const;

    TForm& Form;
    HWND Window = nullptr;
    HWND Tips = nullptr;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
    TBorderIcons BorderIcons;
    TPosition Position = TPosition::poDesigned;
    TColor Color = clBtnFace;
    HBRUSH Brush = nullptr; // made for a colour that is not the system's
    std::wstring FontFamily = L"MS Sans Serif";
    int FontHeight = 11;
    HFONT Font = nullptr;
    UINT Dpi = 96;
    HWND LastFocus = nullptr; // given back when the form is active again
    bool Shown = false;
    bool Modal = false; // in ShowModal
};

// The class name of every form's window.
inline constexpr const wchar_t* FormClassName = L"TarviloForm";

} // namespace widgets
