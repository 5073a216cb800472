#include "common/WindowsText.h"

#include "common/Text.h"

namespace tarvilo {

// The wide calls' wchar_t is a UTF-16 unit on Windows; the conversions are
// the portable ones of common/Text.h.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring WideText(std::string_view text) {
    const std::u16string wide = Utf16FromUtf8(text);
    return std::wstring(wide.begin(), wide.end());
}

std::wstring WidePath(std::string_view path) {
    return IsUtf8(path) ? WideText(path) : std::wstring();
}

std::string Utf8FromWide(std::wstring_view wide) {
    return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

} // namespace tarvilo
