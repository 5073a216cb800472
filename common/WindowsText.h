// Text for the wide Windows calls, which take UTF-16 where everything else
// here is UTF-8. Windows only; the rules are those of common/Text.h, so a
// name reads the same to the file layer, the command-line tool and the window.
#pragma once

#include <string>
#include <string_view>

namespace tarvilo {

// A path for the wide calls; empty when it is not UTF-8, since a stand-in
// character would name another file, which might exist and be opened.
std::wstring WidePath(std::string_view path);

// A text to be shown; each byte that is not part of a UTF-8 character shows
// as U+FFFD. Shown text names no file, and a message should never vanish.
std::wstring WideText(std::string_view text);

// What the wide calls give back, as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

} // namespace tarvilo
