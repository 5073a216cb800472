#include "preview/Geometry.h"

#include "common/Text.h"
#include "engine/DecimalRounding.h"
#include "engine/DxfNames.h"
#include "preview/Finite.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvilo::preview {

namespace {

// Types of other entities named one by one; a drawing may make up any
// number of them, so the rest are counted together.
constexpr std::size_t NamedKinds = 12;
constexpr std::size_t LongestKindName = 40;
// A block's name is looked up as a key; no CAD program writes a longer one.
constexpr std::size_t LongestBlockName = 1024;
// De Boor's algorithm works on degree + 1 points at a time, on the stack.
constexpr int MaxSplineDegree = 25;
constexpr double Pi = 3.14159265358979323846;

// The entity types drawn besides polylines and lines; DXF's own names.
constexpr std::string_view ArcType = "ARC";
constexpr std::string_view CircleType = "CIRCLE";
constexpr std::string_view EllipseType = "ELLIPSE";
constexpr std::string_view SplineType = "SPLINE";
constexpr std::string_view InsertType = "INSERT";
// How a POLYLINE mesh is named among the kinds not drawn.
constexpr std::string_view MeshName = "POLYLINE mesh";
// A POLYLINE's flag of a 3D polyline, and a VERTEX's flag of a spline-fit
// polyline's frame point.
constexpr int SpatialBit = 8;
constexpr int FrameBit = 16;
// A SPLINE's knot values and weights, one group each.
constexpr int SplineKnotCode = 40;
constexpr int SplineWeightCode = 41;

// Codes of real values: coordinates, sizes and angles, and the extrusion.
bool RealCode(int code) {
    return (code >= 10 && code < 60) || (code >= 210 && code < 240);
}

// A flags value, a whole number among blanks.
bool ReadFlags(std::string_view text, int& flags) {
    text = TrimBlanks(text);
    int value = 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || stop != text.data() + text.size()) return false;
    flags = value;
    return true;
}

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

} // namespace

void Extent::Add(double x, double y) {
    if (Empty) {
        MinX = MaxX = x;
        MinY = MaxY = y;
        Empty = false;
        return;
    }
    MinX = std::min(MinX, x);
    MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y);
    MaxY = std::max(MaxY, y);
}

void Extent::Add(const EllipticArc& arc) {
    double x = 0, y = 0;
    arc.At(arc.Start, x, y);
    Add(x, y);
    arc.At(arc.Start + arc.Sweep, x, y);
    Add(x, y);
    // x(t) = cx + Ux cos t + Vx sin t is extreme where tan t = Vx / Ux, and
    // half a turn on; y likewise.
    for (double first : {std::atan2(arc.Vx, arc.Ux), std::atan2(arc.Vy, arc.Uy)}) {
        for (double t : {first, first + Pi}) {
            double along = std::fmod(arc.Sweep > 0 ? t - arc.Start : arc.Start - t, 2 * Pi);
            if (along < 0) along += 2 * Pi;
            if (along > std::abs(arc.Sweep)) continue;
            arc.At(t, x, y);
            Add(x, y);
        }
    }
}

Placement Placement::After(const Placement& first) const {
    Placement p;
    p.A = A * first.A + C * first.B;
    p.B = B * first.A + D * first.B;
    p.C = A * first.C + C * first.D;
    p.D = B * first.C + D * first.D;
    p.E = A * first.E + C * first.F + E;
    p.F = B * first.E + D * first.F + F;
    return p;
}

void EllipticArc::At(double t, double& x, double& y) const {
    const double c = std::cos(t), s = std::sin(t);
    x = CenterX + Ux * c + Vx * s;
    y = CenterY + Uy * c + Vy * s;
}

EllipticArc EllipticArc::Placed(const Placement& place) const {
    EllipticArc arc = *this;
    place.Apply(CenterX, CenterY, arc.CenterX, arc.CenterY);
    arc.Ux = place.A * Ux + place.C * Uy;
    arc.Uy = place.B * Ux + place.D * Uy;
    arc.Vx = place.A * Vx + place.C * Vy;
    arc.Vy = place.B * Vx + place.D * Vy;
    return arc;
}

bool ArcOf(const Vertex& from, const Vertex& to, Arc& arc) {
    const double b = from.Bulge;
    const double dx = to.X - from.X, dy = to.Y - from.Y;
    const double chord = std::hypot(dx, dy);
    if (b == 0 || chord == 0 || !std::isfinite(b)) return false;
    // The centre lies on the chord's perpendicular, c (1 - b²) / 4b to its
    // left; the bulge is the tangent of a quarter of the included angle.
    const double offset = (1 - b * b) / (4 * b);
    arc.CenterX = (from.X + to.X) / 2 - dy * offset;
    arc.CenterY = (from.Y + to.Y) / 2 + dx * offset;
    arc.Radius = chord * (1 + b * b) / (4 * std::abs(b));
    arc.Large = std::abs(b) > 1;
    arc.CounterClockwise = b > 0;
    arc.Start = std::atan2(from.Y - arc.CenterY, from.X - arc.CenterX);
    arc.Sweep = 4 * std::atan(b);
    return std::isfinite(arc.Radius) && std::isfinite(arc.CenterX) && std::isfinite(arc.CenterY);
}

