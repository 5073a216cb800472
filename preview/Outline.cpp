// The pieces of an outline: extents, placements, and the arcs of ellipses
// and of bulges.
#include "preview/Outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvilo::preview {

namespace {

constexpr double Pi = std::numbers::pi;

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

} // namespace tarvilo::preview
