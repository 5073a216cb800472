#include "preview/Svg.h"

#include "common/Text.h"
#include "engine/FileHandle.h"
#include "preview/SvgText.h"
#include "words/Report.h"

#include <algorithm>
#include <cmath>

namespace tarvilo::preview {

namespace {

// The page, in CSS pixels: as wide as a browser window shows at once, the
// drawing on top and the caption under it.
constexpr double PageWidth = 1000;
constexpr double Margin = 12;
constexpr double DrawingWidth = PageWidth - 2 * Margin;
constexpr double MinDrawingHeight = 240;
constexpr double MaxDrawingHeight = 1200;
constexpr double LineHeight = 18;
constexpr std::size_t CaptionColumns = 135; // about 13 px sans-serif across the page
constexpr double RingPixels = 3;            // a ring's radius as first shown
// Shapes and rings go into paths of at most this many subpaths each: few
// elements for the browser, no attribute of many megabytes.
constexpr std::size_t SubpathsPerPath = 1000;
// Coordinates of a kind that is not rounded are written to the finest
// places the tool rounds to, or finer in a small drawing: to a hundred
// thousandth of its size.
constexpr int UnroundedPlaces = 3;
constexpr int FinestPlaces = 9;
constexpr double Pi = 3.14159265358979323846;

constexpr std::string_view Style =
    "<style>path{fill:none;stroke-linejoin:round;stroke-linecap:round;"
    "vector-effect:non-scaling-stroke}"
    ".kept{stroke:#1f2328;stroke-width:1px}.removed{stroke:#e5161d;stroke-width:1.5px}"
    ".moved{stroke:#0969da;stroke-width:1px}.opened{stroke:#d4640b;stroke-width:1.5px}"
    "text{font-family:sans-serif;font-size:13px;fill:#1f2328}.title{font-weight:bold}</style>\n";

std::string Step(int places) {
    return "0." + std::string(static_cast<std::size_t>(places - 1), '0') + "1";
}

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

// The drawing's window in its own units, Y negated, with a margin that
// leaves room for the rings; a single point or a straight run still gets
// an area to show it in.
struct Window {
    double X = 0, Y = 0, Width = 1, Height = 1;
};

// A ring's radius in the drawing's units: a few pixels at the scale the
// picture first shows, to two significant digits, and the places that
// writes it.
struct RingSize {
    double Radius = 0;
    int Places = 0;
};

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

// The picture as it is written: its text is handed on in pieces, so that
// no more than a piece of it is ever held.
class Stream {
  public:
    explicit Stream(const SvgSink& sink) : Sink_(sink) {}

    std::string Text; // written, not yet handed on

    void Spill() {
        if (Text.size() >= PieceSize) Flush();
    }
    bool Flush() {
        Ok_ = Ok_ && Sink_(Text);
        Text.clear();
        return Ok_;
    }

