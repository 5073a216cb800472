#include "widgets/win32/Win32Native.h"

#include "widgets/Text.h"

namespace widgets {

namespace {

std::wstring Wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

} // namespace

std::wstring WideText(std::string_view text) {
    return Wide(DisplayText(text));
}

std::wstring WidePath(std::string_view path) {
    return Wide(Utf16FromUtf8(path));
}

std::string Utf8(std::wstring_view text) {
    return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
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
        if (dpi != 0) return dpi;
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

RECT WindowRectFor(RECT client, DWORD style, UINT dpi) {
    using AdjustCall = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
    static auto* const adjustForDpi = User32Function<AdjustCall>("AdjustWindowRectExForDpi");
    if (adjustForDpi != nullptr)
        adjustForDpi(&client, style, FALSE, 0, dpi);
    else
        AdjustWindowRectEx(&client, style, FALSE, 0);
    return client;
}

} // namespace widgets
