// How numbers and text are written into a picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvilo::preview {

// Appends a number with at most `places` decimals and no trailing zeros.
// A number that starts with no sign is kept apart from the one before it.
void AppendNumber(std::string& out, double value, int places);

// A value for an attribute, exact as the shortest text that reads back.
std::string Exact(double value);

// Appends text as XML character data. A drawing's type names and a file's
// name may hold any bytes; those XML cannot carry become "?".
void AppendEscaped(std::string& out, std::string_view text);

// Splits a text into lines of at most `columns` characters, at blanks
// where it can; a longer word (a long path) is cut.
std::vector<std::string> Wrap(std::string_view text, std::size_t columns);

} // namespace tarvilo::preview
