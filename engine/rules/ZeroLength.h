// Segments that rounding shrinks to a point: which held lines to leave out
// so that a polyline loses its doubled vertices and keeps its shape.
#pragma once

#include "engine/DecimalRounding.h"
#include "engine/DxfNames.h"
#include "engine/rules/EntityContext.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvilo {

// What to change in held lines as they are written: byte ranges left out,
// and the text of one value line put in place of its own.
struct HeldEdits {
    std::vector<std::pair<std::size_t, std::size_t>> Skip; // [from, to), in order
    std::size_t ReplaceAt = std::string::npos;
    std::string Replacement;
    std::uint64_t Dropped = 0;
};

// Two rounded values are one number.
inline bool SameNumber(std::string_view a, std::string_view b) {
    return a == b || DecimalDistance(a, b) == "0";
}

// A vertex of a held polyline: where its lines are, and its point as it
// will be written.
struct HeldVertex {
    std::size_t From = 0, To = 0;
    std::string Point[3] = {"0", "0", "0"};
    bool Kept = false; // written as read to keep a joint closed: never left out
};

// The held lines of one polyline's vertices: an LWPOLYLINE's (a code 10
// and the vertex groups after it) or, `r12`, the VERTEX entities held after
// a POLYLINE (from the code line 0 before the type up to the one that ends
// it); and where an LWPOLYLINE's vertex count stands. Values held before
// `roundFrom` are written as read, the others rounded to `places`.
struct HeldVertices {
    std::vector<HeldVertex> Vertices;
    std::size_t CountAt = std::string::npos;
    std::size_t CountWidth = 0;
};

template <class Reading>
HeldVertices FindHeldVertices(std::string_view all, std::size_t typeEnd, std::size_t roundFrom,
                              int places, bool r12) {
    HeldVertices found;
    std::vector<HeldVertex>& vertices = found.Vertices;
    bool open = false;
    CodeClock<Reading> clock;
    int valueOf = NotACode;
    bool typeNext = false;
    std::size_t zeroAt = 0; // the code line 0 before the type line
    std::string_view held = all.substr(typeEnd);
    auto close = [&](std::size_t at) {
        if (open) vertices.back().To = at;
        open = false;
    };
    while (!held.empty()) {
        const std::size_t at = all.size() - held.size();
        const std::string_view line = TakeHeldLine(held);
        // In the line reading the code 0 that ends an entity may stand in
        // place of a value: it ends the entity all the same.
        const bool endForValue =
            !Reading::Pairs && valueOf != NotACode && LineReading::IsEndLine(line);
        if ((valueOf != NotACode || typeNext) && !endForValue) {
            clock.CodeOfValue(line);
            if (typeNext && r12 && dxf::Reads(line, dxf::Vertex)) {
                vertices.emplace_back().From = zeroAt;
                open = true;
            } else if (valueOf == dxf::VertexCountCode && !r12) {
                found.CountAt = at;
                found.CountWidth = line.size();
            } else if (open && valueOf >= dxf::FirstX && valueOf <= dxf::FirstZ &&
                       valueOf % 10 == 0) {
                vertices.back().Point[valueOf / 10 - 1] =
                    at >= roundFrom ? RoundDecimalText(line, places) : std::string(line);
            }
            valueOf = NotACode;
            typeNext = false;
            continue;
        }
        valueOf = clock.CodeOf(line);
        if (valueOf == EndCode) {
            close(at);
            zeroAt = at;
            typeNext = true;
            valueOf = NotACode;
        } else if (!r12 && valueOf == dxf::FirstX) {
            close(at);
            vertices.emplace_back().From = at;
            open = true;
        } else if (!r12 && valueOf != dxf::FirstY && valueOf != 40 && valueOf != 41 &&
                   valueOf != dxf::BulgeCode && valueOf != 91) {
            close(at); // a group of the polyline's own, after its vertices
        }
    }
    close(all.size());
    return found;
}

// When a vertex rounds onto the one before it, the one before is left out:
// the later one carries the bulge and widths of the segment that goes on.
// A closed polyline's last vertex that rounds onto its first is left out
// too. Every polyline keeps two vertices at least; an LWPOLYLINE's vertex
// count is rewritten in the width it had.
inline HeldEdits ChooseDrops(const HeldVertices& found, bool r12, bool closed) {
    const std::vector<HeldVertex>& vertices = found.Vertices;
    auto same = [&](const HeldVertex& a, const HeldVertex& b) {
        for (int axis = 0; axis < (r12 ? 3 : 2); ++axis)
            if (!SameNumber(a.Point[axis], b.Point[axis])) return false;
        return true;
    };
    std::vector<bool> dropped(vertices.size(), false);
    std::size_t kept = vertices.size();
    std::size_t last = 0; // the vertex kept last
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        if (kept > 2 && same(vertices[last], vertices[i])) {
            // Of a pair with an end kept as read, the other one goes.
            const std::size_t drop = vertices[last].Kept ? i : last;
            if (!vertices[drop].Kept) {
                dropped[drop] = true;
                --kept;
                if (drop == i) continue;
            }
        }
        last = i;
    }
    std::size_t first = 0;
    while (first < vertices.size() && dropped[first])
        ++first;
    if (closed && kept > 2 && last != first && !vertices[last].Kept &&
        same(vertices[last], vertices[first])) {
        dropped[last] = true;
        --kept;
    }
    HeldEdits edits;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (dropped[i]) edits.Skip.emplace_back(vertices[i].From, vertices[i].To);
    edits.Dropped = vertices.size() - kept;
    if (edits.Dropped != 0 && found.CountAt != std::string::npos) {
        std::string count = std::to_string(kept);
        if (count.size() < found.CountWidth) count.insert(0, found.CountWidth - count.size(), ' ');
        edits.ReplaceAt = found.CountAt;
        edits.Replacement = std::move(count);
    }
    return edits;
}

// Whether a LINE held whole (after `typeEnd`) has its start and end
// rounded to one point; a coordinate it lacks is 0.
template <class Reading>
bool LineShrinksToPoint(std::string_view all, std::size_t typeEnd, int places) {
    std::string ends[2][3] = {{"0", "0", "0"}, {"0", "0", "0"}};
    CodeClock<Reading> clock;
    int valueOf = NotACode;
    for (std::string_view held = all.substr(typeEnd); !held.empty();) {
        const std::string_view line = TakeHeldLine(held);
        if (valueOf == NotACode) {
            valueOf = clock.CodeOf(line);
            continue;
        }
        clock.CodeOfValue(line);
        const int end = valueOf % 10;
        if (valueOf >= dxf::FirstX && valueOf <= 31 && end <= 1)
            ends[end][valueOf / 10 - 1] = RoundDecimalText(line, places);
        valueOf = NotACode;
    }
    for (int axis = 0; axis < 3; ++axis)
        if (!SameNumber(ends[0][axis], ends[1][axis])) return false;
    return true;
}

} // namespace tarvilo
