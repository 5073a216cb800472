/*
 * Turns text, colours and window measures into what Win32 takes. The two dpi functions look up the
 * newer user32 call once and use an older one where it is missing.
 */
#include "widgets/win32/Win32Native.h"

#include "widgets/Text.h"

namespace widgets {

std::wstring ScreenText(std::string_view text) {
    const std::u16string shown = DisplayText(text);
    return std::wstring(shown.begin(), shown.end());
}

COLORREF Win32Color(TColor colour) {
    if (!colour.IsSystem()) return RGB(colour.Red(), colour.Green(), colour.Blue());
    return GetSysColor(colour.SystemColor() == TSystemColor::BtnFace ? COLOR_BTNFACE
                                                                     : COLOR_WINDOWTEXT);
}

UINT DpiOf(HWND window) {
    using GetDpiForWindowCall = UINT WINAPI(HWND);
    static auto* const getDpiForWindow = User32Function<GetDpiForWindowCall>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        // Zero means the window was not valid; the dpi of the screen then serves, and 96 if that
        // fails too.
        if (dpi != 0) return dpi;
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// Grows a client rectangle by its frame. The result can start at negative coordinates, so callers
// use its width and height.
RECT WindowRectFor(RECT client, DWORD style, UINT dpi, DWORD exStyle) {
    using AdjustCall = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
    static auto* const adjustForDpi = User32Function<AdjustCall>("AdjustWindowRectExForDpi");
    if (adjustForDpi != nullptr)
        adjustForDpi(&client, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

} // namespace widgets
