#include "preview/Geometry.h"

#include "common/Text.h"
#include "engine/DecimalRounding.h"
#include "engine/DxfNames.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvilo::preview {

namespace {

// Types of other entities named one by one; a drawing may make up any
// number of them, so the rest are counted together.
constexpr std::size_t NamedKinds = 12;
constexpr std::size_t LongestKindName = 40;
// Past this a coordinate is left out: the extent of two such would overflow.
constexpr double LargestCoordinate = 1e300;

// A value as a number, read as the drawing wrote it; false for anything
// that is not a finite number within LargestCoordinate.
bool ReadNumber(std::string_view text, double& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    double number = 0;
    auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end ||
        !(std::abs(number) <= LargestCoordinate))
        return false;
    value = number;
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

Extent Bounds(const std::vector<Shape>& shapes, const std::vector<Vertex>& vertices) {
    constexpr double Pi = 3.14159265358979323846;
    Extent extent;
    auto addArc = [&extent](const Vertex& from, const Vertex& to) {
        Arc arc;
        if (!ArcOf(from, to, arc)) return;
        // The arc's extremes along the axes, where it passes them.
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double angle = quarter * Pi / 2;
            double along = arc.Sweep > 0 ? angle - arc.Start : arc.Start - angle;
            along = std::fmod(along + 4 * Pi, 2 * Pi);
            if (along <= std::abs(arc.Sweep))
                extent.Add(arc.CenterX + arc.Radius * std::cos(angle),
                           arc.CenterY + arc.Radius * std::sin(angle));
        }
    };
    for (const Shape& shape : shapes) {
        const Vertex* v = vertices.data() + shape.First;
        for (std::size_t i = 0; i < shape.Count; ++i) {
            extent.Add(v[i].X, v[i].Y);
            if (i + 1 < shape.Count) addArc(v[i], v[i + 1]);
        }
        if (shape.Closed && shape.Count > 1) addArc(v[shape.Count - 1], v[0]);
    }
    return extent;
}

Geometry::Geometry(const FixOptions& options, std::size_t vertexLimit)
    : Options_(options), Limit_(vertexLimit) {}

bool Geometry::Reserve(std::size_t vertices) {
    if (Tally_.Complete && Vertices_.size() + vertices <= Limit_) return true;
    Tally_.Complete = false;
    return false;
}

void Geometry::BeginEntity(std::string_view type) {
    Moves_[0] = Moves_[1] = Move();
    VertexOpen_ = false;
    ShapeCut_ = false;
    Unreadable_ = false;
    Normal_[0] = Normal_[1] = 0;
    Normal_[2] = 1;
    Elevation_ = 0;
    if (type == dxf::Polyline) {
        Kind_ = Reserve(0) ? Kind::Polyline : Kind::Skipped;
        Places_ = Options_.FixPolylines ? Options_.PolylinePlaces : 0;
    } else if (type == dxf::Line) {
        Kind_ = Reserve(2) ? Kind::Line : Kind::Skipped;
        Places_ = Options_.FixLines ? Options_.LinePlaces : 0;
    } else {
        Kind_ = Kind::None;
        CountOther(type);
        return;
    }
    if (Kind_ == Kind::Skipped) {
        ++Tally_.LeftOut;
        return;
    }
    Shape shape;
    shape.First = Vertices_.size();
    shape.IsLine = Kind_ == Kind::Line;
    Shapes_.push_back(shape);
    // A line's ends default to the origin, as DXF has them.
    if (Kind_ == Kind::Line) Vertices_.resize(Vertices_.size() + 2);
}

void Geometry::Group(int code, std::string_view read, std::string_view written) {
    if (Kind_ == Kind::Line) {
        const std::size_t first = Shapes_.back().First;
        if (code == dxf::FirstX || code == dxf::FirstY)
            SetCoordinate(first, code == dxf::FirstY, read, written, Moves_[0]);
        else if (code == dxf::SecondX || code == dxf::SecondY)
            SetCoordinate(first + 1, code == dxf::SecondY, read, written, Moves_[1]);
        return;
    }
    if (Kind_ != Kind::Polyline) return;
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
        if (VertexOpen_ && ReadNumber(written, number)) Vertices_.back().Bulge = number;
        break;
    case dxf::FlagsCode: {
        int flags = 0;
        std::string_view text = TrimBlanks(written);
        auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), flags);
        if (error == std::errc() && stop == text.data() + text.size())
            Shapes_.back().Closed = (flags & dxf::ClosedBit) != 0;
        break;
    }
    case dxf::ElevationCode:
        if (ReadNumber(written, number)) Elevation_ = number;
        break;
    case dxf::ExtrusionX:
    case dxf::ExtrusionY:
    case dxf::ExtrusionZ:
        if (ReadNumber(written, number)) Normal_[(code - dxf::ExtrusionX) / 10] = number;
        break;
    default:
        break;
    }
}

