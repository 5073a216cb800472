#include "engine/joints/JointCheck.h"

#include "engine/DxfNames.h"
#include "engine/joints/JointState.h"

#include <cmath>

namespace tarvilo {

namespace {

// Two values written at the same places are the same number only when their
// texts are the same, or both are zero with a sign or none.
bool SameWritten(std::string_view a, std::string_view b) {
    // Most neighbours differ in their last digit: a sign never changes it.
    if (a.empty() || b.empty() || a.back() != b.back()) return a == b;
    if (a == b) return true;
    if (!a.empty() && (a[0] == '-' || a[0] == '+')) a.remove_prefix(1);
    if (!b.empty() && (b[0] == '-' || b[0] == '+')) b.remove_prefix(1);
    return a == b && a.find_first_not_of("0.") == std::string_view::npos;
}

int FlagsOf(const ShapeValue& value) {
    int flags = 0;
    return value.Present() && ReadFlags(value.Read, flags) ? flags : 0;
}

} // namespace

bool JointCheck::State::Meet(const double (&a)[2], const double (&b)[2]) {
    return std::fabs(a[0] - b[0]) <= Tolerance && std::fabs(a[1] - b[1]) <= Tolerance;
}

// Rounding made the segment from `a` to `b` a point: their texts are
// written alike, and were read apart. The texts are compared first; the
// numbers are read only when they are written alike.
bool JointCheck::State::ShrunkToPoint(const ShapePoint& a, const ShapePoint& b) {
    const ShapeValue* values[4] = {&a.Axis[0], &a.Axis[1], &b.Axis[0], &b.Axis[1]};
    for (const ShapeValue* v : values)
        if (!v->Present()) return false;
    if (!SameWritten(a.Axis[0].Written, b.Axis[0].Written) ||
        !SameWritten(a.Axis[1].Written, b.Axis[1].Written))
        return false;
    double in[4] = {}, out = 0;
    for (int k = 0; k < 4; ++k)
        if (InNumber(*values[k], in[k]) != NumberRead::Number ||
            OutNumber(*values[k], out) != NumberRead::Number)
            return false; // read once each, and kept with the value
    const double from[2] = {in[0], in[1]}, to[2] = {in[2], in[3]};
    return !Meet(from, to);
}

JointCheck::JointCheck(const FixOptions& options, std::size_t endLimit)
    : S_(std::make_unique<State>(options, endLimit)) {}

JointCheck::~JointCheck() = default;

void JointCheck::GatherEndsToKeep() {
    S_->Gathering = true;
}

bool JointCheck::Satisfied() const {
    return S_->Full;
}

// Each vertex the copy keeps ends a segment from the one kept before it;
// one left out ends none.
void JointCheck::Vertex(const EntityShape& entity, const VertexShape& vertex) {
    State& s = *S_;
    if (s.Full) return;
    if (vertex.Index == 0) s.EntityZeroLength = 0;
    if (!vertex.Dropped && vertex.PreviousKept != nullptr && entity.Head.Corrected &&
        State::ShrunkToPoint(*vertex.PreviousKept, vertex.Point))
        ++s.EntityZeroLength;
}

void JointCheck::Entity(const EntityShape& entity) {
    State& s = *S_;
    if (s.Full) return;
    const ShapeHead& head = entity.Head;
    // A LINE left out as a point still stands where its neighbours meet.
    if (entity.Removed && !entity.Dropped) return;
    switch (head.Kind) {
    case ShapeKind::Line:
        if (!entity.Dropped && head.Corrected && State::ShrunkToPoint(entity.First, entity.Second))
            ++s.ZeroLength;
        break;
    case ShapeKind::Polyline:
    case ShapeKind::R12Polyline: {
        const int flags = FlagsOf(entity.Flags);
        // A mesh's vertices make faces, no outline.
        if (head.Kind == ShapeKind::R12Polyline && (flags & dxf::MeshBits) != 0) return;
        // A closed one has one segment more, from the last vertex back to
        // the first (two vertices make two segments, bulged); the first
        // stands where rounding put it, left out or not.
        if ((flags & dxf::ClosedBit) != 0 && head.Corrected && entity.Vertices >= 2 &&
            entity.LastKeptVertex != nullptr &&
            State::ShrunkToPoint(*entity.LastKeptVertex, *entity.FirstVertex))
            ++s.EntityZeroLength;
        if (head.Corrected) s.ZeroLength += s.EntityZeroLength;
        s.EntityZeroLength = 0;
        break;
    }
    default:
        break;
    }
    for (std::size_t i = 0; i < entity.EndCount && !s.Full; ++i)
        s.AddEnd(entity, entity.Ends[i]);
}

} // namespace tarvilo
