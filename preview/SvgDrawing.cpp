#include "preview/SvgDrawing.h"

#include "preview/SvgText.h"

#include <algorithm>
#include <cmath>

namespace tarvilo::preview {

namespace {

constexpr double RingPixels = 3; // a ring's radius as first shown
// Shapes and rings go into paths of at most this many subpaths each: few
// elements for the browser, no attribute of many megabytes.
constexpr std::size_t SubpathsPerPath = 1000;
// Coordinates of a kind that is not rounded are written to the finest
// places the tool rounds to, or finer in a small drawing: to a hundred
// thousandth of its size.
constexpr int UnroundedPlaces = 3;
constexpr int FinestPlaces = 9;
constexpr double Pi = 3.14159265358979323846;

// The places a shape's coordinates are written to: those its kind was
// rounded to; `fine` for what was not rounded, and for a copy an INSERT
// placed, which is turned and scaled off the rounded values.
int PlacesOf(const Shape& shape, const FixOptions& options, int fine) {
    if (shape.Place != 0) return fine;
    switch (shape.Kind) {
    case ShapeKind::Polyline:
        return options.FixPolylines ? options.PolylinePlaces : fine;
    case ShapeKind::Line:
        return options.FixLines ? options.LinePlaces : fine;
    case ShapeKind::R12Polyline:
        return options.FixR12Polylines ? options.R12Places : fine;
    default:
        return fine;
    }
}

// Subpaths, a thousand at most to a path element.
class PathWriter {
  public:
    explicit PathWriter(Stream& stream) : Stream_(stream), Out_(stream.Text) {}
    ~PathWriter() { Close(); }

    // Starts a subpath; the caller appends its commands to what it gives.
    std::string& Start() {
        if (InPath_ == SubpathsPerPath) Close();
        Stream_.Spill();
        if (InPath_ == 0) Out_ += "<path d=\"";
        ++InPath_;
        return Out_;
    }
    void Close() {
        if (InPath_ == 0) return;
        Out_ += "\"/>\n";
        InPath_ = 0;
    }

  private:
    Stream& Stream_;
    std::string& Out_;
    std::size_t InPath_ = 0;
};

void AppendPoint(std::string& out, double x, double y, int places) {
    AppendNumber(out, x, places);
    AppendNumber(out, -y, places);
}

// A shape's outline as path data. An arc goes in pieces of at most half a
// turn, so that each piece is a small SVG arc whose ends tell it apart.
class PathData final : public Tracer {
  public:
    PathData(std::string& out, int places) : Out_(out), Places_(places) {}

    void MoveTo(double x, double y) override {
        Out_ += 'M';
        AppendPoint(Out_, x, y, Places_);
    }
    void LineTo(double x, double y) override {
        Out_ += 'L';
        AppendPoint(Out_, x, y, Places_);
    }
    void ArcTo(const EllipticArc& arc, double x, double y) override {
        // The ellipse's axes, from the conjugate half diameters U and V:
        // the eigenvalues of U U' + V V'. Squares of half diameters past
        // 1e154 overflow: such are worked on scaled down.
        const double largest =
            std::max({std::abs(arc.Ux), std::abs(arc.Uy), std::abs(arc.Vx), std::abs(arc.Vy)});
        const double scale = largest > 1e150 ? largest : 1;
        const double ux = arc.Ux / scale, uy = arc.Uy / scale;
        const double vx = arc.Vx / scale, vy = arc.Vy / scale;
        const double a = ux * ux + vx * vx, b = ux * uy + vx * vy, c = uy * uy + vy * vy;
        const double mean = (a + c) / 2, spread = std::hypot((a - c) / 2, b);
        const bool round = spread <= mean * 1e-12;
        const double rx = scale * std::sqrt(round ? mean : mean + spread);
        const double ry = scale * std::sqrt(round ? mean : std::max(0.0, mean - spread));
        // The major axis's angle, Y up; SVG's Y points down.
        const double degrees = round ? 0 : -0.5 * std::atan2(2 * b, a - c) * 180 / Pi;
        const bool counterClockwise = (arc.Sweep > 0) == (ux * vy - uy * vx > 0);
        const int pieces =
            std::max(1, static_cast<int>(std::ceil(std::abs(arc.Sweep) / Pi - 1e-9)));
        for (int i = 1; i <= pieces; ++i) {
            double px = x, py = y;
            if (i < pieces) arc.At(arc.Start + arc.Sweep * i / pieces, px, py);
            Out_ += 'A';
            AppendNumber(Out_, rx, Places_);
            AppendNumber(Out_, ry, Places_);
            AppendNumber(Out_, degrees, 4);
            // Y is negated in the picture: an arc counter-clockwise in the
            // drawing runs the negative way in SVG's terms.
            Out_ += counterClockwise ? " 0 0" : " 0 1";
            AppendPoint(Out_, px, py, Places_);
        }
    }
    void Close() override { Out_ += 'Z'; }