Geometry::Geometry(const FixOptions& options, std::size_t vertexLimit,
                   std::uint64_t placementBudget)
    : Options_(options), Limit_(vertexLimit), Placements_(1), Budget_(placementBudget) {}

bool Geometry::Reserve(std::size_t vertices) {
    // Block definitions are held apart from what is drawn: a large library
    // of blocks does not take the picture's room, nor the other way.
    std::size_t& used = InBlock_ ? BlockUsed_ : Used_;
    bool& full = InBlock_ ? BlocksFull_ : Full_;
    if (!full && used + vertices <= Limit_) {
        used += vertices;
        return true;
    }
    full = true;
    Tally_.VertexLimitReached = true;
    Tally_.Complete = false;
    return false;
}

void Geometry::StartShape(ShapeKind kind) {
    Shape shape;
    shape.First = kind == ShapeKind::Curve ? Curves_.size() : Vertices_.size();
    shape.Kind = kind;
    Shapes_.push_back(shape);
}

const std::vector<std::array<double, 2>>& Geometry::OpenedJoints() const {
    if (!JointsFound_) {
        FixReport found;
        Joints_.Finish(found);
        JointsFound_ = true;
    }
    return Joints_.OpenedAt();
}

void Geometry::BeginEntity(std::string_view type) {
    Joints_.BeginEntity(type);
    if (R12_.Open) {
        // A POLYLINE's vertices follow it as entities of their own.
        if (type == dxf::Vertex && !R12_.Ended) {
            Kind_ = Kind::Vertex;
            StartR12Vertex();
            return;
        }
        CloseSequence(); // by its SEQEND, or by any other entity when that is missing
        if (type == dxf::SequenceEnd) {
            Kind_ = Kind::None;
            return;
        }
    }
    Type_ = {};
    Moves_[0] = Moves_[1] = Move();
    VertexOpen_ = false;
    ShapeCut_ = false;
    Unreadable_ = false;
    NotFinite_ = false;
    Normal_[0] = Normal_[1] = 0;
    Normal_[2] = 1;
    Elevation_ = 0;
    auto clearValues = [this] {
        std::fill(std::begin(Has_), std::end(Has_), false);
        std::fill(std::begin(Values_), std::end(Values_), 0.0);
        Name_.clear();
    };
    if (type == dxf::Polyline) {
        Kind_ = Reserve(0) ? Kind::Polyline : Kind::Skipped;
        Places_ = Options_.FixPolylines ? Options_.PolylinePlaces : 0;
    } else if (type == dxf::Line) {
        Kind_ = Reserve(2) ? Kind::Line : Kind::Skipped;
        Places_ = Options_.FixLines ? Options_.LinePlaces : 0;
    } else if (type == dxf::R12Polyline) {
        Kind_ = Kind::R12;
        Places_ = Options_.FixR12Polylines ? Options_.R12Places : 0;
        R12_ = Sequence();
        R12_.Open = true;
        R12_.Drawn = Reserve(0);
        if (R12_.Drawn)
            StartShape(ShapeKind::R12Polyline);
        else
            ++Tally_.LeftOut;
        return;
    } else if (type == ArcType || type == CircleType || type == EllipseType) {
        Kind_ = Kind::Curve;
        Type_ = type == ArcType ? ArcType : type == CircleType ? CircleType : EllipseType;
        clearValues();
        return;
    } else if (type == SplineType) {
        Kind_ = Kind::Spline;
        clearValues();
        Knots_.clear();
        Weights_.clear();
        Controls_.clear();
        Fits_.clear();
        SplineTooLarge_ = false;
        return;
    } else if (type == InsertType) {
        // Without the blocks told, there is nothing to place.
        Kind_ = Options_.FixBlocks ? Kind::Insert : Kind::None;
        if (Kind_ == Kind::None) {
            if (InBlock_)
                ++Tally_.BlockNotDrawn;
            else
                ++Tally_.InsertsNotDrawn;
        }
        clearValues();
        return;
    } else if (type == dxf::Block) {
        Kind_ = Kind::Block;
        clearValues();
        return;
    } else if (type == dxf::BlockEnd) {
        Kind_ = Kind::None;
        InBlock_ = false;
        return;
    } else if (type == dxf::SequenceEnd) {
        // The end of an INSERT's attributes, or a stray one: nothing to draw
        // and no entity of its own.
        Kind_ = Kind::None;
        return;
    } else {
        Kind_ = Kind::None;
        CountOther(type);
        return;
    }
    if (Kind_ == Kind::Skipped) {
        ++Tally_.LeftOut;
        return;
    }
    StartShape(Kind_ == Kind::Line ? ShapeKind::Line : ShapeKind::Polyline);
    // A line's ends default to the origin, as DXF has them.
    if (Kind_ == Kind::Line) Vertices_.resize(Vertices_.size() + 2);
}

