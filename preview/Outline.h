// What a picture is drawn from: the vertices and arcs of its shapes, the
// placements INSERTs give copies of blocks, and the tracing of an outline
// that the SVG, the bounds and the check for numbers not finite all follow.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvilo::preview {

struct Vertex {
    double X = 0;
    double Y = 0;
    double Bulge = 0;        // of the segment to the next vertex; 0 is straight
    bool Moved = false;      // rounding moved it by more than a tenth of the step
    bool Unreadable = false; // a coordinate is no number: left out of the shape
};

enum class ShapeKind : std::uint8_t {
    Polyline,    // LWPOLYLINE
    Line,        // LINE: two vertices
    R12Polyline, // POLYLINE with its VERTEXes
    Spline,      // SPLINE, as the points of its curve (or of its control polygon)
    Curve,       // ARC, CIRCLE or ELLIPSE: one EllipticArc
};

struct Shape {
    std::size_t First = 0; // index of its first vertex; of its arc for a Curve
    std::size_t Count = 0; // its vertices; 1 for a Curve
    ShapeKind Kind = ShapeKind::Polyline;
    bool Closed = false;     // its end joins its start
    bool Removed = false;    // a closed polyline the copy left out
    std::uint32_t Place = 0; // its placement: 0 where drawn, else where an INSERT put it
};

// An affine map of the drawing's plane: x' = A x + C y + E, y' = B x + D y + F.
struct Placement {
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

    void Apply(double x, double y, double& outX, double& outY) const {
        outX = A * x + C * y + E;
        outY = B * x + D * y + F;
    }
    // `this` after `first`.
    Placement After(const Placement& first) const;
};

// P(t) = centre + U cos t + V sin t for t from Start through Start + Sweep:
// an arc of a circle (U and V perpendicular and as long), or of an ellipse,
// or of the ellipse a circle becomes when placed by an uneven scale. The
// sweep is signed; it runs counter-clockwise (Y up) when it and U x V have
// the same sign.
struct EllipticArc {
    double CenterX = 0, CenterY = 0;
    double Ux = 0, Uy = 0, Vx = 0, Vy = 0;
    double Start = 0, Sweep = 0;

    void At(double t, double& x, double& y) const;
    EllipticArc Placed(const Placement& place) const;
};

struct Extent {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool Empty = true;

    void Add(double x, double y);
    // The arc's ends and its extremes along the axes.
    void Add(const EllipticArc& arc);
};

// The circular arc a bulge makes of the segment from `from` to `to`.
struct Arc {
    double CenterX = 0, CenterY = 0, Radius = 0;
    bool Large = false;            // more than half a circle
    bool CounterClockwise = false; // seen with Y up
    double Start = 0;              // the angle of `from` about the centre
    double Sweep = 0;              // signed, counter-clockwise positive
};
// False for a straight segment (no bulge, or no length).
bool ArcOf(const Vertex& from, const Vertex& to, Arc& arc);

// Takes a shape's outline in the drawing's coordinates, placement applied.
class Tracer {
  public:
    virtual ~Tracer() = default;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    // From the current point, the arc's start, to (x, y), its end.
    virtual void ArcTo(const EllipticArc& arc, double x, double y) = 0;
    virtual void Close() = 0;

  protected:
    Tracer() = default;
    Tracer(const Tracer&) = default;
    Tracer& operator=(const Tracer&) = default;
};

} // namespace tarvilo::preview