void Geometry::SetCoordinate(std::size_t vertex, int axis, std::string_view read,
                             std::string_view written, Move& move) {
    Vertex& v = Vertices_[vertex];
    if (!ReadNumber(written, axis == 0 ? v.X : v.Y)) {
        ++Tally_.NotNumbers;
        v.Unreadable = true;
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

void Geometry::EndEntity(bool removed) {
    if (Kind_ == Kind::Polyline || Kind_ == Kind::Line) FinishShape(removed);
    Kind_ = Kind::None;
}

void Geometry::FinishShape(bool removed) {
    Shape& shape = Shapes_.back();
    if (shape.IsLine) {
        FinishVertex(shape.First, Moves_[0]);
        FinishVertex(shape.First + 1, Moves_[1]);
    } else if (VertexOpen_) {
        FinishVertex(Vertices_.size() - 1, Moves_[0]);
    }
    const bool unreadable = Unreadable_;
    // A line without both ends has nothing to draw; a polyline still has
    // the vertices that are numbers.
    if (unreadable && shape.IsLine) Vertices_.resize(shape.First);
    if (unreadable && !shape.IsLine)
        Vertices_.erase(std::remove_if(Vertices_.begin() + static_cast<std::ptrdiff_t>(shape.First),
                                       Vertices_.end(),
                                       [](const Vertex& v) { return v.Unreadable; }),
                        Vertices_.end());
    shape.Count = Vertices_.size() - shape.First;
    if (shape.Count == 0) {
        // A polyline the limit left without any vertex was never drawn.
        if (!shape.IsLine) ++(ShapeCut_ ? Tally_.LeftOut : Tally_.Empty);
        Shapes_.pop_back();
        return;
    }
    // A polyline the limit cut short is drawn as far as it goes.
    if (ShapeCut_) shape.Closed = false;
    shape.Removed = removed;
    if (!shape.IsLine) TurnToWorld(shape);
    ++(removed ? Tally_.Removed : Tally_.Kept);
    for (std::size_t i = shape.First; i < Vertices_.size(); ++i) {
        Vertices_[i].Moved = Vertices_[i].Moved && !removed;
        Tally_.Moved += Vertices_[i].Moved;
    }
}

// An LWPOLYLINE's vertices lie in its own plane, whose normal is its
// extrusion (210, 220, 230); the axes of that plane follow DXF's arbitrary
// axis rule. Seen from above, a plane whose normal points down is mirrored,
// and its arcs turn the other way.
void Geometry::TurnToWorld(const Shape& shape) {
    const double length = std::hypot(Normal_[0], Normal_[1], Normal_[2]);
    if (length == 0 || !std::isfinite(length)) return;
    const double n[3] = {Normal_[0] / length, Normal_[1] / length, Normal_[2] / length};
    if (n[0] == 0 && n[1] == 0 && n[2] == 1) return;
    constexpr double Near = 1.0 / 64;
    // X axis: the world Y (or Z) axis crossed with the normal.
    double ax[3];
    if (std::abs(n[0]) < Near && std::abs(n[1]) < Near) {
        ax[0] = n[2], ax[1] = 0, ax[2] = -n[0]; // (0, 1, 0) x n
    } else {
        ax[0] = -n[1], ax[1] = n[0], ax[2] = 0; // (0, 0, 1) x n
    }
    const double axLength = std::hypot(ax[0], ax[1], ax[2]);
    for (double& c : ax)
        c /= axLength;
    const double ay[3] = {n[1] * ax[2] - n[2] * ax[1], n[2] * ax[0] - n[0] * ax[2],
                          n[0] * ax[1] - n[1] * ax[0]};
    const bool mirrored = ax[0] * ay[1] - ax[1] * ay[0] < 0;
    for (std::size_t i = shape.First; i < shape.First + shape.Count; ++i) {
        Vertex& v = Vertices_[i];
        const double x = v.X, y = v.Y;
        v.X = x * ax[0] + y * ay[0] + Elevation_ * n[0];
        v.Y = x * ax[1] + y * ay[1] + Elevation_ * n[1];
        if (mirrored) v.Bulge = -v.Bulge;
    }
}

void Geometry::CountOther(std::string_view type) {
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
