// What the desktop does with a file: open it in the program the user has
// chosen for its kind.
#pragma once

#include <string>

namespace widgets {

// Opens the file at `path` (UTF-8) in the system's viewer for its kind,
// without waiting for it; false when the system could not start one.
bool OpenDocument(const std::string& path);

} // namespace widgets
