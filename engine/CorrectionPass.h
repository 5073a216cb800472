// The correction pass: one DXF file in, its corrected copy out.
#pragma once

#include "engine/ChangeReport.h"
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
    ValueTooLong,      // a value to round is longer than any number can sensibly be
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
// reaches its name only when the input was read to its end (Completed,
// NoEntitiesSection, UnexpectedEnd); after any other outcome, or an error,
// an older output is as it was. Expected failures come back as the outcome;
// an EConvertError from a value that is not a number passes through.
FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report);
FixOutcome RunCorrectionPass(const std::string& inputPath, const std::string& outputPath,
                             const FixOptions& options);

// True for the outcomes after which the output holds the copy: the input
// was read to its end.
constexpr bool OutputWritten(FixOutcome outcome) {
    return outcome == FixOutcome::Completed || outcome == FixOutcome::NoEntitiesSection ||
           outcome == FixOutcome::UnexpectedEnd;
}

// The status text the user sees for an outcome (UTF-8).
std::string_view StatusText(FixOutcome outcome);
// The outcome's name as the code spells it ("Completed"), for scripts.
std::string_view OutcomeName(FixOutcome outcome);

// The corrected copy's path: the input's folder, its name less the last four
// characters, then "_fix.dxf". "/", "\" and ":" all end a folder part.
std::string MakeOutputFileName(std::string_view inputPath);

// What an entity handler works on. `PendingHead` holds the lines of the
// current entity read and not yet written. They are kept in the form they
// are written in, each followed by CR LF, so that keeping a head is one
// copy and dropping it is free.
struct EntityContext {
    // A head is held only to decide what becomes of it; one that grows past
    // this is written as it stands, so no input can make it take all memory.
    static constexpr std::size_t MaxHeadSize = 4 * 1024 * 1024;

    EntityContext(LineReader& reader, LineWriter& writer, const FixOptions& options,
                  FixReport& report)
        : Reader(reader), Writer(writer), Options(options), Report(report), Changes(report) {}

    LineReader& Reader;
    LineWriter& Writer;
    const FixOptions& Options;
    FixReport& Report;
    ChangeTracker Changes;
    std::string PendingHead;
    std::string Rounded;       // scratch for rounded values, reused across lines
    bool ValueTooLong = false; // why a handler stopped, when not the input's end

    // Both false, keeping nothing, for a line that cannot be held: a cut
    // one, or one that would take the head past MaxHeadSize.
    bool StartHead(std::string_view line) {
        PendingHead.clear();
        return AppendToHead(line);
    }
    bool AppendToHead(std::string_view line) {
        if (Reader.LineIsCut() || PendingHead.size() + line.size() + 2 > MaxHeadSize) return false;
        PendingHead.append(line);
        PendingHead.append("\r\n", 2);
        return true;
    }
    bool WriteHead() { return Writer.WriteBytes(PendingHead.data(), PendingHead.size()); }
};

// The group-code line that ends every entity, right-justified as DXF
// writes it; the digit alone is not recognised.
inline constexpr std::string_view EntityEnd = "  0";

// Every entity handler reads its entity up to and including the next line
// "  0", writes what it keeps (PendingHead first) and returns true. It
// returns false when the input ended or a write failed before that line,
// or when a value was too long to round (ValueTooLong is then set).
bool CopyEntity(EntityContext& context);

// For a `line` that the head cannot hold: writes the head as it stands and
// the line, then copies the rest of the entity unchanged. Same contract.
bool SpillHead(EntityContext& context, std::string_view line);

} // namespace tarvilo
