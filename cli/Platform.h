// What tarvilo-cli needs of the system it runs on, beside the engine's files.
#pragma once

#include "cli/Messages.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The arguments as the user typed them, in UTF-8, without the program's
// own name. Also readies the standard streams to carry bytes untranslated.
std::vector<std::string> StartUp(int argc, char** argv);

// What one input argument names: itself, or, where the shell leaves
// wildcards ("*", "?") to the program, the files they match in name order.
// A pattern that matches nothing stays as it is, so that it is reported as
// an input that cannot be opened.
std::vector<std::string> InputsNamedBy(const std::string& argument);

// Writes UTF-8 text to standard output or error: as characters where it
// reaches a console, as the bytes themselves into a file or a pipe.
void Print(std::FILE* stream, std::string_view text);

// The file `name` in `folder`, joined with the system's own separator,
// unless the folder, as the user typed it, ends in one already.
std::string InFolder(const std::string& folder, const std::string& name);

// The language the user reads: TARVILO_LANG when it names one, else the
// system's setting for this user.
Language UserLanguage();

// Makes an interrupt (Ctrl-C, a terminal closed, a polite kill) remove the
// unfinished output before the program ends, as it would have ended anyway.
void RemoveUnfinishedOutputOnInterrupt();

} // namespace cli
