// The correction pass: one DXF file in, its corrected copy out.
#pragma once

#include "engine/ChangeReport.h"
#include "engine/FixOptions.h"
#include "engine/Outcome.h"
#include "engine/Shapes.h"

#include <string>
#include <string_view>

namespace tarvilo {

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
// The same, telling `shapes` (when not null) the shape of every entity of
// the corrected sections as they go by; the copy is the same byte for byte.
// A pass that tells shapes takes its lines one by one, as
// RunPlainCorrectionPass does, until the listener is satisfied.
FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report,
                             ShapeListener* shapes);
FixOutcome RunCorrectionPass(const std::string& inputPath, const std::string& outputPath,
                             const FixOptions& options);

// The same pass with every line taken one by one, without the loops that
// look at whole blocks of the input: slower, and the reference that those
// loops must agree with byte for byte.
FixOutcome RunPlainCorrectionPass(const PassFile& input, const PassFile& output,
                                  const FixOptions& options, FixReport& report);

// The corrected copy's path: the input's folder, its name less the last four
// characters, then "_fix.dxf". "/", "\" and ":" all end a folder part.
std::string MakeOutputFileName(std::string_view inputPath);

} // namespace tarvilo
