#include "engine/joints/JointCheck.h"

#include "engine/DxfNames.h"
#include "engine/joints/JointState.h"

#include <cmath>

namespace tarvilo {

namespace {

// Two values written at the same places are the same number only when their
// texts are the same, or both are zero with a sign or none.
bool SameWritten(std::string_view a, std::string_view b) {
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

void JointCheck::State::Point::Take(const ShapePoint& point) {
    const ShapeValue& x = point.Axis[0];
    const ShapeValue& y = point.Axis[1];
    Texts[0].assign(x.Read);
    Texts[1].assign(y.Read);
    Texts[2].assign(x.Written);
    Texts[3].assign(y.Written);
    Whole = x.Present() && y.Present();
    Readable = Whole && x.Readable() && y.Readable();
    In[0] = x.In, In[1] = y.In;
    Out[0] = x.Out, Out[1] = y.Out;
}

bool JointCheck::State::Meet(const double (&a)[2], const double (&b)[2]) {
    return std::fabs(a[0] - b[0]) <= Tolerance && std::fabs(a[1] - b[1]) <= Tolerance;
}

// Only the texts written are compared for most segments: the numbers count
// when the two ends are written alike.
bool JointCheck::State::ShrunkToPoint(const Point& a, const Point& b) {
    return a.Whole && b.Whole && SameWritten(a.Texts[2], b.Texts[2]) &&
           SameWritten(a.Texts[3], b.Texts[3]) && a.Readable && b.Readable && !Meet(a.In, b.In);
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
// one left out ends none. The first vertex is where the outline starts,
// left out or not: it stands where rounding put it.
void JointCheck::Vertex(const EntityShape& entity, const VertexShape& vertex) {
    State& s = *S_;
    if (s.Full) return;
    if (vertex.Index == 0) {
        s.First.Take(vertex.Point);
        s.HasLastKept = false;
        s.EntityZeroLength = 0;
    }
    if (vertex.Dropped) return;
    State::Point current;
    current.Take(vertex.Point);
    if (vertex.Index != 0 && s.HasLastKept && entity.Head.Corrected &&
        State::ShrunkToPoint(s.LastKept, current))
        ++s.EntityZeroLength;
    s.LastKept = std::move(current);
    s.HasLastKept = true;
}

void JointCheck::Entity(const EntityShape& entity) {
    State& s = *S_;
    if (s.Full) return;
    const ShapeHead& head = entity.Head;
    // A LINE left out as a point still stands where its neighbours meet.
    if (entity.Removed && !entity.Dropped) return;
    switch (head.Kind) {
    case ShapeKind::Line:
        if (!entity.Dropped && head.Corrected) {
            State::Point a, b;
            a.Take(entity.First);
            b.Take(entity.Second);
            if (State::ShrunkToPoint(a, b)) ++s.ZeroLength;
        }
        break;
    case ShapeKind::Polyline:
    case ShapeKind::R12Polyline: {
        const int flags = FlagsOf(entity.Flags);
        // A mesh's vertices make faces, no outline.
        if (head.Kind == ShapeKind::R12Polyline && (flags & dxf::MeshBits) != 0) return;
        // A closed one has one segment more, from the last vertex back to
        // the first (two vertices make two segments, bulged).
        if ((flags & dxf::ClosedBit) != 0 && head.Corrected && entity.Vertices >= 2 &&
            s.HasLastKept && State::ShrunkToPoint(s.LastKept, s.First))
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
