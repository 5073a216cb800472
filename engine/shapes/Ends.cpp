// Where the shapes end: the one place that works out a curve's ends, and
// turns an entity's own plane onto the drawing's.
#include "engine/DecimalRounding.h"
#include "engine/DxfNames.h"
#include "engine/shapes/ShapeReader.h"

#include <cmath>
#include <numbers>

namespace tarvilo {

namespace {

constexpr double Pi = std::numbers::pi;

// A value's number as read and as written, when both are numbers.
bool Numbers(const ShapeValue& value, double& in, double& out) {
    return value.Present() && InNumber(value, in) == NumberRead::Number &&
           OutNumber(value, out) == NumberRead::Number;
}

// An end with the drawing's own texts, when they read as numbers.
bool TextEnd(const ShapePoint& point, std::size_t vertex, ShapeEnd& end) {
    end = ShapeEnd();
    for (int axis = 0; axis < 2; ++axis)
        if (!Numbers(point.Axis[axis], end.In[axis], end.Out[axis])) return false;
    end.Point = &point;
    end.Vertex = vertex;
    return true;
}

// A value's number as read, or `otherwise`.
double InOr(const ShapeValue& value, double otherwise) {
    double number = 0;
    return value.Present() && InNumber(value, number) == NumberRead::Number ? number : otherwise;
}

int FlagsOf(const ShapeValue& value) {
    int flags = 0;
    return value.Present() && ReadFlags(value.Read, flags) ? flags : 0;
}

} // namespace

void ShapeReader::FindEnds() {
    Shape_.EndCount = 0;
    switch (Shape_.Head.Kind) {
    case ShapeKind::Line:
        for (int i = 0; i < 2; ++i) {
            const ShapePoint& point = i == 0 ? Shape_.First : Shape_.Second;
            if (TextEnd(point, i, Shape_.Ends[Shape_.EndCount])) ++Shape_.EndCount;
        }
        return;
    case ShapeKind::Polyline:
    case ShapeKind::R12Polyline:
        PolylineEnds();
        return;
    case ShapeKind::Arc:
    case ShapeKind::Ellipse:
        CurveEnds();
        return;
    case ShapeKind::Spline:
        SplineEnds();
        return;
    default:
        return;
    }
}

// An open polyline ends at its first and last vertex, in its own plane at
// its height (38, or an R12 polyline's own Z); a mesh has no outline.
void ShapeReader::PolylineEnds() {
    const int flags = FlagsOf(Shape_.Flags);
    const bool r12 = Shape_.Head.Kind == ShapeKind::R12Polyline;
    if ((flags & dxf::ClosedBit) != 0 || (r12 && (flags & dxf::MeshBits) != 0)) return;
    const ShapeValue& height = r12 ? Shape_.First.Axis[2] : Shape_.Elevation;
    double z = 0;
    if (height.Present() && OutNumber(height, z) != NumberRead::Number) z = 0;
    const ShapePlane& plane = Shape_.Plane;
    const bool flat = plane.N[0] == 0 && plane.N[1] == 0;
    auto add = [&](const ShapePoint& point, std::size_t vertex) {
        ShapeEnd& end = Shape_.Ends[Shape_.EndCount];
        if (!TextEnd(point, vertex, end)) return;
        plane.ToWorld(end.In[0], end.In[1], z, end.In[0], end.In[1]);
        plane.ToWorld(end.Out[0], end.Out[1], z, end.Out[0], end.Out[1]);
        // Turned, its texts are no coordinates of the drawing's.
        if (!flat) end.Point = nullptr;
        end.Mirrored = flat && plane.Mirrored;
        ++Shape_.EndCount;
    };
    if (Shape_.Vertices == 0) return;
    add(FirstVertex_, 0);
    if (Shape_.Vertices > 1 && Shape_.LastKeptVertex != nullptr)
        add(*Shape_.LastKeptVertex, Shape_.Vertices - 1);
}

// An arc's ends from its centre, radius and angles (degrees), in its own
// plane; an elliptic arc's from its centre, major axis, ratio and
// parameters, the minor axis the major turned a quarter about the normal.
// A whole circle or ellipse has none.
void ShapeReader::CurveEnds() {
    double cx = 0, cy = 0, unused = 0;
    if (!Numbers(Shape_.First.Axis[0], cx, unused) || !Numbers(Shape_.First.Axis[1], cy, unused))
        return;
    const ShapePlane& plane = Shape_.Plane;
    auto add = [this](double x, double y) {
        ShapeEnd& end = Shape_.Ends[Shape_.EndCount++];
        end = ShapeEnd();
        end.In[0] = end.Out[0] = x;
        end.In[1] = end.Out[1] = y;
    };
    auto value = [this](int code, double& number) {
        const ShapeValue& v = Shape_.Value(code);
        return v.Present() && InNumber(v, number) == NumberRead::Number;
    };
    if (Shape_.Head.Kind == ShapeKind::Arc) {
        double r = 0, from = 0, to = 0;
        if (!value(40, r) || !value(50, from) || !value(51, to)) return;
        const double cz = InOr(Shape_.First.Axis[2], 0);
        for (const double degrees : {from, to}) {
            const double a = degrees * Pi / 180;
            double x = 0, y = 0;
            plane.ToWorld(cx + r * std::cos(a), cy + r * std::sin(a), cz, x, y);
            add(x, y);
        }
        return;
    }
    double ratio = 0, mx = 0, my = 0;
    if (!Numbers(Shape_.Second.Axis[0], mx, unused) ||
        !Numbers(Shape_.Second.Axis[1], my, unused) || !value(40, ratio))
        return;
    double start = 0, stop = 2 * Pi;
    value(41, start);
    value(42, stop);
    double sweep = std::fmod(stop - start, 2 * Pi);
    if (sweep <= 0) sweep += 2 * Pi;
    if (std::abs(sweep - 2 * Pi) < 1e-9) return;
    const double mz = InOr(Shape_.Second.Axis[2], 0);
    const double* n = plane.N;
    const double vx = ratio * (n[1] * mz - n[2] * my), vy = ratio * (n[2] * mx - n[0] * mz);
    for (const double t : {start, start + sweep})
        add(cx + mx * std::cos(t) + vx * std::sin(t), cy + my * std::cos(t) + vy * std::sin(t));
}

// An open spline ends at its first and last control point, or, without
// control points, at its first and last fit point.
void ShapeReader::SplineEnds() {
    if ((FlagsOf(Shape_.Flags) & 3) != 0) return; // closed or periodic
    // Only the points this spline began are its own: the others are an
    // earlier spline's.
    auto whole = [this](int which) {
        const ShapePoint& p = SplinePoints_[which];
        return SplineSeen_[which] && p.Axis[0].Present() && p.Axis[1].Present();
    };
    for (const int first : {0, 2}) {
        if (!whole(first)) continue;
        const ShapePoint& from = SplinePoints_[first];
        const ShapePoint& to = whole(first + 1) ? SplinePoints_[first + 1] : from;
        if (TextEnd(from, 0, Shape_.Ends[Shape_.EndCount])) ++Shape_.EndCount;
        if (TextEnd(to, 1, Shape_.Ends[Shape_.EndCount])) ++Shape_.EndCount;
        return;
    }
}

} // namespace tarvilo