void Geometry::Group(int code, std::string_view read, std::string_view written) {
    Joints_.Group(code, read, written);
    switch (Kind_) {
    case Kind::Line: {
        const std::size_t first = Shapes_.back().First;
        double number = 0;
        if (code == dxf::FirstX || code == dxf::FirstY)
            SetCoordinate(first, code == dxf::FirstY, read, written, Moves_[0]);
        else if (code == dxf::SecondX || code == dxf::SecondY)
            SetCoordinate(first + 1, code == dxf::SecondY, read, written, Moves_[1]);
        else if (RealCode(code))
            Number(written, number); // heights, thickness, plane: not drawn, but still checked
        return;
    }
    case Kind::Polyline:
        PolylineGroup(code, read, written);
        return;
    case Kind::R12:
    case Kind::Vertex:
        R12Group(code, read, written);
        return;
    case Kind::Curve:
    case Kind::Insert:
    case Kind::Block:
    case Kind::Spline:
        ValueGroup(code, written);
        return;
    default:
        return;
    }
}

void Geometry::PolylineGroup(int code, std::string_view read, std::string_view written) {
    double number = 0;
    switch (code) {
    case dxf::FirstX:
        if (VertexOpen_) FinishVertex(Vertices_.size() - 1, Moves_[0]);
        VertexOpen_ = Reserve(1);
        ShapeCut_ = ShapeCut_ || !VertexOpen_;
        if (!VertexOpen_) return;
        Vertices_.emplace_back();
        Moves_[0] = Move();
        SetCoordinate(Vertices_.size() - 1, 0, read, written, Moves_[0]);
        break;
    case dxf::FirstY:
        if (VertexOpen_) SetCoordinate(Vertices_.size() - 1, 1, read, written, Moves_[0]);
        break;
    case dxf::BulgeCode:
        if (VertexOpen_ && Number(written, number)) Vertices_.back().Bulge = number;
        break;
    case dxf::FlagsCode: {
        int flags = 0;
        if (ReadFlags(written, flags)) Shapes_.back().Closed = (flags & dxf::ClosedBit) != 0;
        break;
    }
    case dxf::ElevationCode:
        if (Number(written, number)) Elevation_ = number;
        break;
    case dxf::ExtrusionX:
    case dxf::ExtrusionY:
    case dxf::ExtrusionZ:
        if (Number(written, number)) Normal_[(code - dxf::ExtrusionX) / 10] = number;
        break;
    default:
        if (RealCode(code)) Number(written, number); // widths, thickness
        break;
    }
}

void Geometry::SetCoordinate(std::size_t vertex, int axis, std::string_view read,
                             std::string_view written, Move& move) {
    Vertex& v = Vertices_[vertex];
    const NumberRead number = ReadNumber(written, axis == 0 ? v.X : v.Y);
    if (number != NumberRead::Number) {
        v.Unreadable = true;
        // A number that is not finite leaves out the whole shape; one that
        // is no number, only its vertex.
        if (number == NumberRead::NotFinite) {
            NotFinite_ = true;
            return;
        }
        ++Tally_.NotNumbers;
        Unreadable_ = true;
        return;
    }
    move.Units[axis] = 0;
    move.Tail[axis] = false;
    if (Places_ == 0 || read == written) return;
    // The pass wrote `read` rounded; its change is exact on the text.
    ChangeOfRounding(read, Places_, Digits_);
    for (std::size_t i = 0; i < Digits_.size(); ++i) {
        if (i < ChangeDigits)
            move.Units[axis] = move.Units[axis] * 10 + static_cast<unsigned>(Digits_[i] - '0');
        else if (Digits_[i] != '0')
            move.Tail[axis] = true;
    }
    for (std::size_t i = Digits_.size(); i < ChangeDigits; ++i)
        move.Units[axis] *= 10;
}

void Geometry::FinishVertex(std::size_t vertex, const Move& move) {
    Vertices_[vertex].Moved = Places_ != 0 && MovedFarther(move.Units, move.Tail, Places_);
}

