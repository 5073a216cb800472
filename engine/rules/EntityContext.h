// What the entity rules work with: the reader and writer of the pass, the
// options, the report, the lines held of the entity under way, and how the
// pass walks (its reading, and whether an observer watches it).
#pragma once

#include "engine/ChangeReport.h"
#include "engine/FixOptions.h"
#include "engine/Outcome.h"
#include "engine/rules/GroupListener.h"
#include "engine/io/LineReader.h"
#include "engine/io/LineWriter.h"
#include "engine/rules/PolylineShape.h"
#include "engine/rules/Reading.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvilo {

// How a pass goes through a drawing: which reading its lines get, and
// whether an observer is told the groups. Every rule takes it as its one
// parameter. A watched walk takes its lines one by one, so the block-wise
// loops never need to tell anyone what they pass, and the walk nobody
// watches has no call and no test added to them.
template <class ReadingType, bool IsWatched> struct Walk {
    using Reading = ReadingType;
    static constexpr bool Watched = IsWatched;
};

struct EntityContext {
    // A head is held only to decide what becomes of it; one that grows past
    // this is written as it stands, so no input can make it take all memory.
    static constexpr std::size_t MaxHeadSize = 4 * 1024 * 1024;
    // A whole polyline is held only to judge whether it is a circle, and no
    // circle is drawn with anything near this much text.
    static constexpr std::size_t MaxShapeSize = 1024 * 1024;

    EntityContext(LineReader& reader, LineWriter& writer, const FixOptions& options,
                  FixReport& report)
        : Reader(reader), Writer(writer), Options(options), Report(report), Changes(report) {}

    LineReader& Reader;
    LineWriter& Writer;
    const FixOptions& Options;
    FixReport& Report;
    ChangeTracker Changes;
    // The lines of the current entity read and not yet written, in the form
    // they are written in, each followed by CR LF, so that keeping a head
    // is one copy and dropping it is free.
    std::string PendingHead;
    std::string Rounded; // scratch for rounded values, reused across lines
    // Why a rule stopped when it was not the end of the input:
    // ValueTooLong or BadGroupCode.
    FixOutcome Stop = FixOutcome::UnexpectedEnd;
    // Every line taken one by one, none of the block-wise loops: the
    // reference those loops must agree with.
    bool Plain = false;
    // Told the groups by a watched walk, which runs only when it is set.
    GroupListener* Observer = nullptr;

    // What the VERTEX and SEQEND entities that follow a POLYLINE become:
    // none is under way, its vertices are kept (rounded), or dropped with it.
    enum class Sequence { None, Kept, Dropped };
    Sequence Vertices = Sequence::None;
    // The vertices of the polyline being removed or judged.
    PolylineShape Shape;
    // The entity under way was left out of the copy whole (DropEntity).
    bool Removed = false;
    // Walking the block definitions, and inside one (after its BLOCK).
    bool InBlocks = false;
    bool InBlock = false;
    // An entity whose type line a rule read past the one it took, to be
    // taken next. A type line may be empty, so "none" is a state of its own.
    std::optional<std::string> NextType;

    // How much a head may grow to before it is written as it stands.
    std::size_t HeadLimit = MaxHeadSize;

    // Both false, keeping nothing, for a line that cannot be held: a cut
    // one, or one that would take the head past MaxHeadSize.
    bool StartHead(std::string_view line) {
        PendingHead.clear();
        return AppendToHead(line);
    }
    bool AppendToHead(std::string_view line) {
        if (Reader.IsLong(line) || PendingHead.size() + line.size() + 2 > HeadLimit) return false;
        PendingHead.append(line);
        PendingHead.append("\r\n", 2);
        return true;
    }
    bool WriteHead() { return Writer.WriteBytes(PendingHead.data(), PendingHead.size()); }

    // A code line that is no integer was just read: the pass stops here.
    void StopAtBadCode() {
        Stop = FixOutcome::BadGroupCode;
        Report.BadCodeLine = Reader.LineNumber();
    }
};

// Takes the first line off held lines; each ends in CR LF there.
inline std::string_view TakeHeldLine(std::string_view& held) {
    const std::size_t end = held.find("\r\n");
    const std::string_view line = held.substr(0, end);
    held.remove_prefix(end + 2);
    return line;
}

} // namespace tarvilo
