// The correction pass: one DXF file in, its corrected copy out.
#pragma once

#include "engine/LineIO.h"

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
};

// Copies `inputPath` to `outputPath` with the corrections `options` asks
// for. Expected failures come back as the outcome; an EConvertError from a
// value that is not a number passes through, with both files closed and the
// output keeping what was written before it.
FixOutcome RunCorrectionPass(const std::string& inputPath, const std::string& outputPath,
                             const FixOptions& options);

// The status text the user sees for an outcome (UTF-8).
std::string_view StatusText(FixOutcome outcome);

// The corrected copy's path: the input's folder, its name less the last four
// characters, then "_fix.dxf". "/", "\" and ":" all end a folder part.
std::string MakeOutputFileName(std::string_view inputPath);

// What an entity handler works on. `PendingHead` holds the lines of the
// current entity read and not yet written. They are kept in the form they
// are written in, each followed by CR LF, so that keeping a head is one
// copy and dropping it is free.
struct EntityContext {
    LineReader& Reader;
    LineWriter& Writer;
    std::string& PendingHead;
    const FixOptions& Options;
    std::string Rounded; // scratch for rounded values, reused across lines

    void StartHead(std::string_view line) {
        PendingHead.clear();
        AppendToHead(line);
    }
    void AppendToHead(std::string_view line) {
        PendingHead.append(line);
        PendingHead.append("\r\n", 2);
    }
    bool WriteHead() { return Writer.WriteBytes(PendingHead.data(), PendingHead.size()); }
};

// The group-code line that ends every entity, right-justified as DXF
// writes it; the digit alone is not recognised.
inline constexpr std::string_view EntityEnd = "  0";

// Every entity handler reads its entity up to and including the next line
// "  0", writes what it keeps (PendingHead first) and returns true. It
// returns false when the input ended or a write failed before that line.
bool CopyEntity(EntityContext& context);

} // namespace tarvilo