// An R12 polyline's groups: the POLYLINE's own, then each vertex's, whether
// a VERTEX is an entity of its own or was held inside the POLYLINE.
void Geometry::R12Group(int code, std::string_view read, std::string_view written) {
    if (R12_.Ended) return;
    if (code == dxf::StartCode) {
        const std::string_view type = TrimBlanks(written);
        if (type == dxf::Vertex) {
            StartR12Vertex();
        } else if (type == dxf::SequenceEnd) {
            FinishR12Vertex();
            R12_.Ended = true;
        }
        return;
    }
    double number = 0;
    if (R12_.InHead) {
        switch (code) {
        case dxf::FlagsCode: {
            int flags = 0;
            if (!ReadFlags(written, flags)) break;
            R12_.Mesh = (flags & dxf::MeshBits) != 0;
            R12_.Spatial = (flags & SpatialBit) != 0;
            if (R12_.Drawn) Shapes_.back().Closed = (flags & dxf::ClosedBit) != 0;
            break;
        }
        case dxf::FirstZ: // the POLYLINE's own point: (0, 0, elevation)
            if (Number(written, number)) R12_.Elevation = number;
            break;
        case dxf::ExtrusionX:
        case dxf::ExtrusionY:
        case dxf::ExtrusionZ:
            if (Number(written, number)) Normal_[(code - dxf::ExtrusionX) / 10] = number;
            break;
        default:
            if (RealCode(code)) Number(written, number);
            break;
        }
        return;
    }
    if (!R12_.VertexOpen) return;
    switch (code) {
    case dxf::FirstX:
    case dxf::FirstY:
        SetCoordinate(Vertices_.size() - 1, code == dxf::FirstY, read, written, Moves_[0]);
        break;
    case dxf::BulgeCode:
        if (Number(written, number)) Vertices_.back().Bulge = number;
        break;
    case dxf::FlagsCode:
        ReadFlags(written, R12_.VertexFlags);
        break;
    default:
        if (RealCode(code)) Number(written, number);
        break;
    }
}

void Geometry::StartR12Vertex() {
    FinishR12Vertex();
    if (R12_.InHead) {
        R12_.InHead = false;
        R12_.OwnPlane = PlaneOf(Normal_);
    }
    R12_.VertexFlags = 0;
    Moves_[0] = Move();
    // A mesh's vertices are not drawn; they take no room.
    if (!R12_.Drawn || R12_.Mesh) return;
    R12_.VertexOpen = Reserve(1);
    ShapeCut_ = ShapeCut_ || !R12_.VertexOpen;
    if (R12_.VertexOpen) Vertices_.emplace_back();
}

void Geometry::FinishR12Vertex() {
    if (!R12_.VertexOpen) return;
    R12_.VertexOpen = false;
    Vertex& v = Vertices_.back();
    // A spline-fit polyline's frame points are not on its curve; the
    // vertices fitted between them are.
    if (v.Unreadable || (R12_.VertexFlags & FrameBit) != 0) {
        Vertices_.pop_back();
        return;
    }
    FinishVertex(Vertices_.size() - 1, Moves_[0]);
    // A 2D polyline's vertices lie in its own plane; a 3D one's are the world's.
    const Plane& plane = R12_.OwnPlane;
    if (!R12_.Spatial && !plane.Level) {
        const double x = v.X, y = v.Y, z = R12_.Elevation;
        v.X = x * plane.Ax[0] + y * plane.Ay[0] + z * plane.N[0];
        v.Y = x * plane.Ax[1] + y * plane.Ay[1] + z * plane.N[1];
        if (plane.Mirrored) v.Bulge = -v.Bulge;
    }
    Shape& shape = Shapes_.back();
    shape.Count = Vertices_.size() - shape.First;
}

void Geometry::CloseSequence() {
    FinishR12Vertex();
    R12_.Open = false;
    if (!R12_.Drawn) return;
    Shape& shape = Shapes_.back();
    shape.Count = Vertices_.size() - shape.First;
    if (R12_.Mesh) {
        Vertices_.resize(shape.First);
        Shapes_.pop_back();
        CountOther(MeshName);
        return;
    }
    if (NotFinite_) {
        LeaveOutNotFinite();
        return;
    }
    if (shape.Count == 0) {
        if (!InBlock_) ++(ShapeCut_ ? Tally_.LeftOut : Tally_.Empty);
        Shapes_.pop_back();
        return;
    }
    if (ShapeCut_) shape.Closed = false;
    Commit();
}

