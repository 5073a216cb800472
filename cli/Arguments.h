// The command line of tarvilo-cli, read into what one run is asked to do.
#pragma once

#include "cli/Messages.h"
#include "engine/CorrectionPass.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

// "-" as an input or output path: the standard input or output.
inline constexpr const char* StandardStreamName = "-";

struct Command {
    tarvilo::FixOptions Options;
    std::string Output;  // empty: beside each input
    std::string Preview; // an SVG file, or a folder for one per input; empty: none
    std::vector<std::string> Inputs;
    bool Quiet = false; // no summary lines
    bool Json = false;  // one JSON object per input instead of the lines
    bool Help = false;
    bool Version = false;
};

// Returns nothing on success, or the reason the arguments are wrong.
std::optional<Message> ParseArguments(const std::vector<std::string>& arguments, Command& command);

} // namespace cli
