// How tarvilo-cli shows names, values and reports.
#pragma once

#include "cli/Messages.h"
#include "engine/ChangeReport.h"
#include "preview/Geometry.h"
#include "words/Preview.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The text as one line that shows every byte: control bytes and bytes that
// are not UTF-8 come out as \n, \t, \xNN and the like.
std::string Printable(std::string_view text);

// The picture of one input's correction, when --preview asked for one.
struct PreviewResult {
    std::string Path;
    tarvilo::preview::Geometry::Counts Counts;
    tarvilo::words::PreviewOutcome Outcome = tarvilo::words::PreviewOutcome::Written;
};

// What became of one input, for --report json.
struct InputResult {
    std::string Input;
    std::string Output;
    std::string_view Outcome; // an outcome's name, "ConversionError" or "Refused"
    std::string Status;       // the status or error text, in English where it is the CLI's own
    std::string Told;         // the same as its line tells it, in the user's language
    const tarvilo::FixReport* Report = nullptr; // null when nothing was read
    const PreviewResult* Preview = nullptr;     // null without --preview or a report
    // What the user can do about the outcome, when it has something to say.
    std::string_view Reason;      // English, for the JSON report
    std::string_view ReasonTold;  // in the user's language
    bool PermissionsLost = false; // the copy lost the older one's permissions
    // The file a failed pass could not use and the system's reason: lines
    // under the status, and JSON's "systemReason".
    const tarvilo::FixReport* Failure = nullptr; // null when none was told
    std::vector<std::string> FailureTold;
};

// "preview PATH: 3 kept, 1 removed, 2 vertices moved", for the summary lines.
std::string PreviewText(const PreviewResult& preview, Language language);

// One JSON object on one line, without the line end.
std::string JsonLine(const InputResult& result);

} // namespace cli
