// How tarvilo-cli shows names, values and reports.
#pragma once

#include "engine/ChangeReport.h"

#include <string>
#include <string_view>

namespace cli {

// The text as one line that shows every byte: control bytes and bytes that
// are not UTF-8 come out as \n, \t, \xNN and the like.
std::string Printable(std::string_view text);

// What became of one input, for --report json.
struct InputResult {
    std::string Input;
    std::string Output;
    std::string_view Outcome;                   // an outcome's name, "ConversionError" or "Refused"
    std::string Status;                         // the status or error text
    const tarvilo::FixReport* Report = nullptr; // null when nothing was read
};

// One JSON object on one line, without the line end.
std::string JsonLine(const InputResult& result);

} // namespace cli
