/*
 * Builds the SVG page: a nested svg element that holds the drawing, and below it a caption that
 * tells what was kept, moved, opened, removed and not drawn. The caption is composed first, in a
 * string of its own, because the page height in the opening tag depends on how many lines it took;
 * that string is appended after the drawing. Page text goes through one Stream to a sink. Of the
 * other two entry points, one gives a sink that gathers a string and the other a sink that writes
 * a file, committed only after rendering succeeds.
 */
#include "preview/Svg.h"

#include "common/Text.h"
#include "engine/FileHandle.h"
#include "preview/SvgDrawing.h"
#include "preview/SvgText.h"
#include "words/Report.h"

#include <algorithm>
#include <cmath>

namespace tarvilo::preview {

namespace {

// The caption's lines, in CSS pixels.
constexpr double LineHeight = 18;
constexpr std::size_t CaptionColumns = 135; // about 13 px sans-serif across the page

// Outlines are stroked and not filled, since a closed path would otherwise be painted solid. The
// non-scaling stroke keeps line widths in pixels however far the nested viewBox scales the
// drawing. The class names must match those on the groups in SvgDrawing.cpp and on the caption's
// swatches.
constexpr std::string_view Style =
    "<style>path{fill:none;stroke-linejoin:round;stroke-linecap:round;"
    "vector-effect:non-scaling-stroke}"
    ".kept{stroke:#1f2328;stroke-width:1px}.removed{stroke:#e5161d;stroke-width:1.5px}"
    ".moved{stroke:#0969da;stroke-width:1px}.opened{stroke:#d4640b;stroke-width:1.5px}"
    "text{font-family:sans-serif;font-size:13px;fill:#1f2328}.title{font-weight:bold}</style>\n";

// The rounding step as text: 3 places give "0." + "00" + "1" = "0.001", and 1 gives "0.1".
// `places` must be at least 1, as the count of zeros is unsigned and 0 would wrap round to a huge
// length.
std::string Step(int places) {
    return "0." + std::string(static_cast<std::size_t>(places - 1), '0') + "1";
}

// With what the options did to keep joints closed and to drop segments that
// rounding made points, when they were asked for.
std::string OpenedLegend(const FixReport& report, const FixOptions& options) {
    std::string text = CountOf(report.JointsOpened, "joint", "joints") + " opened by rounding";
    const std::size_t drawn = report.OpenedAt.size();
    // The positions in OpenedAt are what AppendJointRings draws, so with 5 joints opened and 3
    // positions the text adds that 3 are ringed.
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
    // The names are string literals, so the views in the result stay valid after the return.
    std::vector<std::pair<std::string_view, int>> kinds;
    if (options.FixPolylines) kinds.emplace_back("LWPOLYLINE", options.PolylinePlaces);
    if (options.FixLines) kinds.emplace_back("LINE", options.LinePlaces);
    if (options.FixR12Polylines) kinds.emplace_back("POLYLINE", options.R12Places);
    return kinds;
}

// LWPOLYLINE and LINE are mentioned either way, POLYLINE just when it is rounded. With polylines
// at 3 places and lines off this gives "LWPOLYLINE rounded to 0.001, LINE not rounded".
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
    // Must come before the comparison below: with no kinds all_of is true, and kinds[0] would then
    // be read from an empty vector.
    if (kinds.empty()) return text + "a tenth of the step: nothing was rounded";
    const bool same = std::all_of(kinds.begin(), kinds.end(),
                                  [&](const auto& kind) { return kind.second == kinds[0].second; });
    // A tenth of the step is the step with one more place: for 3 places the step is 0.001 and the
    // limit Step(4) = "0.0001". Where the kinds differ, say 3 and 2 places, the loop below gives
    // each its own: "0.0001 (LWPOLYLINE), 0.001 (LINE)".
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
    // An empty result tells AppendCaption to leave the line out.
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

// The count of other kinds is given even when it is zero, so the sentence has a beginning; each
// later clause brings its own "; " and appears just when its count is not zero.
std::string NotDrawn(const Geometry& geometry) {
    const Geometry::Counts& counts = geometry.Tally();
    std::string text =
        "Not drawn: " + CountOf(counts.NotDrawn, "entity", "entities") + " of other kinds";
    std::string kinds;
    // An empty type name stands for a remainder without names: 3 of TEXT and 4 under the empty
    // name read "3 TEXT, 4 of further kinds".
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

// Stacks lines downward from `top`. Y_ is the baseline of the last line written, moved down before
// each new one. The string is held by reference and must outlive the caption.
class Caption {
  public:
    Caption(std::string& out, double top) : Out_(out), Y_(top) {}

    // SVG text does not wrap by itself, so each wrapped line becomes an element of its own. The
    // text is escaped; `cssClass` goes in as it is and must be a plain class name.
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
        // Takes one line, without wrapping. The swatch is drawn 4 above the baseline, nearer the
        // middle of the letters, and the text starts 32 to the right, clear of a swatch 24 wide.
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

// `out` must be the string `caption` writes to: the swatches append to it directly, between the
// caption's own elements.
void AppendCaption(Caption& caption, std::string& out, const Geometry& geometry,
                   const FixReport& report, std::string_view title) {
    const Geometry::Counts& counts = geometry.Tally();
    const FixOptions& options = geometry.Options();
    caption.Text(title, "title");
    caption.Text(words::SummaryText(report, words::Language::English));
    caption.Text("Units: " + words::UnitsName(report.Units, words::Language::English) + ". " +
                 Rounding(options) + ".");
    // Makes a swatch for a class. The inner lambda outlives this call, so it copies `cssClass` and
    // refers just to `out`.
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
    // A full circle needs two half arcs, as an SVG arc that ends where it starts draws nothing. It
    // starts at the leftmost point: x + 7 with radius 5 puts the centre at x + 12, the middle of
    // the 24 wide line swatches.
    caption.Legend(MovedLegend(counts, options), [&out](double x, double y) {
        out += "<path class=\"moved\" d=\"M" + Exact(x + 7) + ' ' + Exact(y) +
               "a5 5 0 1 0 10 0a5 5 0 1 0-10 0\"/>\n";
    });
    // Larger, like the joint rings in the drawing, but on the same centre: x + 5 with radius 7 is
    // again x + 12.
    caption.Legend(OpenedLegend(report, options), [&out](double x, double y) {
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
    // The height follows the window's proportions at a fixed width: a window 200 by 100 asks for
    // half of DrawingWidth. Where the clamp changes it, "xMidYMid meet" below centres the drawing
    // and leaves bands at its sides or above and below.
    const double drawingHeight = std::round(std::clamp(DrawingWidth * window.Height / window.Width,
                                                       MinDrawingHeight, MaxDrawingHeight));
    std::string body;
    Caption caption(body, Margin + drawingHeight + 6);
    AppendCaption(caption, body, geometry, report, title);
    const double pageHeight = std::ceil(caption.Bottom() + Margin);

    Stream stream(sink);
    // The stream's own buffer, to which the drawing helpers append too, so everything stays in
    // order.
    std::string& out = stream.Text;
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
          Exact(PageWidth) + "\" height=\"" + Exact(pageHeight) + "\" viewBox=\"0 0 " +
          Exact(PageWidth) + ' ' + Exact(pageHeight) + "\">\n<title>";
    AppendEscaped(out, title);
    out += "</title>\n";
    out += Style;
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    // The inner viewBox is in drawing units, which lets shapes be written without converting them
    // to pixels. Its Y is already negated by WindowOf, to agree with the points.
    out += "<svg id=\"drawing\" x=\"" + Exact(Margin) + "\" y=\"" + Exact(Margin) + "\" width=\"" +
           Exact(DrawingWidth) + "\" height=\"" + Exact(drawingHeight) + "\" viewBox=\"" +
           Exact(window.X) + ' ' + Exact(window.Y) + ' ' + Exact(window.Width) + ' ' +
           Exact(window.Height) + "\" preserveAspectRatio=\"xMidYMid meet\">\n";
    const int fine = FinePlaces(window);
    // Later elements are painted over earlier ones: removed shapes cover kept ones, and the rings
    // lie on top of both.
    AppendShapes(stream, geometry, false, fine);
    AppendShapes(stream, geometry, true, fine);
    AppendRings(stream, geometry, RingSizeOf(window, drawingHeight), fine);
    AppendJointRings(stream, report, RingSizeOf(window, drawingHeight), fine);
    out += "</svg>\n";
    out += body;
    out += "</svg>\n";
    // The steps above return nothing, so a refusal by the sink reaches the caller only through
    // this result.
    return stream.Flush();
}

std::string RenderSvg(const Geometry& geometry, const FixReport& report, std::string_view title) {
    std::string svg;
    // This sink accepts every piece, so the result is not looked at.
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
    // A failed write skips Commit, so an incomplete picture never takes the place of the file at
    // `path`.
    if (!written || !file.Commit()) return words::PreviewOutcome::CannotWrite;
    return words::PreviewOutcome::Written;
}

} // namespace tarvilo::preview