// A vertex left out of the copy is not drawn; a LINE left out is told
// removed.
void Geometry::PointDropped() {
    Joints_.PointDropped();
    if (Kind_ == Kind::Polyline && VertexOpen_) {
        Vertices_.pop_back();
        VertexOpen_ = false;
    } else if ((Kind_ == Kind::R12 || Kind_ == Kind::Vertex) && R12_.VertexOpen) {
        Vertices_.pop_back();
        R12_.VertexOpen = false;
    }
}

void Geometry::EndEntity(bool removed) {
    Joints_.EndEntity(removed);
    switch (Kind_) {
    case Kind::Polyline:
    case Kind::Line:
        FinishShape(removed);
        break;
    case Kind::R12:
    case Kind::Vertex:
        FinishR12Vertex();
        if (R12_.Drawn && removed) Shapes_.back().Removed = true;
        if (R12_.Ended) CloseSequence();
        break;
    case Kind::Curve:
        FinishCurve(Type_);
        break;
    case Kind::Spline:
        FinishSpline();
        break;
    case Kind::Insert:
        FinishInsert();
        break;
    case Kind::Block:
        FinishBlock();
        break;
    default:
        break;
    }
    Kind_ = Kind::None;
}

void Geometry::FinishShape(bool removed) {
    Shape& shape = Shapes_.back();
    if (shape.Kind == ShapeKind::Line) {
        FinishVertex(shape.First, Moves_[0]);
        FinishVertex(shape.First + 1, Moves_[1]);
    } else if (VertexOpen_) {
        FinishVertex(Vertices_.size() - 1, Moves_[0]);
    }
    if (NotFinite_) {
        LeaveOutNotFinite();
        return;
    }
    const bool unreadable = Unreadable_;
    const bool isLine = shape.Kind == ShapeKind::Line;
    // A line without both ends has nothing to draw; a polyline still has
    // the vertices that are numbers.
    if (unreadable && isLine) Vertices_.resize(shape.First);
    if (unreadable && !isLine)
        Vertices_.erase(std::remove_if(Vertices_.begin() + static_cast<std::ptrdiff_t>(shape.First),
                                       Vertices_.end(),
                                       [](const Vertex& v) { return v.Unreadable; }),
                        Vertices_.end());
    shape.Count = Vertices_.size() - shape.First;
    if (shape.Count == 0) {
        // A polyline the limit left without any vertex was never drawn.
        if (!isLine && !InBlock_) ++(ShapeCut_ ? Tally_.LeftOut : Tally_.Empty);
        Shapes_.pop_back();
        return;
    }
    // A polyline the limit cut short is drawn as far as it goes.
    if (ShapeCut_) shape.Closed = false;
    shape.Removed = removed;
    if (!isLine) TurnToWorld(shape);
    Commit();
}

// A finished shape, the last of Shapes_, is drawn, or, inside a block
// definition, kept for the INSERTs that place it. Numbers worked out from
// finite ones may still overflow, in an arc or in another plane.
void Geometry::Commit() {
    if (!Drawable(*this, Shapes_.back())) {
        LeaveOutNotFinite();
        return;
    }
    Shape& shape = Shapes_.back();
    const bool outline = shape.Kind != ShapeKind::Curve;
    if (outline)
        for (std::size_t i = shape.First; i < shape.First + shape.Count; ++i)
            Vertices_[i].Moved = Vertices_[i].Moved && !shape.Removed;
    if (InBlock_) {
        if (BlockKept_) Blocks_.back().Shapes.push_back(shape);
        Shapes_.pop_back();
        return;
    }
    ++(shape.Removed ? Tally_.Removed : Tally_.Kept);
    if (outline)
        for (std::size_t i = shape.First; i < shape.First + shape.Count; ++i)
            Tally_.Moved += Vertices_[i].Moved;
}