  private:
    static constexpr std::size_t PieceSize = 256 * 1024;
    const SvgSink& Sink_;
    bool Ok_ = true;
};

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
void AppendJointRings(Stream& stream, const Geometry& geometry, const RingSize& ring, int fine) {
    std::string& out = stream.Text;
    out += "<g id=\"opened\" class=\"opened\">\n";
    PathWriter paths(stream);
    const double r = 2 * ring.Radius;
    const int places = std::max(fine, ring.Places);
    for (const auto& [x, y] : geometry.OpenedJoints()) {
        AppendRing(paths.Start(), x, y, r, places, ring.Places);
    }
    paths.Close();
    out += "</g>\n";
}

// With what the options did to keep joints closed and to drop segments that
// rounding made points, when they were asked for.
std::string OpenedLegend(const Geometry& geometry, const FixReport& report,
                         const FixOptions& options) {
    std::string text = CountOf(report.JointsOpened, "joint", "joints") + " opened by rounding";
    const std::size_t drawn = geometry.OpenedJoints().size();
    if (drawn != report.JointsOpened)
        text += " (" + std::to_string(drawn) + " ringed: those inside block definitions are not)";
    if (options.KeepJoints)
        text += "; " + CountOf(report.JointsKept, "end", "ends") + " kept as read, joints closed";
    if (options.DropZeroLength)
        text += "; " + words::Say(words::Language::English, words::Msg::ZeroLengthDropped,
                                  {std::to_string(report.ZeroLengthDropped)});
    return text;
}

// The kinds that rounding touches, with their places; R12 polylines only
// when they are rounded at all.
std::vector<std::pair<std::string_view, int>> RoundedKinds(const FixOptions& options) {
    std::vector<std::pair<std::string_view, int>> kinds;
    if (options.FixPolylines) kinds.emplace_back("LWPOLYLINE", options.PolylinePlaces);
    if (options.FixLines) kinds.emplace_back("LINE", options.LinePlaces);
    if (options.FixR12Polylines) kinds.emplace_back("POLYLINE", options.R12Places);
    return kinds;
}

std::string Rounding(const FixOptions& options) {
    auto one = [](std::string_view kind, bool on, int places) {
        return std::string(kind) + (on ? " rounded to " + Step(places) : " not rounded");
    };
    std::string text = one("LWPOLYLINE", options.FixPolylines, options.PolylinePlaces) + ", " +
                       one("LINE", options.FixLines, options.LinePlaces);
    if (options.FixR12Polylines) text += ", " + one("POLYLINE", true, options.R12Places);
    if (options.FixBlocks) text += ", in block definitions too";
    return text;
}

std::string MovedLegend(const Geometry::Counts& counts, const FixOptions& options) {
    std::string text = CountOf(counts.Moved, "vertex", "vertices") + " moved by more than ";
    const auto kinds = RoundedKinds(options);
    if (kinds.empty()) return text + "a tenth of the step: nothing was rounded";
    const bool same = std::all_of(kinds.begin(), kinds.end(),
                                  [&](const auto& kind) { return kind.second == kinds[0].second; });
    if (same) return text + Step(kinds[0].second + 1) + ", a tenth of the step";
    for (std::size_t i = 0; i < kinds.size(); ++i)
        text += (i == 0 ? "" : ", ") + Step(kinds[i].second + 1) + " (" +
                std::string(kinds[i].first) + ")";
    return text;
}

std::string KeptLegend(const Geometry::Counts& counts) {
    std::string text = CountOf(counts.Kept, "shape", "shapes") + " kept";
    if (counts.Inserts != 0)
        text += "; " + CountOf(counts.Inserts, "INSERT", "INSERTs") + " placed " +
                CountOf(counts.Placed, "shape", "shapes") + " of block definitions";
    return text;
}

// How splines are drawn, when there are any.
std::string SplineNote(const Geometry::Counts& counts) {
    if (counts.Splines + counts.SplinePolygons == 0) return {};
    std::string text;
    if (counts.Splines != 0)
        text = CountOf(counts.Splines, "spline", "splines") +
               " drawn as the B-spline curve of their control points, knots and weights";
    if (counts.SplinePolygons != 0)
        text += (text.empty() ? "" : "; ") + CountOf(counts.SplinePolygons, "spline", "splines") +
                " without usable knots drawn by straight lines through their control points"
                " (or fit points)";
    return text + ".";
}

std::string NotDrawn(const Geometry& geometry) {
    const Geometry::Counts& counts = geometry.Tally();
    std::string text =
        "Not drawn: " + CountOf(counts.NotDrawn, "entity", "entities") + " of other kinds";
    std::string kinds;
    for (const auto& [type, count] : geometry.OtherKinds()) {
        if (!kinds.empty()) kinds += ", ";
        kinds += std::to_string(count) + " " + (type.empty() ? "of further kinds" : type);
    }
    if (!kinds.empty()) text += " (" + kinds + ")";
    if (counts.InsertsNotDrawn != 0)
        text += "; " + CountOf(counts.InsertsNotDrawn, "INSERT", "INSERTs") +
                " of blocks: run with --blocks to draw them";
    if (counts.Undefined != 0)
        text += "; " + CountOf(counts.Undefined, "INSERT", "INSERTs") + " of blocks not defined";
    if (counts.TooDeep != 0)
        text += "; " + CountOf(counts.TooDeep, "INSERT", "INSERTs") + " nested more than " +
                std::to_string(MaxInsertDepth) + " deep";
    if (counts.BlockNotDrawn != 0)
        text += "; in block definitions, " + CountOf(counts.BlockNotDrawn, "entity", "entities") +
                " of other kinds";
    if (counts.Empty != 0)
        text += "; " + CountOf(counts.Empty, "polyline or spline", "polylines and splines") +
                " without vertices";
    if (counts.NotNumbers != 0)
        text += "; " + CountOf(counts.NotNumbers, "coordinate", "coordinates") +
                " that are no number, with their vertices";
    if (counts.NotFinite != 0)
        text += "; " + CountOf(counts.NotFinite, "shape", "shapes") +
                " with a number that is not finite or past 1e300";
    return text + ".";
}

class Caption {
  public:
    Caption(std::string& out, double top) : Out_(out), Y_(top) {}

    void Text(std::string_view text, std::string_view cssClass = {}) {
        for (const std::string& line : Wrap(text, CaptionColumns)) {
            Y_ += LineHeight;
            Out_ += "<text x=\"" + Exact(Margin) + "\" y=\"" + Exact(Y_) + "\"";
            if (!cssClass.empty()) Out_ += " class=\"" + std::string(cssClass) + "\"";
            Out_ += '>';
            AppendEscaped(Out_, line);
            Out_ += "</text>\n";
        }
    }
    // A line of the legend: the swatch drawn by `swatch` at its start.
    template <class Swatch> void Legend(std::string_view text, Swatch swatch) {
        Y_ += LineHeight;
        swatch(Margin, Y_ - 4);
        Out_ += "<text x=\"" + Exact(Margin + 32) + "\" y=\"" + Exact(Y_) + "\">";
        AppendEscaped(Out_, text);
        Out_ += "</text>\n";
    }
    double Bottom() const { return Y_; }

