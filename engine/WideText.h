// Text for the wide Windows calls, which take UTF-16 where everything else
// here is UTF-8. Windows only.
#pragma once

#include <string>
#include <string_view>

namespace tarvilo {

// Empty when the text is not UTF-8: no file can have such a name.
std::wstring Wide(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view wide);

} // namespace tarvilo