Geometry::Plane Geometry::PlaneOf(const double normal[3]) {
    Plane plane;
    const double length = std::hypot(normal[0], normal[1], normal[2]);
    if (length == 0 || !std::isfinite(length)) return plane;
    const double n[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
    if (n[0] == 0 && n[1] == 0 && n[2] == 1) return plane;
    constexpr double Near = 1.0 / 64;
    // X axis: the world Y (or Z) axis crossed with the normal.
    double* ax = plane.Ax;
    if (std::abs(n[0]) < Near && std::abs(n[1]) < Near) {
        ax[0] = n[2], ax[1] = 0, ax[2] = -n[0]; // (0, 1, 0) x n
    } else {
        ax[0] = -n[1], ax[1] = n[0], ax[2] = 0; // (0, 0, 1) x n
    }
    const double axLength = std::hypot(ax[0], ax[1], ax[2]);
    for (int i = 0; i < 3; ++i)
        ax[i] /= axLength;
    double* ay = plane.Ay;
    ay[0] = n[1] * ax[2] - n[2] * ax[1];
    ay[1] = n[2] * ax[0] - n[0] * ax[2];
    ay[2] = n[0] * ax[1] - n[1] * ax[0];
    std::copy(n, n + 3, plane.N);
    plane.Level = false;
    plane.Mirrored = ax[0] * ay[1] - ax[1] * ay[0] < 0;
    return plane;
}

// An LWPOLYLINE's vertices lie in its own plane, whose normal is its
// extrusion (210, 220, 230); the axes of that plane follow DXF's arbitrary
// axis rule. Seen from above, a plane whose normal points down is mirrored,
// and its arcs turn the other way.
void Geometry::TurnToWorld(const Shape& shape) {
    const Plane plane = PlaneOf(Normal_);
    if (plane.Level) return;
    for (std::size_t i = shape.First; i < shape.First + shape.Count; ++i) {
        Vertex& v = Vertices_[i];
        const double x = v.X, y = v.Y;
        v.X = x * plane.Ax[0] + y * plane.Ay[0] + Elevation_ * plane.N[0];
        v.Y = x * plane.Ax[1] + y * plane.Ay[1] + Elevation_ * plane.N[1];
        if (plane.Mirrored) v.Bulge = -v.Bulge;
    }
}

// The groups of an entity read by its values alone: an arc, circle,
// ellipse, spline, INSERT or BLOCK.
void Geometry::ValueGroup(int code, std::string_view written) {
    if (code == dxf::NameCode && (Kind_ == Kind::Insert || Kind_ == Kind::Block)) {
        Name_ = TrimBlanks(written).substr(0, LongestBlockName);
        return;
    }
    if (code >= dxf::ExtrusionX && code <= dxf::ExtrusionZ && code % 10 == 0) {
        double number = 0;
        if (Number(written, number)) Normal_[(code - dxf::ExtrusionX) / 10] = number;
        return;
    }
    if (code < 0 || code >= ValueCodes) return;
    double number = 0;
    const NumberRead read = ReadNumber(written, number);
    if (read != NumberRead::Number) {
        // Codes 10 to 59 are coordinates, sizes and angles: the entity
        // cannot be drawn without them.
        if (code >= 10 && code < 60) {
            NotFinite_ = NotFinite_ || read == NumberRead::NotFinite;
            Tally_.NotNumbers += read == NumberRead::NoNumber;
            Unreadable_ = Unreadable_ || read == NumberRead::NoNumber;
        }
        return;
    }
    if (Kind_ == Kind::Spline) {
        // Its points and knots come as many groups of one code.
        auto add = [this](auto& list, auto value) {
            if (list.size() < Limit_)
                list.push_back(value);
            else
                SplineTooLarge_ = true;
        };
        switch (code) {
        case SplineKnotCode:
            add(Knots_, number);
            return;
        case SplineWeightCode:
            add(Weights_, number);
            return;
        case dxf::FirstX:
            add(Controls_, std::pair(number, 0.0));
            return;
        case dxf::FirstY:
            if (!Controls_.empty()) Controls_.back().second = number;
            return;
        case dxf::SecondX:
            add(Fits_, std::pair(number, 0.0));
            return;
        case dxf::SecondY:
            if (!Fits_.empty()) Fits_.back().second = number;
            return;
        default:
            break;
        }
    }
    Values_[code] = number;
    Has_[code] = true;
}

void Geometry::FinishCurve(std::string_view type) {
    if (Unreadable_ || CountNotFinite()) return;
    EllipticArc arc;
    bool closed = false;
    if (type == EllipseType) {
        // Centre and major axis are the world's; the normal only says which
        // way the minor axis lies: ratio (N x major).
        double n[3] = {Normal_[0], Normal_[1], Normal_[2]};
        const double length = std::hypot(n[0], n[1], n[2]);
        if (length == 0 || !std::isfinite(length))
            n[0] = 0, n[1] = 0, n[2] = 1;
        else
            for (double& c : n)
                c /= length;
        const double mx = Values_[11], my = Values_[21], mz = Values_[31];
        const double ratio = Values_[40];
        arc.CenterX = Values_[10];
        arc.CenterY = Values_[20];
        arc.Ux = mx;
        arc.Uy = my;
        arc.Vx = ratio * (n[1] * mz - n[2] * my);
        arc.Vy = ratio * (n[2] * mx - n[0] * mz);
        const double start = Has_[41] ? Values_[41] : 0;
        const double end = Has_[42] ? Values_[42] : 2 * Pi;
        double sweep = std::fmod(end - start, 2 * Pi);
        if (sweep <= 0) sweep += 2 * Pi;
        closed = std::abs(sweep - 2 * Pi) < 1e-9;
        arc.Start = start;
        arc.Sweep = closed ? 2 * Pi : sweep;
    } else {
        // A circle's centre and angles are in its own plane.
        const Plane plane = PlaneOf(Normal_);
        const double r = Values_[40];
        const double x = Values_[10], y = Values_[20], z = Values_[30];
        arc.CenterX = x * plane.Ax[0] + y * plane.Ay[0] + z * plane.N[0];
        arc.CenterY = x * plane.Ax[1] + y * plane.Ay[1] + z * plane.N[1];
        arc.Ux = r * plane.Ax[0];
        arc.Uy = r * plane.Ax[1];
        arc.Vx = r * plane.Ay[0];
        arc.Vy = r * plane.Ay[1];
        if (type == CircleType) {
            arc.Sweep = 2 * Pi;
            closed = true;
        } else {
            // Counter-clockwise from start to end; equal angles make a whole turn.
            double degrees = std::fmod(Values_[51] - Values_[50], 360.0);
            if (degrees <= 0) degrees += 360;
            arc.Start = Values_[50] * Pi / 180;
            arc.Sweep = degrees * Pi / 180;
        }
    }
    if (!Reserve(CurveVertices)) {
        if (!InBlock_) ++Tally_.LeftOut;
        return;
    }
    StartShape(ShapeKind::Curve);
    Curves_.push_back(arc);
    Shapes_.back().Count = 1;
    Shapes_.back().Closed = closed;
    Commit();
}

namespace {

// The knot spans a B-spline of `controls` points and `degree` is drawn
// over, [knots[degree], knots[controls]], counted when they are not empty;
// -1 when its knots do not make one.
long SplineSpans(const std::vector<double>& knots, std::size_t controls, int degree) {
    if (degree < 1 || degree > MaxSplineDegree || controls <= static_cast<std::size_t>(degree) ||
        knots.size() != controls + static_cast<std::size_t>(degree) + 1)
        return -1;
    for (std::size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return -1;
    long spans = 0;
    for (std::size_t k = static_cast<std::size_t>(degree); k < controls; ++k)
        spans += knots[k] < knots[k + 1];
    return spans;
}

// The point at `u` of the span [knots[k], knots[k + 1]], by de Boor's
// algorithm on the weighted points.
void SplinePoint(const std::vector<double>& knots,
                 const std::vector<std::pair<double, double>>& controls,
                 const std::vector<double>& weights, int degree, std::size_t k, double u, double& x,
                 double& y) {
    double dx[MaxSplineDegree + 1], dy[MaxSplineDegree + 1], dw[MaxSplineDegree + 1];
    const auto p = static_cast<std::size_t>(degree);
    for (std::size_t j = 0; j <= p; ++j) {
        const std::size_t i = j + k - p;
        const double w = weights.empty() ? 1 : weights[i];
        dx[j] = controls[i].first * w;
        dy[j] = controls[i].second * w;
        dw[j] = w;
    }
    for (std::size_t r = 1; r <= p; ++r) {
        for (std::size_t j = p; j >= r; --j) {
            const std::size_t i = j + k - p;
            const double span = knots[i + p - r + 1] - knots[i];
            const double a = span > 0 ? (u - knots[i]) / span : 0;
            dx[j] = (1 - a) * dx[j - 1] + a * dx[j];
            dy[j] = (1 - a) * dy[j - 1] + a * dy[j];
            dw[j] = (1 - a) * dw[j - 1] + a * dw[j];
        }
    }
    x = dx[p] / dw[p];
    y = dy[p] / dw[p];
}

} // namespace

// A spline is drawn as its curve, from its control points, knots and
// weights; without knots that make one, by the straight lines through its
// control points, or else through its fit points.
void Geometry::FinishSpline() {
    if (Unreadable_ || CountNotFinite()) return;
    if (SplineTooLarge_) {
        Tally_.VertexLimitReached = true;
        Tally_.Complete = false;
        if (!InBlock_) ++Tally_.LeftOut;
        return;
    }
    const int degree = Has_[71] ? static_cast<int>(std::clamp(Values_[71], -1.0, 1e6)) : 3;
    int flags = 0;
    if (Has_[dxf::FlagsCode]) flags = static_cast<int>(std::clamp(Values_[70], 0.0, 1e6));
    const long spans = SplineSpans(Knots_, Controls_.size(), degree);
    bool usableWeights = Weights_.size() == Controls_.size();
    for (double w : Weights_)
        usableWeights = usableWeights && w > 0 && std::isfinite(w);
    if (!usableWeights) Weights_.clear();
    const int segments = degree == 1 ? 1 : SplineSegmentsPerSpan;
    const std::vector<std::pair<double, double>>& points =
        Controls_.size() >= 2 || Fits_.size() < 2 ? Controls_ : Fits_;
    const std::size_t count =
        spans > 0 ? static_cast<std::size_t>(spans * segments) + 1 : points.size();
    if (count < 2) {
        if (!InBlock_) ++Tally_.Empty;
        return;
    }
    if (!Reserve(count)) {
        if (!InBlock_) ++Tally_.LeftOut;
        return;
    }
    StartShape(ShapeKind::Spline);
    if (spans > 0) {
        ++Tally_.Splines;
        double x = 0, y = 0;
        std::size_t last = 0;
        for (std::size_t k = static_cast<std::size_t>(degree); k < Controls_.size(); ++k) {
            if (!(Knots_[k] < Knots_[k + 1])) continue;
            for (int s = 0; s < segments; ++s) {
                const double u = Knots_[k] + (Knots_[k + 1] - Knots_[k]) * s / segments;
                SplinePoint(Knots_, Controls_, Weights_, degree, k, u, x, y);
                Vertices_.push_back(Vertex{x, y});
            }
            last = k;
        }
        SplinePoint(Knots_, Controls_, Weights_, degree, last, Knots_[last + 1], x, y);
        Vertices_.push_back(Vertex{x, y});
    } else {
        ++Tally_.SplinePolygons;
        for (const auto& [x, y] : points)
            Vertices_.push_back(Vertex{x, y});
        Shapes_.back().Closed = (flags & dxf::ClosedBit) != 0;
    }
    // Weights far apart may overflow: Commit leaves out such a curve.
    Shapes_.back().Count = Vertices_.size() - Shapes_.back().First;
    Commit();
}

void Geometry::Trace(const Shape& shape, Tracer& tracer) const {
    if (shape.Count == 0) return;
    const Placement& place = Placements_[shape.Place];
    const bool placed = shape.Place != 0;
    double x = 0, y = 0;
    if (shape.Kind == ShapeKind::Curve) {
        const EllipticArc arc = placed ? Curves_[shape.First].Placed(place) : Curves_[shape.First];
        arc.At(arc.Start, x, y);
        tracer.MoveTo(x, y);
        double endX = x, endY = y; // a whole turn ends where it starts
        if (!shape.Closed) arc.At(arc.Start + arc.Sweep, endX, endY);
        tracer.ArcTo(arc, endX, endY);
        if (shape.Closed) tracer.Close();
        return;
    }
    const Vertex* v = Vertices_.data() + shape.First;
    auto point = [&](const Vertex& p, double& px, double& py) {
        if (placed)
            place.Apply(p.X, p.Y, px, py);
        else
            px = p.X, py = p.Y;
    };
    auto segment = [&](const Vertex& from, const Vertex& to) {
        double toX = 0, toY = 0;
        point(to, toX, toY);
        Arc arc;
        if (!ArcOf(from, to, arc)) {
            tracer.LineTo(toX, toY);
            return;
        }
        EllipticArc curve{arc.CenterX, arc.CenterY, arc.Radius, 0,
                          0,           arc.Radius,  arc.Start,  arc.Sweep};
        tracer.ArcTo(placed ? curve.Placed(place) : curve, toX, toY);
    };
    point(v[0], x, y);
    tracer.MoveTo(x, y);
    for (std::size_t i = 1; i < shape.Count; ++i)
        segment(v[i - 1], v[i]);
    if (shape.Closed && shape.Count > 1) {
        if (v[shape.Count - 1].Bulge != 0) segment(v[shape.Count - 1], v[0]);
        tracer.Close();
    }
}

Extent Geometry::Bounds() const {
    class Bounding final : public Tracer {
      public:
        Extent Extent_;
        void MoveTo(double x, double y) override { Extent_.Add(x, y); }
        void LineTo(double x, double y) override { Extent_.Add(x, y); }
        void ArcTo(const EllipticArc& arc, double x, double y) override {
            Extent_.Add(arc);
            Extent_.Add(x, y);
        }
        void Close() override {}
    } bounding;
    for (const Shape& shape : Shapes_)
        Trace(shape, bounding);
    return bounding.Extent_;
}

void Geometry::CountOther(std::string_view type) {
    if (InBlock_) {
        ++Tally_.BlockNotDrawn;
        return;
    }
    ++Tally_.NotDrawn;
    type = type.substr(0, LongestKindName);
    for (std::size_t i = 0; i < Others_.size() && i < NamedKinds; ++i) {
        if (Others_[i].first == type) {
            ++Others_[i].second;
            return;
        }
    }
    if (Others_.size() < NamedKinds) {
        Others_.emplace_back(std::string(type), 1);
        return;
    }
    if (Others_.size() == NamedKinds) Others_.emplace_back(std::string(), 0);
    ++Others_.back().second;
}

} // namespace tarvilo::preview
