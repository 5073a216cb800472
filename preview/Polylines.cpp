// Lines and polylines of both forms: their vertices as the copy has them,
// the ones rounding moved, and their outlines turned from their own plane
// onto the drawing's.
#include "engine/DecimalRounding.h"
#include "engine/DxfNames.h"
#include "preview/Finite.h"
#include "preview/Geometry.h"

namespace tarvilo::preview {

namespace {

// A POLYLINE's flag of a 3D polyline, and a VERTEX's flag of a spline-fit
// polyline's frame point.
constexpr int SpatialBit = 8;
constexpr int FrameBit = 16;
// How a POLYLINE mesh is named among the kinds not drawn.
constexpr std::string_view MeshName = "POLYLINE mesh";

// Changes are compared exactly, as whole numbers of 10^-18: no value a CAD
// program writes has more places, and past them only a tie can be wrong.
constexpr std::size_t ChangeDigits = 18;
constexpr std::uint64_t E9 = 1'000'000'000;
constexpr std::uint64_t E18 = E9 * E9;

// A number below 2 * 10^36 as two digits of base 10^18.
struct Wide {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
};

Wide Square(std::uint64_t x) {
    const std::uint64_t a = x / E9, b = x % E9, twice = 2 * a * b;
    const std::uint64_t low = twice % E9 * E9 + b * b;
    return {a * a + twice / E9 + low / E18, low % E18};
}

Wide Sum(Wide p, Wide q) {
    const std::uint64_t low = p.Low + q.Low;
    return {p.High + q.High + low / E18, low % E18};
}

// Whether dx² + dy² > (step / 10)², step = 10^-places, both changes given
// in units of 10^-18 with a flag for digits past those. The limit is
// 10^(34 - 2 places) units squared, which is 10^(16 - 2 places) in High.
bool MovedFarther(const std::uint64_t units[2], const bool tail[2], int places) {
    const Wide sum = Sum(Square(units[0]), Square(units[1]));
    std::uint64_t limit = 1;
    for (int i = 0; i < 16 - 2 * places; ++i)
        limit *= 10;
    if (sum.High != limit) return sum.High > limit;
    return sum.Low > 0 || tail[0] || tail[1];
}

int FlagsOf(const ShapeValue& value) {
    int flags = 0;
    if (value.Present()) ReadFlags(value.Written, flags);
    return flags;
}

// A vertex as the pass told it: one the copy leaves out was told as read.
VertexShape AsTold(const VertexShape& vertex) {
    if (!vertex.Dropped) return vertex;
    VertexShape told = vertex;
    for (ShapeValue& axis : told.Point.Axis)
        axis = AsRead(axis);
    return told;
}

} // namespace

bool Geometry::MovedFar(const Move& move) const {
    return Places_ != 0 && MovedFarther(move.Units, move.Tail, Places_);
}

void Geometry::SetCoordinate(preview::Vertex& vertex, int axis, const ShapeValue& value,
                             Move& move) {
    if (value.OutState != NumberRead::Number) {
        vertex.Unreadable = true;
        // A number that is not finite leaves out the whole shape; one that
        // is no number, only its vertex.
        if (value.OutState == NumberRead::NotFinite) {
            NotFinite_ = true;
            return;
        }
        ++Tally_.NotNumbers;
        Unreadable_ = true;
        return;
    }
    (axis == 0 ? vertex.X : vertex.Y) = value.Out;
    move.Units[axis] = 0;
    move.Tail[axis] = false;
    if (Places_ == 0 || value.Read == value.Written) return;
    // The pass wrote the value read rounded; its change is exact on the text.
    ChangeOfRounding(value.Read, Places_, Digits_);
    for (std::size_t i = 0; i < Digits_.size(); ++i) {
        if (i < ChangeDigits)
            move.Units[axis] = move.Units[axis] * 10 + static_cast<unsigned>(Digits_[i] - '0');
        else if (Digits_[i] != '0')
            move.Tail[axis] = true;
    }
    for (std::size_t i = Digits_.size(); i < ChangeDigits; ++i)
        move.Units[axis] *= 10;
}

// A vertex the limit left room for, read into `vertex`: false when it is
// not drawn, being left out of the copy or having a coordinate that is no
// number.
bool Geometry::TakeVertex(const VertexShape& told, preview::Vertex& vertex) {
    Move move;
    for (int axis = 0; axis < 2; ++axis)
        if (told.Point.Axis[axis].Present())
            SetCoordinate(vertex, axis, told.Point.Axis[axis], move);
    double bulge = 0;
    if (Number(told.Bulge, bulge)) vertex.Bulge = bulge;
    vertex.Moved = MovedFar(move);
    return !told.Dropped && !vertex.Unreadable;
}

// An LWPOLYLINE's height and widths are numbers of it whether or not the
// limit leaves room for its vertex.
void Geometry::PolylineVertex(const VertexShape& vertex) {
    const VertexShape told = AsTold(vertex);
    Check(told.Point.Axis[2]);
    Check(told.StartWidth);
    Check(told.EndWidth);
    const bool room = Reserve(1);
    ShapeCut_ = ShapeCut_ || !room;
    preview::Vertex v;
    if (room && TakeVertex(told, v)) Vertices_.push_back(v);
}

// An R12 polyline's vertex; a mesh's vertices are no outline, and take no
// room.
void Geometry::R12Vertex(const VertexShape& vertex) {
    if ((Flags_ & dxf::MeshBits) != 0) return;
    const bool room = Reserve(1);
    ShapeCut_ = ShapeCut_ || !room;
    if (!room) return;
    const VertexShape told = AsTold(vertex);
    Check(told.Point.Axis[2]);
    Check(told.StartWidth);
    Check(told.EndWidth);
    preview::Vertex v;
    // A spline-fit polyline's frame points are not on its curve; the
    // vertices fitted between them are.
    if (TakeVertex(told, v) && (FlagsOf(told.Flags) & FrameBit) == 0) Vertices_.push_back(v);
}

void Geometry::FinishLine(const EntityShape& entity) {
    if (!Drawn_) return;
    const std::size_t first = Shapes_.back().First;
    const ShapePoint* ends[2] = {&entity.First, &entity.Second};
    for (int end = 0; end < 2; ++end) {
        Move move;
        for (int axis = 0; axis < 2; ++axis) {
            const ShapeValue& value = ends[end]->Axis[axis];
            if (!value.Present()) continue;
            // A LINE the copy leaves out as a point is drawn removed, where it was read.
            SetCoordinate(Vertices_[first + end], axis, entity.Dropped ? AsRead(value) : value,
                          move);
        }
        Vertices_[first + end].Moved = MovedFar(move);
    }
    CheckOwnValues(entity);
    // A line without both ends has nothing to draw.
    if (Unreadable_) Vertices_.resize(first);
    FinishOutline(entity.Removed, ShapePlane(), 0);
}

void Geometry::FinishPolyline(const EntityShape& entity) {
    if (!Drawn_) return;
    // Its 20 and 42 before any vertex belong to no vertex.
    CheckOwnValues(entity, {dxf::FirstY, dxf::BulgeCode});
    if (entity.Flags.Present() && ReadFlags(entity.Flags.Written, Flags_))
        Shapes_.back().Closed = (Flags_ & dxf::ClosedBit) != 0;
    const ShapeValue& height = entity.Elevation;
    FinishOutline(entity.Removed, entity.Plane,
                  height.OutState == NumberRead::Number ? height.Out : 0);
}

void Geometry::FinishR12(const EntityShape& entity) {
    if (!Drawn_) return;
    CheckOwnValues(entity);
    Shape& shape = Shapes_.back();
    if ((Flags_ & dxf::MeshBits) != 0) {
        Vertices_.resize(shape.First);
        Shapes_.pop_back();
        CountOther(MeshName);
        return;
    }
    shape.Closed = (Flags_ & dxf::ClosedBit) != 0;
    // A 2D polyline's vertices lie in its own plane, at the height of its
    // own point; a 3D one's are the world's.
    const ShapeValue& height = entity.First.Axis[2];
    FinishOutline(entity.Removed, (Flags_ & SpatialBit) != 0 ? ShapePlane() : entity.Plane,
                  height.OutState == NumberRead::Number ? height.Out : 0);
}

// The vertices of the last shape started are all told: it is drawn, unless
// a number of it is not finite or it has no vertex. A polyline the limit
// cut short is drawn as far as it goes.
void Geometry::FinishOutline(bool removed, const ShapePlane& plane, double height) {
    if (NotFinite_) {
        LeaveOutNotFinite();
        return;
    }
    Shape& shape = Shapes_.back();
    shape.Count = Vertices_.size() - shape.First;
    if (shape.Count == 0) {
        // A polyline the limit left without any vertex was never drawn.
        if (shape.Kind != ShapeKind::Line && !InBlock_)
            ++(ShapeCut_ ? Tally_.LeftOut : Tally_.Empty);
        Shapes_.pop_back();
        return;
    }
    if (ShapeCut_) shape.Closed = false;
    shape.Removed = removed;
    // Seen from above, a plane whose normal points down is mirrored, and
    // its arcs turn the other way.
    if (!plane.Level) {
        for (std::size_t i = shape.First; i < shape.First + shape.Count; ++i) {
            preview::Vertex& v = Vertices_[i];
            plane.ToWorld(v.X, v.Y, height, v.X, v.Y);
            if (plane.Mirrored) v.Bulge = -v.Bulge;
        }
    }
    Commit();
}

} // namespace tarvilo::preview
