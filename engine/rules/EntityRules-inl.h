// The rule of each entity kind, written once over the group cursor. A new
// kind is a handler here and a line in CorrectEntity.
#pragma once

#include "engine/DxfNames.h"
#include "engine/rules/EntityRules.h"
#include "engine/rules/GroupCursor.h"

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

// LINE: rounds the values of codes 10, 20, 30, 11, 21 and 31 to LinePlaces.
template <class Walk> bool FixLineEntity(GroupCursor<Walk>& cursor) {
    return cursor.WriteHead() && cursor.CopyRoundingToEnd(LineCodes, cursor.Options().LinePlaces);
}

// LWPOLYLINE: rounds the values of codes 10, 20 and 43 after its flag to
// PolylinePlaces, or removes the entity when its flag marks it closed and
// DeleteClosed is set. A polyline with no flag is open and rounded whole.
template <class Walk> bool FixPolylineEntity(GroupCursor<Walk>& cursor) {
    const int places = cursor.Options().PolylinePlaces;
    std::string_view flag;
    switch (cursor.HoldThrough(dxf::FlagsCode, flag)) {
    case Held::Value:
        if (Walk::Reading::IsClosedFlag(flag) && cursor.Options().DeleteClosed) {
            ++cursor.Report().ClosedRemoved;
            return cursor.DropEntity();
        }
        return cursor.WriteHead() && cursor.CopyRoundingToEnd(PolylineCodes, places);
    case Held::AtEnd:
        ++cursor.Report().PolylinesWithoutFlag;
        return cursor.WriteHeadRounding(PolylineCodes, places);
    case Held::Copied:
        return true;
    case Held::Stopped:
        break;
    }
    return false;
}

} // namespace rules

// An observer is told the groups of the two corrected kinds, their fix on or
// off, and no others.
template <class W> bool CorrectEntity(std::string_view type, EntityContext& context) {
    FixReport& report = context.Report;
    const FixOptions& options = context.Options;
    if (type == dxf::Polyline) {
        ++report.Polylines;
        GroupCursor<W> cursor(context);
        return options.FixPolylines ? rules::FixPolylineEntity(cursor) : rules::CopyEntity(cursor);
    }
    if (type == dxf::Line) {
        ++report.Lines;
        GroupCursor<W> cursor(context);
        return options.FixLines ? rules::FixLineEntity(cursor) : rules::CopyEntity(cursor);
    }
    ++report.OtherEntities;
    GroupCursor<Walk<typename W::Reading, false>> cursor(context);
    return rules::CopyEntity(cursor);
}

template <class Reading> bool SpillHead(EntityContext& context, std::string_view line, int code) {
    // After a code line of the pair reading comes its value.
    GroupCursor<Walk<Reading, false>> cursor(context, code == NotACode);
    return cursor.Spill(line, code);
}

} // namespace tarvilo