  private:
    std::string& Out_;
    int Places_;
};

// A ring of radius `r` about (x, y), Y negated: two half arcs.
void AppendRing(std::string& d, double x, double y, double r, int places, int radiusPlaces) {
    d += 'M';
    AppendNumber(d, x - r, places);
    AppendNumber(d, -y, places);
    for (double across : {2 * r, -2 * r}) {
        d += 'a';
        AppendNumber(d, r, radiusPlaces);
        AppendNumber(d, r, radiusPlaces);
        d += " 0 1 0";
        AppendNumber(d, across, radiusPlaces);
        d += " 0";
    }
}

} // namespace

RingSize RingSizeOf(const Window& window, double drawingHeight) {
    const double pixelsPerUnit =
        std::min(DrawingWidth / window.Width, drawingHeight / window.Height);
    const double radius = RingPixels / pixelsPerUnit;
    if (!(radius > 1e-300) || !std::isfinite(radius)) return {};
    const int digit = static_cast<int>(std::floor(std::log10(radius))) - 1;
    const double unit = std::pow(10.0, digit);
    return {std::round(radius / unit) * unit, std::clamp(-digit, 0, 300)};
}

int FinePlaces(const Window& window) {
    const double size = std::max(window.Width, window.Height);
    if (!(size > 1e-300) || !std::isfinite(size)) return UnroundedPlaces;
    const int places = static_cast<int>(std::ceil(-std::log10(size * 1e-5)));
    return std::clamp(places, UnroundedPlaces, FinestPlaces);
}

Window WindowOf(const Extent& extent) {
    Window window;
    if (extent.Empty) return window;
    double width = extent.MaxX - extent.MinX;
    double height = extent.MaxY - extent.MinY;
    double size = std::max(width, height);
    if (!(size > 1e-300) || !std::isfinite(size))
        size = std::max({std::abs(extent.MaxX), std::abs(extent.MaxY), 1.0}) * 1e-3;
    const double pad = size * 0.03;
    window.X = extent.MinX - pad;
    window.Y = -extent.MaxY - pad;
    window.Width = width + 2 * pad;
    window.Height = height + 2 * pad;
    return window;
}

void AppendShapes(Stream& stream, const Geometry& geometry, bool removed, int fine) {
    std::string& out = stream.Text;
    out += removed ? "<g id=\"removed\" class=\"removed\">\n" : "<g id=\"kept\" class=\"kept\">\n";
    PathWriter paths(stream);
    for (const Shape& shape : geometry.Shapes()) {
        if (shape.Removed != removed || shape.Count == 0) continue;
        PathData data(paths.Start(), PlacesOf(shape, geometry.Options(), fine));
        geometry.Trace(shape, data);
    }
    paths.Close();
    out += "</g>\n";
}

void AppendRings(Stream& stream, const Geometry& geometry, const RingSize& ring, int fine) {
    std::string& out = stream.Text;
    out += "<g id=\"moved\" class=\"moved\">\n";
    PathWriter paths(stream);
    const std::vector<Vertex>& vertices = geometry.Vertices();
    const double r = ring.Radius;
    for (const Shape& shape : geometry.Shapes()) {
        if (shape.Removed || shape.Kind == ShapeKind::Curve) continue;
        const int places = std::max(PlacesOf(shape, geometry.Options(), fine), ring.Places);
        const Placement& place = geometry.PlaceOf(shape);
        for (std::size_t i = shape.First; i < shape.First + shape.Count; ++i) {
            if (!vertices[i].Moved) continue;
            double x = vertices[i].X, y = vertices[i].Y;
            if (shape.Place != 0) place.Apply(vertices[i].X, vertices[i].Y, x, y);
            AppendRing(paths.Start(), x, y, r, places, ring.Places);
        }
    }
    paths.Close();
    out += "</g>\n";
}

// A larger ring of its own colour where rounding opened a joint.
void AppendJointRings(Stream& stream, const FixReport& report, const RingSize& ring, int fine) {
    std::string& out = stream.Text;
    out += "<g id=\"opened\" class=\"opened\">\n";
    PathWriter paths(stream);
    const double r = 2 * ring.Radius;
    const int places = std::max(fine, ring.Places);
    for (const auto& [x, y] : report.OpenedAt) {
        AppendRing(paths.Start(), x, y, r, places, ring.Places);
    }
    paths.Close();
    out += "</g>\n";
}

} // namespace tarvilo::preview
