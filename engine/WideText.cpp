/*
 * Converts text between UTF-8 and UTF-16, each way with two calls: one measures the result, the
 * next fills a string of that size.
 */
#include "engine/WideText.h"

#include <windows.h>

namespace tarvilo {

std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    // The explicit length keeps a terminator out of the count: "é", two bytes, gives size 1.
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    // No error flag here, so a lone surrogate counts as three bytes instead of failing the call.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

} // namespace tarvilo
