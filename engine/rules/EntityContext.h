// What the entity rules work with, in its parts, and how a pass walks (its
// reading, and whether a listener watches it).
#pragma once

#include "engine/ChangeReport.h"
#include "engine/FixOptions.h"
#include "engine/Outcome.h"
#include "engine/io/LineReader.h"
#include "engine/io/LineWriter.h"
#include "engine/rules/BlockTally.h"
#include "engine/rules/GroupListener.h"
#include "engine/rules/PolylineShape.h"
#include "engine/rules/Reading.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvilo {

// How a pass goes through a drawing: which reading its lines get, and
// whether a listener is told the groups. Every rule takes it as its one
// parameter. A watched walk takes its lines one by one, so the block-wise
// loops never need to tell anyone what they pass, and the walk nobody
// watches has no call and no test added to them.
template <class ReadingType, bool IsWatched> struct Walk {
    using Reading = ReadingType;
    static constexpr bool Watched = IsWatched;
};

// What the rules count into, and why one of them stopped the pass.
struct ReportSink {
    explicit ReportSink(FixReport& report) : Report(report), Changes(report) {}

    FixReport& Report;
    ChangeTracker Changes;
    // Why a rule stopped when it was not the end of the input:
    // ValueTooLong or BadGroupCode.
    FixOutcome Stop = FixOutcome::UnexpectedEnd;
};

// The lines of the current entity read and not yet written, in the form
// they are written in, each followed by CR LF, so that keeping a head is
// one copy and dropping it is free.
struct HeldHead {
    // A head is held only to decide what becomes of it; one that grows past
    // this is written as it stands, so no input can make it take all memory.
    static constexpr std::size_t MaxSize = 4 * 1024 * 1024;
    // A whole polyline is held only to judge whether it is a circle, and no
    // circle is drawn with anything near this much text.
    static constexpr std::size_t MaxShapeSize = 1024 * 1024;

    std::string Lines;

    // Both false, keeping nothing, for a line that cannot be held: a long
    // one, or one that would take the head past `limit`.
    bool Start(std::string_view line, bool isLong, std::size_t limit = MaxSize) {
        Lines.clear();
        return Append(line, isLong, limit);
    }
    bool Append(std::string_view line, bool isLong, std::size_t limit = MaxSize) {
        if (isLong || Lines.size() + line.size() + 2 > limit) return false;
        Lines.append(line);
        Lines.append("\r\n", 2);
        return true;
    }
};

// How the pass walks the entities, and what its watched walk tells.
struct WalkState {
    // Every line taken one by one, none of the block-wise loops: the
    // reference those loops must agree with.
    bool Plain = false;
    // Told the groups by a watched walk, which runs only when it is set.
    GroupListener* Listener = nullptr;
    // The entity under way was left out of the copy whole (DropEntity).
    bool Removed = false;
    // An entity whose type line a rule read past the one it took, to be
    // taken next. A type line may be empty, so "none" is a state of its own.
    std::optional<std::string> NextType;
};

// The R12 handlers' own: what becomes of the VERTEX and SEQEND entities
// that follow a POLYLINE, whose rule ran before them.
struct R12Sequence {
    enum class State { None, Kept, Dropped };
    State Vertices = State::None;
};

// The block handler's own: walking the block definitions, and inside one
// (after its BLOCK); or, when the blocks are copied, counting theirs.
struct BlockWalk {
    bool InSection = false;
    bool InBlock = false;
    BlockTally Tally;
};

// What the entity rules work with, in its parts: the reader and writer of
// the pass, its options, the report they count into, the head held, how
// the walk goes, the scratch they reuse, and the state of the R12 and block
// handlers, which only those touch.
struct EntityContext {
    EntityContext(LineReader& reader, LineWriter& writer, const FixOptions& options,
                  FixReport& report)
        : Reader(reader), Writer(writer), Options(options), Sink(report) {}

    LineReader& Reader;
    LineWriter& Writer;
    const FixOptions& Options;
    ReportSink Sink;
    HeldHead Head;
    WalkState Walking;
    // Scratch reused across values and entities: a value rounded by the
    // general rule, the vertices of a polyline being removed or judged.
    std::string Rounded;
    PolylineShape Shape;
    R12Sequence R12;
    BlockWalk Blocks;

    bool StartHead(std::string_view line) { return Head.Start(line, Reader.IsLong(line)); }
    bool AppendToHead(std::string_view line, std::size_t limit = HeldHead::MaxSize) {
        return Head.Append(line, Reader.IsLong(line), limit);
    }
    bool WriteHead() { return Writer.WriteBytes(Head.Lines.data(), Head.Lines.size()); }

    // A code line that is no integer was just read: the pass stops here.
    void StopAtBadCode() {
        Sink.Stop = FixOutcome::BadGroupCode;
        Sink.Report.BadCodeLine = Reader.LineNumber();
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
