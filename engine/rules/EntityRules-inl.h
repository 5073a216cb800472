// The rule of each entity kind, written once over the group cursor. A new
// kind is a handler here and a line in CorrectEntity.
#pragma once

#include "common/Text.h"
#include "engine/DxfNames.h"
#include "engine/rules/EntityRules.h"
#include "engine/rules/GroupCursor.h"

#include <string>

namespace tarvilo {

namespace rules {

// Vertex X, vertex Y, constant width.
inline constexpr CodeSet PolylineCodes{dxf::FirstX, dxf::FirstY, dxf::ConstantWidthCode};
// Start X, Y, Z; end X, Y, Z.
inline constexpr CodeSet LineCodes{dxf::FirstX,  dxf::FirstY,  dxf::FirstZ,
                                   dxf::SecondX, dxf::SecondY, dxf::SecondZ};

// Any other entity, and those whose fix is off: copied as it stands.
template <class Walk> bool CopyEntity(GroupCursor<Walk>& cursor) {
    return cursor.WriteHead() && cursor.CopyToEnd();
}

// A LINE held whole, dropped when its ends round to one point.
template <class Walk> bool DropLineOfZeroLength(GroupCursor<Walk>& cursor, int places) {
    cursor.RoundOnSpill(LineCodes, places);
    switch (cursor.HoldEntity()) {
    case Held::Copied:
        return true;
    case Held::Stopped:
        return false;
    default:
        break;
    }
    if (!cursor.HeldLineShrinks(places)) return cursor.WriteHeadRounding(LineCodes, places);
    ++cursor.Report().ZeroLengthDropped;
    return cursor.DropPoint();
}

// LINE: rounds the values of codes 10, 20, 30, 11, 21 and 31 to LinePlaces.
template <class Walk> bool FixLineEntity(GroupCursor<Walk>& cursor) {
    const int places = cursor.Options().LinePlaces;
    if (cursor.Options().DropZeroLength) return DropLineOfZeroLength(cursor, places);
    return cursor.WriteHead() && cursor.CopyRoundingToEnd(LineCodes, places);
}

// X, Y, Z of a POLYLINE's own point and of each VERTEX.
inline constexpr CodeSet R12Codes{dxf::FirstX, dxf::FirstY, dxf::FirstZ};

inline bool IsVertexOrEnd(std::string_view type) {
    return dxf::Reads(type, dxf::Vertex) || dxf::Reads(type, dxf::SequenceEnd);
}

inline void CountRemoved(FixReport& report, const PolylineShape& shape) {
    ++(shape.IsCircle() ? report.ClosedRemovedCircles : report.ClosedRemovedOther);
}

// The VERTEXes of a POLYLINE end, at its SEQEND or at any other entity:
// a removed one's shape is counted then.
inline void EndVertices(EntityContext& context) {
    if (context.R12.Vertices == R12Sequence::State::Dropped)
        CountRemoved(context.Sink.Report, context.Shape);
    context.R12.Vertices = R12Sequence::State::None;
}

// A POLYLINE held through its end, with its VERTEXes and SEQEND after it.
// `throughEnd`: the SEQEND was reached, so that a spill has copied the last
// of them.
template <class Walk> Held HoldVertices(GroupCursor<Walk>& cursor, bool& throughEnd) {
    throughEnd = false;
    Held held = cursor.HoldEntity();
    std::string type;
    while (held == Held::AtEnd) {
        held = cursor.HoldNextType(IsVertexOrEnd, type);
        if (held != Held::Value && held != Held::Copied) return held;
        throughEnd = type == dxf::SequenceEnd;
        if (held == Held::Copied) return held;
        held = cursor.HoldEntity();
        if (throughEnd) break;
    }
    return held;
}

// Holds a polyline whole, up to `limit` bytes of text: an R12 one with its
// VERTEXes and SEQEND. What is held of an LWPOLYLINE so far, through its
// flag, stays as read; one too large to hold goes out rounded, and an R12
// one's VERTEXes not read yet follow as entities of their own.
template <class Walk>
Held HoldPolyline(GroupCursor<Walk>& cursor, CodeSet codes, int places, bool r12,
                  std::size_t limit) {
    EntityContext& context = cursor.Context();
    if (!r12) cursor.KeepHeldAsRead();
    cursor.RoundOnSpill(codes, places);
    context.R12.Vertices = R12Sequence::State::None;
    cursor.HoldUpTo(limit);
    bool throughEnd = false;
    const Held held = r12 ? HoldVertices(cursor, throughEnd) : cursor.HoldEntity();
    cursor.HoldUpTo(HeldHead::MaxSize);
    if (held == Held::Copied && r12 && !throughEnd) context.R12.Vertices = R12Sequence::State::Kept;
    return held;
}

// A polyline kept, held whole to leave out the vertices rounding doubles.
template <class Walk>
bool KeepDroppingPoints(GroupCursor<Walk>& cursor, CodeSet codes, int places, bool r12,
                        bool closed) {
    const Held held = HoldPolyline(cursor, codes, places, r12, HeldHead::MaxSize);
    if (held == Held::Copied || held == Held::Stopped) return held == Held::Copied;
    return cursor.WriteHeadDroppingPoints(codes, places, r12, closed);
}

// A closed polyline that DeleteClosed asks to remove: removed, its shape
// counted; or, when only circles go, held whole and judged first. One too
// large to hold is kept, rounded.
template <class Walk>
bool RemoveClosed(GroupCursor<Walk>& cursor, CodeSet codes, int places, bool r12) {
    EntityContext& context = cursor.Context();
    FixReport& report = context.Sink.Report;
    context.Shape.Reset();
    if (!context.Options.CirclesOnly) {
        ++report.ClosedRemoved;
        if (r12) {
            // Its vertices follow as entities of their own.
            context.R12.Vertices = R12Sequence::State::Dropped;
            return cursor.DropEntity();
        }
        // Judged as it is dropped, in one walk from its first held line.
        const bool dropped = cursor.DropEntity(&context.Shape);
        CountRemoved(report, context.Shape);
        return dropped;
    }
    switch (HoldPolyline(cursor, codes, places, r12, HeldHead::MaxShapeSize)) {
    case Held::Copied:
        ++report.ClosedKept;
        return true;
    case Held::Stopped:
        return false;
    default:
        break;
    }
    cursor.ShapeOfHeld(context.Shape, r12);
    if (context.Shape.IsCircle()) {
        ++report.ClosedRemoved;
        ++report.ClosedRemovedCircles;
        return cursor.DropEntity();
    }
    ++report.ClosedKept;
    if (context.Options.DropZeroLength)
        return cursor.WriteHeadDroppingPoints(codes, places, r12, true);
    return cursor.WriteHeadRounding(codes, places);
}

// LWPOLYLINE: rounds the values of codes 10, 20 and 43 after its flag to
// PolylinePlaces, or removes the entity when its flag marks it closed and
// DeleteClosed is set. A polyline with no flag is open and rounded whole.
template <class Walk> bool FixPolylineEntity(GroupCursor<Walk>& cursor) {
    const int places = cursor.Options().PolylinePlaces;
    std::string_view flag;
    switch (cursor.HoldThrough(dxf::FlagsCode, flag)) {
    case Held::Value:
        if (Walk::Reading::IsClosedFlag(flag) && cursor.Options().DeleteClosed)
            return RemoveClosed(cursor, PolylineCodes, places, false);
        if (cursor.Options().DropZeroLength)
            return KeepDroppingPoints(cursor, PolylineCodes, places, false,
                                      Walk::Reading::IsClosedFlag(flag));
        return cursor.WriteHead() && cursor.CopyRoundingToEnd(PolylineCodes, places);
    case Held::AtEnd:
        ++cursor.Report().PolylinesWithoutFlag;
        if (cursor.Options().DropZeroLength)
            return cursor.WriteHeadDroppingPoints(PolylineCodes, places, false, false);
        return cursor.WriteHeadRounding(PolylineCodes, places);
    case Held::Copied:
        return true;
    case Held::Stopped:
        break;
    }
    return false;
}

// POLYLINE (with FixR12Polylines): its own point rounded, and its
// VERTEXes after it (see FollowPolyline); or, closed, removed with them.
template <class Walk> bool FixR12PolylineEntity(GroupCursor<Walk>& cursor) {
    EntityContext& context = cursor.Context();
    const int places = context.Options.R12Places;
    cursor.RoundOnSpill(R12Codes, places);
    context.R12.Vertices = R12Sequence::State::Kept;
    std::string_view flag;
    switch (cursor.HoldThrough(dxf::FlagsCode, flag)) {
    case Held::Value:
        if (IsClosedOutline(flag) && context.Options.DeleteClosed) {
            context.R12.Vertices = R12Sequence::State::None;
            return RemoveClosed(cursor, R12Codes, places, true);
        }
        if (context.Options.DropZeroLength && !IsMeshPolyline(flag))
            return KeepDroppingPoints(cursor, R12Codes, places, true, IsClosedOutline(flag));
        return cursor.WriteHeadRounding(R12Codes, places) &&
               cursor.CopyRoundingToEnd(R12Codes, places);
    case Held::AtEnd:
        ++context.Sink.Report.PolylinesWithoutFlag;
        return cursor.WriteHeadRounding(R12Codes, places);
    case Held::Copied:
        return true;
    case Held::Stopped:
        break;
    }
    return false;
}

// A VERTEX or SEQEND after a POLYLINE: kept with its vertices rounded, or
// dropped with the polyline, its vertices counted into its shape.
template <class Walk> bool FollowPolyline(std::string_view type, GroupCursor<Walk>& cursor) {
    EntityContext& context = cursor.Context();
    const bool dropped = context.R12.Vertices == R12Sequence::State::Dropped;
    if (dxf::Reads(type, dxf::Vertex)) {
        if (dropped) return cursor.DropEntity(&context.Shape);
        return cursor.WriteHead() && cursor.CopyRoundingToEnd(R12Codes, context.Options.R12Places);
    }
    EndVertices(context);
    return dropped ? cursor.DropEntity() : CopyEntity(cursor);
}

} // namespace rules

// A listener is told the groups of every entity, whatever becomes of it.
template <class W> bool CorrectEntity(std::string_view type, EntityContext& context) {
    if (context.R12.Vertices != R12Sequence::State::None) {
        if (rules::IsVertexOrEnd(type)) {
            GroupCursor<W> cursor(context);
            return rules::FollowPolyline(type, cursor);
        }
        rules::EndVertices(context); // its SEQEND is missing
    }
    FixReport& report = context.Sink.Report;
    const FixOptions& options = context.Options;
    // The counts by kind are those of the entities section; a block
    // definition's entities are counted apart.
    std::uint64_t unused = 0;
    auto counted = [&](std::uint64_t& count) -> std::uint64_t& {
        return context.Blocks.InSection ? unused : count;
    };
    if (context.Blocks.InSection) {
        if (dxf::Reads(type, dxf::Block) || dxf::Reads(type, dxf::BlockEnd)) {
            context.Blocks.InBlock = dxf::Reads(type, dxf::Block);
        } else if (context.Blocks.InBlock) {
            ++report.BlockEntities;
        }
        if (!context.Blocks.InBlock || dxf::Reads(type, dxf::Block)) {
            GroupCursor<W> cursor(context);
            return rules::CopyEntity(cursor);
        }
    }
    if (dxf::Reads(type, dxf::Polyline)) {
        ++counted(report.Polylines);
        GroupCursor<W> cursor(context);
        return options.FixPolylines ? rules::FixPolylineEntity(cursor) : rules::CopyEntity(cursor);
    }
    if (dxf::Reads(type, dxf::Line)) {
        ++counted(report.Lines);
        GroupCursor<W> cursor(context);
        return options.FixLines ? rules::FixLineEntity(cursor) : rules::CopyEntity(cursor);
    }
    GroupCursor<W> cursor(context);
    // Counted whether or not corrected, so that a pass can tell what it left.
    if (dxf::Reads(type, dxf::R12Polyline)) {
        ++report.R12Polylines;
        if (options.FixR12Polylines) return rules::FixR12PolylineEntity(cursor);
    }
    ++counted(report.OtherEntities);
    return rules::CopyEntity(cursor);
}

template <class Reading> bool SpillHead(EntityContext& context, std::string_view line, int code) {
    // After a code line of the pair reading comes its value.
    GroupCursor<Walk<Reading, false>> cursor(context, code == NotACode);
    return cursor.Spill(line, code);
}

} // namespace tarvilo
