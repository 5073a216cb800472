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

bool Readable(const ShapePoint& point) {
    return point.Axis[0].Readable() && point.Axis[1].Readable();
}

// An end with the drawing's own texts.
ShapeEnd TextEnd(const ShapePoint& point, std::size_t vertex) {
    ShapeEnd end;
    for (int axis = 0; axis < 2; ++axis) {
        end.In[axis] = point.Axis[axis].In;
        end.Out[axis] = point.Axis[axis].Out;
    }
    end.Point = &point;
    end.Vertex = vertex;
    return end;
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
            if (Readable(point)) Shape_.Ends[Shape_.EndCount++] = TextEnd(point, i);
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
    const double z = height.OutState == NumberRead::Number ? height.Out : 0;
    const ShapePlane& plane = Shape_.Plane;
    const bool flat = plane.N[0] == 0 && plane.N[1] == 0;
    auto add = [&](const ShapePoint& point, std::size_t vertex) {
        if (!Readable(point)) return;
        ShapeEnd end = TextEnd(point, vertex);
        plane.ToWorld(end.In[0], end.In[1], z, end.In[0], end.In[1]);
        plane.ToWorld(end.Out[0], end.Out[1], z, end.Out[0], end.Out[1]);
        // Turned, its texts are no coordinates of the drawing's.
        if (!flat) end.Point = nullptr;
        end.Mirrored = flat && plane.Mirrored;
        Shape_.Ends[Shape_.EndCount++] = end;
    };
    if (Shape_.Vertices == 0) return;
    add(FirstVertex_, 0);
    if (Shape_.Vertices > 1) add(LastVertex_, Shape_.Vertices - 1);
}

// An arc's ends from its centre, radius and angles (degrees), in its own
// plane; an elliptic arc's from its centre, major axis, ratio and
// parameters, the minor axis the major turned a quarter about the normal.
// A whole circle or ellipse has none.
void ShapeReader::CurveEnds() {
    if (!Readable(Shape_.First)) return;
    const ShapePlane& plane = Shape_.Plane;
    const double cx = Shape_.First.Axis[0].In, cy = Shape_.First.Axis[1].In;
    auto add = [this](double x, double y) {
        ShapeEnd& end = Shape_.Ends[Shape_.EndCount++];
        end = ShapeEnd();
        end.In[0] = end.Out[0] = x;
        end.In[1] = end.Out[1] = y;
    };
    auto value = [this](int code, double& number) {
        const ShapeValue& v = Shape_.Value(code);
        number = v.In;
        return v.InState == NumberRead::Number;
    };
    if (Shape_.Head.Kind == ShapeKind::Arc) {
        double r = 0, from = 0, to = 0;
        if (!value(40, r) || !value(50, from) || !value(51, to)) return;
        const double cz =
            Shape_.First.Axis[2].InState == NumberRead::Number ? Shape_.First.Axis[2].In : 0;
        for (const double degrees : {from, to}) {
            const double a = degrees * Pi / 180;
            double x = 0, y = 0;
            plane.ToWorld(cx + r * std::cos(a), cy + r * std::sin(a), cz, x, y);
            add(x, y);
        }
        return;
    }
    double ratio = 0;
    if (!Readable(Shape_.Second) || !value(40, ratio)) return;
    double start = 0, stop = 2 * Pi;
    value(41, start);
    value(42, stop);
    double sweep = std::fmod(stop - start, 2 * Pi);
    if (sweep <= 0) sweep += 2 * Pi;
    if (std::abs(sweep - 2 * Pi) < 1e-9) return;
    const double mx = Shape_.Second.Axis[0].In, my = Shape_.Second.Axis[1].In;
    const double mz =
        Shape_.Second.Axis[2].InState == NumberRead::Number ? Shape_.Second.Axis[2].In : 0;
    const double* n = plane.N;
    const double vx = ratio * (n[1] * mz - n[2] * my), vy = ratio * (n[2] * mx - n[0] * mz);
    for (const double t : {start, start + sweep})
        add(cx + mx * std::cos(t) + vx * std::sin(t), cy + my * std::cos(t) + vy * std::sin(t));
}

// An open spline ends at its first and last control point, or, without
// control points, at its first and last fit point.
void ShapeReader::SplineEnds() {
    if ((FlagsOf(Shape_.Flags) & 3) != 0) return; // closed or periodic
    auto whole = [](const ShapePoint& p) { return p.Axis[0].Present() && p.Axis[1].Present(); };
    for (const int first : {0, 2}) {
        const ShapePoint& from = SplinePoints_[first];
        if (!whole(from)) continue;
        const ShapePoint& to = whole(SplinePoints_[first + 1]) ? SplinePoints_[first + 1] : from;
        if (Readable(from)) Shape_.Ends[Shape_.EndCount++] = TextEnd(from, 0);
        if (Readable(to)) Shape_.Ends[Shape_.EndCount++] = TextEnd(to, 1);
        return;
    }
}

} // namespace tarvilo
