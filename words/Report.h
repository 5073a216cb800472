// What a pass did and how it ended, in words: the summary of its report,
// the warnings about it and the reasons of its outcomes, in either language.
#pragma once

#include "common/Exception.h"
#include "engine/ChangeReport.h"
#include "engine/Outcome.h"
#include "words/Catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvilo::words {

// Where the user reads a warning: its advice names what can be changed
// there, an option of the command line or a box of the window.
enum class Front { CommandLine, Window };

// The drawing's units in words ("inches"); "unitless" for 0, "not declared"
// for -1, "unknown units (code N)" for a code DXF does not define.
std::string UnitsName(int units, Language language);

// One line: "4 values rounded (largest change 0.0034), 5 already exact,
// 1 closed polyline removed; entities: ...", with the other counts that
// are not zero.
std::string SummaryText(const FixReport& report, Language language);

// The warnings, without "warning: ", each empty when it does not apply:
// units that are not millimetres, closed polylines removed that are no
// circles, joints opened and segments of zero length made, a copy that
// lost the older one's permissions, and geometry left uncorrected.
std::string UnitsWarning(const FixReport& report, Language language);
std::string ShapeWarning(const FixReport& report, Language language, Front front);
std::string JointWarning(const FixReport& report, Language language);
std::string PermissionsWarning(const FixReport& report, Language language);
// R12 polylines and entities of blocks the options left uncorrected, with
// what corrects them on that front.
std::string LeftWarning(const FixReport& report, Language language, Front front);

// Each warning that applies, in that order, as its line: "warning: ...".
std::vector<std::string> WarningLines(const FixReport& report, Language language, Front front);

// The system's reason a file could not be used ("read-only"), and the
// lines that tell it under a failed pass's status: "File: PATH" (the input
// or the output, whichever failed) and "Reason: ..."; none when the report
// holds no such failure.
std::string FailureReason(const FileError& error, Language language);
std::vector<std::string> FailureLines(const FixReport& report, std::string_view inputPath,
                                      std::string_view outputPath, Language language);
// The kind of failure as scripts read it: "readOnly", "notFound", "inUse",
// "diskFull", "isFolder", "other".
std::string_view FaultName(FileFault fault);

// A value that is no number, with its line and the drawing's name: "The
// value "1.2.3" on line 12 of plan.dxf is not a number. ..."; and the
// window's error box: the engine's message, then that sentence in Russian.
std::string NotANumber(const EConvertError& error, Language language);
std::string ConversionErrorBox(const EConvertError& error);

// What the user can do about the outcome, where its status alone does not
// say; empty for the others.
std::string_view OutcomeReason(FixOutcome outcome, Language language);

} // namespace tarvilo::words
