// What becomes of each entity of the corrected section: the two kinds the
// tool corrects, and every other kind, which is copied.
#pragma once

#include "engine/ChangeReport.h"
#include "engine/CorrectionPass.h"
#include "engine/LineIO.h"
#include "engine/Reading.h"

#include <string>
#include <string_view>

namespace tarvilo {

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
    std::string Rounded; // scratch for rounded values, reused across lines
    // Why a handler stopped when it was not the end of the input:
    // ValueTooLong or BadGroupCode.
    FixOutcome Stop = FixOutcome::UnexpectedEnd;
    // Every line taken one by one, none of the block-wise loops: the
    // reference those loops must agree with.
    bool Plain = false;

    // Both false, keeping nothing, for a line that cannot be held: a cut
    // one, or one that would take the head past MaxHeadSize.
    bool StartHead(std::string_view line) {
        PendingHead.clear();
        return AppendToHead(line);
    }
    bool AppendToHead(std::string_view line) {
        if (Reader.IsLong(line) || PendingHead.size() + line.size() + 2 > MaxHeadSize) return false;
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

// Every handler is entered with the entity's type line read, last in
// PendingHead. It reads its entity up to and including the code line 0
// that ends it, writes what it keeps (PendingHead first) and returns true.
// It returns false when the input ended or a write failed before that
// line, or when it had to stop the pass (context.Stop says why).

// LWPOLYLINE: rounds the values of codes 10, 20 and 43 after its flag to
// PolylinePlaces, or removes the entity when its flag marks it closed and
// DeleteClosed is set. A polyline with no flag is open and rounded whole.
template <class Reading> bool FixPolylineEntity(EntityContext& context);

// LINE: rounds the values of codes 10, 20, 30, 11, 21 and 31 to LinePlaces.
template <class Reading> bool FixLineEntity(EntityContext& context);

// Any other entity, and those whose fix is off: copied as it stands.
template <class Reading> bool CopyEntity(EntityContext& context);

// For a `line` that the head cannot hold, whose code is `code` (NotACode for
// a value line): writes the head as it stands and the line, then copies the
// rest of the entity unchanged.
template <class Reading> bool SpillHead(EntityContext& context, std::string_view line, int code);

} // namespace tarvilo