  private:
    std::string& Out_;
    double Y_;
};

void AppendCaption(Caption& caption, std::string& out, const Geometry& geometry,
                   const FixReport& report, std::string_view title) {
    const Geometry::Counts& counts = geometry.Tally();
    const FixOptions& options = geometry.Options();
    caption.Text(title, "title");
    caption.Text(words::SummaryText(report, words::Language::English));
    caption.Text("Units: " + words::UnitsName(report.Units, words::Language::English) + ". " +
                 Rounding(options) + ".");
    auto line = [&out](std::string_view cssClass) {
        return [&out, cssClass](double x, double y) {
            out += "<path class=\"" + std::string(cssClass) + "\" d=\"M" + Exact(x) + ' ' +
                   Exact(y) + "h24\"/>\n";
        };
    };
    caption.Legend(KeptLegend(counts), line("kept"));
    caption.Legend(words::Say(words::Language::English, words::Msg::ClosedRemoved,
                              {std::to_string(counts.Removed)}),
                   line("removed"));
    caption.Legend(MovedLegend(counts, options), [&out](double x, double y) {
        out += "<path class=\"moved\" d=\"M" + Exact(x + 7) + ' ' + Exact(y) +
               "a5 5 0 1 0 10 0a5 5 0 1 0-10 0\"/>\n";
    });
    caption.Legend(OpenedLegend(geometry, report, options), [&out](double x, double y) {
        out += "<path class=\"opened\" d=\"M" + Exact(x + 5) + ' ' + Exact(y) +
               "a7 7 0 1 0 14 0a7 7 0 1 0-14 0\"/>\n";
    });
    if (std::string splines = SplineNote(counts); !splines.empty()) caption.Text(splines);
    caption.Text(NotDrawn(geometry));
    if (counts.VertexLimitReached)
        caption.Text("Only the first part is drawn: the picture stops at " +
                     std::to_string(geometry.VertexLimit()) + " vertices, and " +
                     CountOf(counts.LeftOut, "more entity is", "more entities are") + " left out.");
    if (counts.PlacementsLeftOut != 0)
        caption.Text("Only the first part of the blocks is placed: the picture stops at " +
                     std::to_string(geometry.PlacementLimit()) + " copies, and " +
                     CountOf(counts.PlacementsLeftOut, "more copy that INSERTs ask for is",
                             "more copies that INSERTs ask for are") +
                     " left out, with all they would insert in turn.");
}

} // namespace

bool RenderSvg(const Geometry& geometry, const FixReport& report, std::string_view title,
               const SvgSink& sink) {
    const Window window = WindowOf(geometry.Bounds());
    const double drawingHeight = std::round(std::clamp(DrawingWidth * window.Height / window.Width,
                                                       MinDrawingHeight, MaxDrawingHeight));
    std::string body;
    Caption caption(body, Margin + drawingHeight + 6);
    AppendCaption(caption, body, geometry, report, title);
    const double pageHeight = std::ceil(caption.Bottom() + Margin);

    Stream stream(sink);
    std::string& out = stream.Text;
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
          Exact(PageWidth) + "\" height=\"" + Exact(pageHeight) + "\" viewBox=\"0 0 " +
          Exact(PageWidth) + ' ' + Exact(pageHeight) + "\">\n<title>";
    AppendEscaped(out, title);
    out += "</title>\n";
    out += Style;
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out += "<svg id=\"drawing\" x=\"" + Exact(Margin) + "\" y=\"" + Exact(Margin) + "\" width=\"" +
           Exact(DrawingWidth) + "\" height=\"" + Exact(drawingHeight) + "\" viewBox=\"" +
           Exact(window.X) + ' ' + Exact(window.Y) + ' ' + Exact(window.Width) + ' ' +
           Exact(window.Height) + "\" preserveAspectRatio=\"xMidYMid meet\">\n";
    const int fine = FinePlaces(window);
    AppendShapes(stream, geometry, false, fine);
    AppendShapes(stream, geometry, true, fine);
    AppendRings(stream, geometry, RingSizeOf(window, drawingHeight), fine);
    AppendJointRings(stream, geometry, RingSizeOf(window, drawingHeight), fine);
    out += "</svg>\n";
    out += body;
    out += "</svg>\n";
    return stream.Flush();
}

std::string RenderSvg(const Geometry& geometry, const FixReport& report, std::string_view title) {
    std::string svg;
    RenderSvg(geometry, report, title, [&svg](std::string_view piece) {
        svg.append(piece);
        return true;
    });
    return svg;
}

words::PreviewOutcome WriteSvgFile(const std::string& path, const Geometry& geometry,
                                   const FixReport& report, std::string_view title) {
    OutputFile file;
    if (!file.Open(path, FileHandle())) return words::PreviewOutcome::CannotCreate;
    const bool written = RenderSvg(geometry, report, title, [&file](std::string_view piece) {
        return file.File().WriteAll(piece.data(), piece.size());
    });
    if (!written || !file.Commit()) return words::PreviewOutcome::CannotWrite;
    return words::PreviewOutcome::Written;
}

} // namespace tarvilo::preview
