// The correction pass: one DXF file in, its corrected copy out.
#pragma once

#include "engine/ChangeReport.h"
#include "engine/PassObserver.h"

#include <string>
#include <string_view>

namespace tarvilo {

// The user's choices for one pass. The defaults are the window's.
struct FixOptions {
    bool DeleteClosed = true; // remove LWPOLYLINEs whose flag line is "     1"
    bool FixPolylines = true; // round LWPOLYLINE coordinates
    int PolylinePlaces = 2;   // 1..3
    bool FixLines = false;    // round LINE coordinates
    int LinePlaces = 3;       // 1..3
};

enum class FixOutcome {
    InputOpenFailed,
    OutputOpenFailed,
    NoEntitiesSection,
    Completed,
    UnexpectedEnd,     // the input ends inside the entity section
    OutputWriteFailed, // a write failed after the output was opened
    InputReadFailed,   // a read failed after the input was opened
    ValueTooLong,      // a value to round is longer than any number can sensibly be
    BadGroupCode,      // a code line of a drawing read as pairs is not an integer
};

// A file of a pass: a path, or the process's standard input (for the input)
// or standard output (for the output).
struct PassFile {
    PassFile(std::string path) : Path(std::move(path)) {}
    PassFile(const char* path) : Path(path) {}
    static PassFile StandardStream() {
        PassFile file("");
        file.Standard = true;
        return file;
    }

    std::string Path;
    bool Standard = false;
};

// Copies `input` to `output` with the corrections `options` asks for, and
// counts what it did into `report`. The input is opened first: when it
// cannot be, nothing at the output path is created or changed. The output
// reaches its name only from a pass that read a whole drawing (Completed,
// NoEntitiesSection); after any other outcome, or an error, an older output
// is as it was. A device or a pipe, which cannot be replaced, is written as
// the pass goes, and after UnexpectedEnd it has every line read. Expected
// failures come back as the outcome; an EConvertError from a value that is
// not a number passes through.
FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report);
// The same, telling `observer` (when not null) the entities of the corrected
// section as they go by; the copy is the same byte for byte. A watched pass
// takes its lines one by one, as RunPlainCorrectionPass does.
FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report, PassObserver* observer);
FixOutcome RunCorrectionPass(const std::string& inputPath, const std::string& outputPath,
                             const FixOptions& options);

// The same pass with every line taken one by one, without the loops that
// look at whole blocks of the input: slower, and the reference that those
// loops must agree with byte for byte.
FixOutcome RunPlainCorrectionPass(const PassFile& input, const PassFile& output,
                                  const FixOptions& options, FixReport& report);

// True for the outcomes after which the output holds the copy: the pass
// read a whole drawing. A drawing cut short is no copy to send to a machine,
// however much of it was read.
constexpr bool OutputWritten(FixOutcome outcome) {
    return outcome == FixOutcome::Completed || outcome == FixOutcome::NoEntitiesSection;
}
// True for the outcomes of a pass that read its input to the end, whose
// report therefore tells all it found.
constexpr bool InputReadToEnd(FixOutcome outcome) {
    return OutputWritten(outcome) || outcome == FixOutcome::UnexpectedEnd;
}

// The status text the user sees for an outcome (UTF-8).
std::string_view StatusText(FixOutcome outcome);
// The same, naming the line where the report has one (BadGroupCode).
std::string StatusText(FixOutcome outcome, const FixReport& report);
// The outcome's name as the code spells it ("Completed"), for scripts.
std::string_view OutcomeName(FixOutcome outcome);

// The corrected copy's path: the input's folder, its name less the last four
// characters, then "_fix.dxf". "/", "\" and ":" all end a folder part.
std::string MakeOutputFileName(std::string_view inputPath);

} // namespace tarvilo
