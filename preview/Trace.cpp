// A shape's outline as drawn, its placement applied, and the extent of all
// of them.
#include "preview/Geometry.h"

namespace tarvilo::preview {

// Sends one MoveTo, then the segments, then Close for a closed shape. Place 0 means the
// coordinates are used as stored. An empty shape sends nothing, and returning early also keeps the
// reads of the first curve or vertex below in range.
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
    const preview::Vertex* v = Vertices_.data() + shape.First;
    auto point = [&](const preview::Vertex& p, double& px, double& py) {
        if (placed)
            place.Apply(p.X, p.Y, px, py);
        else
            px = p.X, py = p.Y;
    };
    // The arc is worked out from the stored vertices and placed afterwards as a whole; only the
    // end point is placed on its own.
    auto segment = [&](const preview::Vertex& from, const preview::Vertex& to) {
        double toX = 0, toY = 0;
        point(to, toX, toY);
        Arc arc;
        if (!ArcOf(from, to, arc)) {
            tracer.LineTo(toX, toY);
            return;
        }
        // A circle written as an ellipse with the axes (Radius, 0) and (0, Radius), so that it can
        // be placed just as a stored curve is.
        EllipticArc curve{arc.CenterX, arc.CenterY, arc.Radius, 0,
                          0,           arc.Radius,  arc.Start,  arc.Sweep};
        tracer.ArcTo(placed ? curve.Placed(place) : curve, toX, toY);
    };
    point(v[0], x, y);
    tracer.MoveTo(x, y);
    for (std::size_t i = 1; i < shape.Count; ++i)
        segment(v[i - 1], v[i]);
    if (shape.Closed && shape.Count > 1) {
        // A vertex's bulge belongs to the segment that leaves it, so the last vertex's shapes the
        // closing one. A straight closing edge is left to Close.
        if (v[shape.Count - 1].Bulge != 0) segment(v[shape.Count - 1], v[0]);
        tracer.Close();
    }
}

// Runs the same Trace that drawing uses, so placements and arcs count as they are drawn.
Extent Geometry::Bounds() const {
    class Bounding final : public Tracer {
      public:
        Extent Extent_;
        void MoveTo(double x, double y) override { Extent_.Add(x, y); }
        void LineTo(double x, double y) override { Extent_.Add(x, y); }
        void ArcTo(const EllipticArc& arc, double x, double y) override {
            // An arc can reach beyond its end points: a half circle from (0, 0) to (2, 0) extends
            // 1 to one side.
            Extent_.Add(arc);
            Extent_.Add(x, y);
        }
        // Close only returns to the starting point, which MoveTo has already added.
        void Close() override {}
    } bounding;
    for (const Shape& shape : Shapes_)
        Trace(shape, bounding);
    return bounding.Extent_;
}

} // namespace tarvilo::preview
