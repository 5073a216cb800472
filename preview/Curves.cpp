// Arcs, circles, ellipses and splines: each drawn from its values as the
// reader tells them, in the plane its extrusion gives.
#include "engine/DxfNames.h"
#include "preview/Finite.h"
#include "preview/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvilo::preview {

namespace {

using EntityKind = tarvilo::ShapeKind;
constexpr double Pi = std::numbers::pi;
// De Boor's algorithm works on degree + 1 points at a time, on the stack.
constexpr int MaxSplineDegree = 25;

// An ellipse's centre and major axis are the world's; its plane only says
// which way the minor axis lies: ratio (N x major). True when it is whole.
bool EllipseOf(const EntityShape& entity, EllipticArc& arc) {
    const double* n = entity.Plane.N;
    const double mx = NumberOr(entity, 11, 0), my = NumberOr(entity, 21, 0);
    const double mz = NumberOr(entity, 31, 0);
    const double ratio = NumberOr(entity, 40, 0);
    arc.CenterX = NumberOr(entity, 10, 0);
    arc.CenterY = NumberOr(entity, 20, 0);
    arc.Ux = mx;
    arc.Uy = my;
    arc.Vx = ratio * (n[1] * mz - n[2] * my);
    arc.Vy = ratio * (n[2] * mx - n[0] * mz);
    const double start = NumberOr(entity, 41, 0);
    const double end = NumberOr(entity, 42, 2 * Pi);
    double sweep = std::fmod(end - start, 2 * Pi);
    if (sweep <= 0) sweep += 2 * Pi;
    const bool closed = std::abs(sweep - 2 * Pi) < 1e-9;
    arc.Start = start;
    arc.Sweep = closed ? 2 * Pi : sweep;
    return closed;
}

// A circle's or arc's centre and angles are in its own plane. True for a
// circle: it is whole.
bool CircleOf(const EntityShape& entity, EllipticArc& arc) {
    const ShapePlane& plane = entity.Plane;
    const double r = NumberOr(entity, 40, 0);
    const double x = NumberOr(entity, 10, 0), y = NumberOr(entity, 20, 0);
    const double z = NumberOr(entity, 30, 0);
    arc.CenterX = x * plane.Ax[0] + y * plane.Ay[0] + z * plane.N[0];
    arc.CenterY = x * plane.Ax[1] + y * plane.Ay[1] + z * plane.N[1];
    arc.Ux = r * plane.Ax[0];
    arc.Uy = r * plane.Ax[1];
    arc.Vx = r * plane.Ay[0];
    arc.Vy = r * plane.Ay[1];
    if (entity.Head.Kind == EntityKind::Circle) {
        arc.Sweep = 2 * Pi;
        return true;
    }
    // Counter-clockwise from start to end; equal angles make a whole turn.
    const double from = NumberOr(entity, 50, 0), to = NumberOr(entity, 51, 0);
    double degrees = std::fmod(to - from, 360.0);
    if (degrees <= 0) degrees += 360;
    arc.Start = from * Pi / 180;
    arc.Sweep = degrees * Pi / 180;
    return false;
}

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
                 const std::vector<std::array<double, 2>>& controls,
                 const std::vector<double>& weights, int degree, std::size_t k, double u, double& x,
                 double& y) {
    double dx[MaxSplineDegree + 1], dy[MaxSplineDegree + 1], dw[MaxSplineDegree + 1];
    const auto p = static_cast<std::size_t>(degree);
    for (std::size_t j = 0; j <= p; ++j) {
        const std::size_t i = j + k - p;
        const double w = weights.empty() ? 1 : weights[i];
        dx[j] = controls[i][0] * w;
        dy[j] = controls[i][1] * w;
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

// Whether a list of the spline is longer than the picture holds vertices.
// The reader keeps a longer list than any limit a picture is given.
bool TooLarge(const EntityShape& entity, std::size_t limit) {
    return entity.ListsCut || entity.Knots.size() > limit || entity.Weights.size() > limit ||
           entity.Controls.size() > limit || entity.Fits.size() > limit;
}

} // namespace

void Geometry::FinishCurve(const EntityShape& entity) {
    NeedValues(entity);
    if (Unreadable_ || CountNotFinite()) return;
    EllipticArc arc;
    const bool closed =
        entity.Head.Kind == EntityKind::Ellipse ? EllipseOf(entity, arc) : CircleOf(entity, arc);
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

// A spline is drawn as its curve, from its control points, knots and
// weights; without knots that make one, by the straight lines through its
// control points, or else through its fit points.
void Geometry::FinishSpline(const EntityShape& entity) {
    NeedValues(entity);
    if (Unreadable_ || CountNotFinite()) return;
    if (TooLarge(entity, Limit_)) {
        Tally_.VertexLimitReached = true;
        Tally_.Complete = false;
        if (!InBlock_) ++Tally_.LeftOut;
        return;
    }
    const int degree = HasNumber(entity, 71)
                           ? static_cast<int>(std::clamp(NumberOr(entity, 71, 3), -1.0, 1e6))
                           : 3;
    const std::vector<std::array<double, 2>>& controls = entity.Controls;
    const long spans = SplineSpans(entity.Knots, controls.size(), degree);
    bool weighted = entity.Weights.size() == controls.size();
    for (double w : entity.Weights)
        weighted = weighted && w > 0 && std::isfinite(w);
    const int segments = degree == 1 ? 1 : SplineSegmentsPerSpan;
    const std::vector<std::array<double, 2>>& points =
        controls.size() >= 2 || entity.Fits.size() < 2 ? controls : entity.Fits;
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
        AddSplineCurve(entity, degree, weighted);
    } else {
        ++Tally_.SplinePolygons;
        for (const auto& [x, y] : points)
            Vertices_.push_back(preview::Vertex{x, y});
        int flags = 0;
        if (entity.Flags.Present()) ReadFlags(entity.Flags.Written, flags);
        Shapes_.back().Closed = (flags & dxf::ClosedBit) != 0;
    }
    // Weights far apart may overflow: Commit leaves out such a curve.
    Shapes_.back().Count = Vertices_.size() - Shapes_.back().First;
    Commit();
}

// The points of the curve, a few to each knot span that is not empty.
void Geometry::AddSplineCurve(const EntityShape& entity, int degree, bool weighted) {
    const std::vector<double>& knots = entity.Knots;
    const std::vector<std::array<double, 2>>& controls = entity.Controls;
    static const std::vector<double> unweighted;
    const std::vector<double>& weights = weighted ? entity.Weights : unweighted;
    const int segments = degree == 1 ? 1 : SplineSegmentsPerSpan;
    double x = 0, y = 0;
    std::size_t last = 0;
    for (std::size_t k = static_cast<std::size_t>(degree); k < controls.size(); ++k) {
        if (!(knots[k] < knots[k + 1])) continue;
        for (int s = 0; s < segments; ++s) {
            const double u = knots[k] + (knots[k + 1] - knots[k]) * s / segments;
            SplinePoint(knots, controls, weights, degree, k, u, x, y);
            Vertices_.push_back(preview::Vertex{x, y});
        }
        last = k;
    }
    SplinePoint(knots, controls, weights, degree, last, knots[last + 1], x, y);
    Vertices_.push_back(preview::Vertex{x, y});
}

} // namespace tarvilo::preview
