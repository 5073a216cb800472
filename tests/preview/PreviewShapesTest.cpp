// The picture draws every kind it can: arcs, circles, ellipses, splines, R12
// polylines and the blocks INSERTs place. Each fixture's outline is traced
// back from the geometry and held against points worked out by hand.
#include "SvgReader.h"
#include "TestSupport.h"
#include "preview/Geometry.h"
#include "preview/Svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tarvilo {
namespace {

using test::BareCodes;
using test::ReadSvg;
using test::RunPass;
using test::Section;

constexpr double Root2 = 1.41421356237309504880;
constexpr double Pi = 3.14159265358979323846;

// One step of an outline: M, L, A (its end, and the point half way along
// it) or Z.
struct Step {
    char Op = 'M';
    double X = 0, Y = 0;
    double MidX = 0, MidY = 0;
};

class Recorder final : public preview::Tracer {
  public:
    std::vector<Step> Steps;
    void MoveTo(double x, double y) override { Steps.push_back({'M', x, y}); }
    void LineTo(double x, double y) override { Steps.push_back({'L', x, y}); }
    void ArcTo(const preview::EllipticArc& arc, double x, double y) override {
        Step step{'A', x, y};
        arc.At(arc.Start + arc.Sweep / 2, step.MidX, step.MidY);
        Steps.push_back(step);
    }
    void Close() override { Steps.push_back({'Z'}); }
};

std::string Ops(const std::vector<Step>& steps) {
    std::string ops;
    for (const Step& s : steps)
        ops += s.Op;
    return ops;
}

std::string Describe(const std::vector<Step>& steps) {
    std::ostringstream out;
    for (const Step& s : steps) {
        out << s.Op;
        if (s.Op != 'Z') out << '(' << s.X << ", " << s.Y << ')';
        if (s.Op == 'A') out << " via (" << s.MidX << ", " << s.MidY << ')';
        out << ' ';
    }
    return out.str();
}

struct Drawn {
    test::Pass Pass;
    preview::Geometry::Counts Tally;
    preview::Extent Bounds;
    std::vector<Step> Steps; // every shape's, kept and removed, in the order drawn
    test::SvgFacts Svg;
};

Drawn DrawAll(const std::string& drawing, const FixOptions& options,
              std::size_t limit = preview::DefaultVertexLimit) {
    preview::Geometry geometry(options, limit);
    Drawn drawn;
    drawn.Pass = RunPass(drawing, options, &geometry);
    drawn.Tally = geometry.Tally();
    drawn.Bounds = geometry.Bounds();
    Recorder recorder;
    for (const preview::Shape& shape : geometry.Shapes())
        geometry.Trace(shape, recorder);
    drawn.Steps = recorder.Steps;
    drawn.Svg = ReadSvg(preview::RenderSvg(geometry, drawn.Pass.Report, "plan.dxf"));
    return drawn;
}

std::string Blocks(std::string_view blocks) {
    return "  0\nSECTION\n  2\nBLOCKS\n" + std::string(blocks) + "  0\nENDSEC\n";
}

void ExpectSteps(const std::vector<Step>& actual, const std::vector<Step>& expected) {
    ASSERT_EQ(Ops(actual), Ops(expected)) << Describe(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i) + ": " + Describe(actual));
        EXPECT_NEAR(actual[i].X, expected[i].X, 1e-9);
        EXPECT_NEAR(actual[i].Y, expected[i].Y, 1e-9);
        EXPECT_NEAR(actual[i].MidX, expected[i].MidX, 1e-9);
        EXPECT_NEAR(actual[i].MidY, expected[i].MidY, 1e-9);
    }
}

// A quadratic B-spline on the knots 0 0 0 1 1 1 is the Bézier curve of its
// three points: through (0, 0), (1, 2), (2, 0) it is (2t, 4t(1 - t)).
std::vector<Step> QuadraticSteps() {
    std::vector<Step> steps;
    for (int k = 0; k <= preview::SplineSegmentsPerSpan; ++k) {
        const double t = static_cast<double>(k) / preview::SplineSegmentsPerSpan;
        steps.push_back({k == 0 ? 'M' : 'L', 2 * t, 4 * t * (1 - t)});
    }
    return steps;
}

TEST(PreviewShapesTest, EachKindIsDrawnWhereItLies) {
    const std::string quadratic =
        "  0\nSPLINE\n 70\n     8\n 71\n     2\n 72\n     6\n 73\n     3\n"
        " 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n1.0\n 40\n1.0\n 40\n1.0\n"
        " 10\n0.0\n 20\n0.0\n 30\n0.0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
        " 10\n2.0\n 20\n0.0\n 30\n0.0\n";
    // A line in a block based at (1, 1), and a quarter arc about that base.
    const std::string part = Blocks("  0\nBLOCK\n  8\n0\n  2\nP\n 70\n     0\n 10\n1.0\n 20\n1.0\n"
                                    " 30\n0.0\n  3\nP\n  0\nLINE\n 10\n1.0\n 20\n1.0\n 11\n3.0\n"
                                    " 21\n1.0\n  0\nARC\n 10\n1.0\n 20\n1.0\n 40\n1.0\n 50\n0.0\n"
                                    " 51\n90.0\n  0\nENDBLK\n");
    const std::string twice = "  0\nINSERT\n  2\nP\n 10\n10.0\n 20\n0.0\n 41\n2.0\n"
                              "  0\nINSERT\n  2\nP\n 10\n0.0\n 20\n10.0\n 50\n90.0\n";
    struct Case {
        const char* Name;
        std::string Input;
        FixOptions Options;
        std::vector<Step> Steps;
        preview::Extent Bounds;
        std::uint64_t Kept, Removed, Rings = 0;
        std::string KeptData = {}; // the SVG's, where it matters
    } cases[] = {
        {"an arc, counter-clockwise from 0 to 90 degrees",
         Section("  0\nARC\n 10\n10.0\n 20\n5.0\n 30\n0.0\n 40\n2.0\n 50\n0.0\n 51\n90.0\n"),
         FixOptions{},
         {{'M', 12, 5}, {'A', 10, 7, 10 + Root2, 5 + Root2}},
         {10, 5, 12, 7, false},
         1,
         0,
         0,
         "M12-5A2 2 0 0 0 10-7\n"},
        // Seen from below its plane is mirrored: X turns to -X and the arc
        // runs clockwise.
        {"an arc in a plane seen from below",
         Section("  0\nARC\n 10\n10.0\n 20\n5.0\n 40\n2.0\n 50\n0.0\n 51\n90.0\n"
                 "210\n0.0\n220\n0.0\n230\n-1.0\n"),
         FixOptions{},
         {{'M', -12, 5}, {'A', -10, 7, -10 - Root2, 5 + Root2}},
         {-12, 5, -10, 7, false},
         1,
         0,
         0,
         "M-12-5A2 2 0 0 1-10-7\n"},
        // From 270 to 90 degrees it passes 0: its extent reaches x = 12.
        {"an arc across the zero angle",
         Section("  0\nARC\n 10\n10.0\n 20\n5.0\n 40\n2.0\n 50\n270.0\n 51\n90.0\n"),
         FixOptions{},
         {{'M', 10, 3}, {'A', 10, 7, 12, 5}},
         {10, 3, 12, 7, false},
         1,
         0},
        {"a circle",
         Section("  0\nCIRCLE\n 10\n1.0\n 20\n2.0\n 40\n3.0\n"),
         FixOptions{},
         {{'M', 4, 2}, {'A', 4, 2, -2, 2}, {'Z'}},
         {-2, -1, 4, 5, false},
         1,
         0,
         0,
         "M4-2A3 3 0 0 0-2-2A3 3 0 0 0 4-2Z\n"},
        {"a mirrored circle",
         Section("  0\nCIRCLE\n 10\n1.0\n 20\n2.0\n 40\n3.0\n230\n-1.0\n"),
         FixOptions{},
         {{'M', -4, 2}, {'A', -4, 2, 2, 2}, {'Z'}},
         {-4, -1, 2, 5, false},
         1,
         0},
        // Its major axis points up, 4 long: the minor one, half that, lies
        // to its left, so the half from 0 to pi passes (-2, 0).
        {"half an ellipse standing up",
         Section("  0\nELLIPSE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n0.0\n 21\n4.0\n 31\n0.0\n"
                 " 40\n0.5\n 41\n0.0\n 42\n3.14159265358979\n"),
         FixOptions{},
         {{'M', 0, 4}, {'A', 0, -4, -2, 0}},
         {-2, -4, 0, 4, false},
         1,
         0,
         0,
         "M0-4A4 2-90 0 0 0 4\n"},
        {"a quarter of an ellipse, seen from below",
         Section("  0\nELLIPSE\n 10\n1.0\n 20\n1.0\n 11\n4.0\n 21\n0.0\n 40\n0.5\n 41\n0.0\n"
                 " 42\n1.5707963267948966\n210\n0.0\n220\n0.0\n230\n-1.0\n"),
         FixOptions{},
         {{'M', 5, 1}, {'A', 1, -1, 1 + 2 * Root2, 1 - Root2}},
         {1, -1, 5, 1, false},
         1,
         0},
        {"a quadratic spline",
         Section(quadratic),
         FixOptions{},
         QuadraticSteps(),
         {0, 0, 2, 1, false},
         1,
         0},
        {"a spline without knots, by its control points",
         Section("  0\nSPLINE\n 71\n     3\n 10\n0.0\n 20\n0.0\n 10\n1.0\n 20\n2.0\n"
                 " 10\n3.0\n 20\n2.0\n"),
         FixOptions{},
         {{'M', 0, 0}, {'L', 1, 2}, {'L', 3, 2}},
         {0, 0, 3, 2, false},
         1,
         0},
        {"a spline of fit points alone",
         Section("  0\nSPLINE\n 70\n     1\n 74\n     3\n 11\n0.0\n 21\n0.0\n 11\n1.0\n"
                 " 21\n2.0\n 11\n3.0\n 21\n2.0\n"),
         FixOptions{},
         {{'M', 0, 0}, {'L', 1, 2}, {'L', 3, 2}, {'Z'}},
         {0, 0, 3, 2, false},
         1,
         0},
        // A half circle below its chord, then a straight side; the vertex
        // at 2.0049 is rounded to 2.00, a move past 0.001.
        {"an R12 polyline kept",
         Section("  0\nPOLYLINE\n 66\n     1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n     0\n"
                 "  0\nVERTEX\n 10\n0.0\n 20\n0.0\n 42\n1.0\n  0\nVERTEX\n 10\n2.0049\n 20\n0.0\n"
                 "  0\nVERTEX\n 10\n2.0\n 20\n3.0\n  0\nSEQEND\n"),
         FixOptions{.FixR12Polylines = true},
         {{'M', 0, 0}, {'A', 2, 0, 1, -1}, {'L', 2, 3}},
         {0, -1, 2, 3, false},
         1,
         0,
         1},
        // Not rounded, the same vertex stays as it is and is no ring.
        {"an R12 polyline not rounded",
         Section("  0\nPOLYLINE\n 70\n     0\n  0\nVERTEX\n 10\n0.0\n 20\n0.0\n 42\n1.0\n"
                 "  0\nVERTEX\n 10\n2.0049\n 20\n0.0\n  0\nSEQEND\n"),
         FixOptions{},
         {{'M', 0, 0}, {'A', 2.0049, 0, 1.00245, -1.00245}},
         {0, -1.00245, 2.0049, 0, false},
         1,
         0},
        {"an R12 polyline removed, and a LINE after it",
         Section("  0\nPOLYLINE\n 70\n     1\n  0\nVERTEX\n 10\n0.0\n 20\n0.0\n"
                 "  0\nVERTEX\n 10\n1.0\n 20\n0.0\n  0\nVERTEX\n 10\n1.0\n 20\n1.0\n"
                 "  0\nSEQEND\n  0\nLINE\n 10\n5.0\n 20\n5.0\n 11\n6.0\n 21\n5.0\n"),
         FixOptions{.FixR12Polylines = true},
         {{'M', 0, 0}, {'L', 1, 0}, {'L', 1, 1}, {'Z'}, {'M', 5, 5}, {'L', 6, 5}},
         {0, 0, 6, 5, false},
         1,
         1},
        // Judged whole, the circle goes and the square stays: the square's
        // vertices come inside its POLYLINE, its 2.0049 rounded.
        {"R12 polylines judged whole",
         Section("  0\nPOLYLINE\n 70\n     1\n  0\nVERTEX\n 10\n10.0\n 20\n0.0\n 42\n1.0\n"
                 "  0\nVERTEX\n 10\n12.0\n 20\n0.0\n 42\n1.0\n  0\nSEQEND\n"
                 "  0\nPOLYLINE\n 70\n     1\n  0\nVERTEX\n 10\n0.0\n 20\n0.0\n"
                 "  0\nVERTEX\n 10\n2.0049\n 20\n0.0\n  0\nVERTEX\n 10\n2.0\n 20\n2.0\n"
                 "  0\nSEQEND\n"),
         FixOptions{.CirclesOnly = true, .FixR12Polylines = true},
         {{'M', 10, 0},
          {'A', 12, 0, 11, -1},
          {'A', 10, 0, 11, 1},
          {'Z'},
          {'M', 0, 0},
          {'L', 2, 0},
          {'L', 2, 2},
          {'Z'}},
         {0, -1, 12, 2, false},
         1,
         1,
         1},
        // A mirrored 2D polyline at elevation 0: X turns to -X, and its arc
        // bulges the other way.
        {"an R12 polyline seen from below",
         Section("  0\nPOLYLINE\n 70\n     0\n210\n0.0\n220\n0.0\n230\n-1.0\n"
                 "  0\nVERTEX\n 10\n0.0\n 20\n0.0\n 42\n1.0\n  0\nVERTEX\n 10\n2.0\n 20\n0.0\n"
                 "  0\nSEQEND\n"),
         FixOptions{},
         {{'M', 0, 0}, {'A', -2, 0, -1, -1}},
         {-2, -1, 0, 0, false},
         1,
         0},
        // Placed at (10, 0), twice as wide: the line (10, 0)-(14, 0), the
        // arc a quarter of an ellipse. Turned a quarter at (0, 10): the line
        // up from there, the arc from (0, 11) round to (-1, 10).
        {"a block inserted twice, scaled and turned",
         Section(twice, part),
         FixOptions{.FixBlocks = true},
         {{'M', 10, 0},
          {'L', 14, 0},
          {'M', 12, 0},
          {'A', 10, 1, 10 + Root2, Root2 / 2},
          {'M', 0, 10},
          {'L', 0, 12},
          {'M', 0, 11},
          {'A', -1, 10, -Root2 / 2, 10 + Root2 / 2}},
         {-1, 0, 14, 12, false},
         4,
         0},
        // Each copy inserts the next one unit along: nine copies, to the
        // depth of eight, and then no more.
        {"a block that inserts itself",
         Section("  0\nINSERT\n  2\nS\n 10\n0.0\n 20\n0.0\n",
                 Blocks("  0\nBLOCK\n  2\nS\n 10\n0.0\n 20\n0.0\n  0\nLINE\n 10\n0.0\n 20\n0.0\n"
                        " 11\n1.0\n 21\n0.0\n  0\nINSERT\n  2\nS\n 10\n1.0\n 20\n0.0\n"
                        "  0\nENDBLK\n")),
         FixOptions{.FixBlocks = true},
         {{'M', 0, 0},
          {'L', 1, 0},
          {'M', 1, 0},
          {'L', 2, 0},
          {'M', 2, 0},
          {'L', 3, 0},
          {'M', 3, 0},
          {'L', 4, 0},
          {'M', 4, 0},
          {'L', 5, 0},
          {'M', 5, 0},
          {'L', 6, 0},
          {'M', 6, 0},
          {'L', 7, 0},
          {'M', 7, 0},
          {'L', 8, 0},
          {'M', 8, 0},
          {'L', 9, 0}},
         {0, 0, 9, 0, false},
         9,
         0},
        // A closed polyline of a block is removed in every copy; the
        // vertex rounding moved is ringed in every copy kept.
        {"a block's removed and rounded polylines, in each copy",
         Section("  0\nINSERT\n  2\nQ\n 10\n0.0\n 20\n0.0\n  0\nINSERT\n  2\nQ\n 10\n0.0\n"
                 " 20\n5.0\n",
                 Blocks("  0\nBLOCK\n  2\nQ\n 10\n0.0\n 20\n0.0\n  0\nLWPOLYLINE\n 70\n     1\n"
                        " 10\n0.0\n 20\n0.0\n 10\n1.0\n 20\n0.0\n 10\n1.0\n 20\n1.0\n"
                        "  0\nLWPOLYLINE\n 70\n     0\n 10\n3.0\n 20\n0.0\n 10\n4.0049\n"
                        " 20\n0.0\n  0\nENDBLK\n")),
         FixOptions{.FixBlocks = true},
         {{'M', 0, 0},
          {'L', 1, 0},
          {'L', 1, 1},
          {'Z'},
          {'M', 3, 0},
          {'L', 4, 0},
          {'M', 0, 5},
          {'L', 1, 5},
          {'L', 1, 6},
          {'Z'},
          {'M', 3, 5},
          {'L', 4, 5}},
         {0, 0, 4, 6, false},
         2,
         2,
         2},
        // The copy leaves out the LINE that rounds to a point, drawn
        // removed where it was read, and the polyline's first vertex, which
        // rounds onto the second; that one, moved by 0.0012, is ringed.
        {"a LINE and a vertex rounding made points",
         Section("  0\nLINE\n 10\n1.0001\n 20\n2.0\n 11\n1.0004\n 21\n2.0\n"
                 "  0\nLWPOLYLINE\n 70\n     0\n 10\n5.0\n 20\n0.0\n 10\n5.0012\n 20\n0.0\n"
                 " 10\n7.0\n 20\n0.0\n"),
         FixOptions{.FixLines = true, .DropZeroLength = true},
         {{'M', 1.0001, 2}, {'L', 1.0004, 2}, {'M', 5, 0}, {'L', 7, 0}},
         {1.0001, 0, 7, 2, false},
         1,
         1,
         1},
    };
    for (const Case& c : cases) {
        for (const std::string& input : {c.Input, BareCodes(c.Input)}) {
            SCOPED_TRACE(std::string(c.Name) + (input == c.Input ? "" : ", read as pairs"));
            const Drawn drawn = DrawAll(input, c.Options);
            ASSERT_EQ(drawn.Pass.Outcome, FixOutcome::Completed);
            ASSERT_EQ(drawn.Svg.Error, "");
            ExpectSteps(drawn.Steps, c.Steps);
            EXPECT_NEAR(drawn.Bounds.MinX, c.Bounds.MinX, 1e-9);
            EXPECT_NEAR(drawn.Bounds.MinY, c.Bounds.MinY, 1e-9);
            EXPECT_NEAR(drawn.Bounds.MaxX, c.Bounds.MaxX, 1e-9);
            EXPECT_NEAR(drawn.Bounds.MaxY, c.Bounds.MaxY, 1e-9);
            EXPECT_EQ(drawn.Tally.Kept, c.Kept);
            EXPECT_EQ(drawn.Tally.Removed, c.Removed);
            EXPECT_EQ(drawn.Tally.Moved, c.Rings);
            EXPECT_EQ(drawn.Svg.Kept, c.Kept);
            EXPECT_EQ(drawn.Svg.Removed, c.Removed);
            EXPECT_EQ(drawn.Svg.Rings, c.Rings);
            EXPECT_TRUE(drawn.Tally.Complete);
            if (!c.KeptData.empty()) {
                EXPECT_EQ(drawn.Svg.KeptData, c.KeptData);
            }
        }
    }
}

// A rational quadratic with the middle weight cos 45° is an exact quarter
// circle: every point drawn lies on it, which no unweighted curve does.
TEST(PreviewShapesTest, ARationalSplineKeepsItsWeights) {
    const std::string input =
        Section("  0\nSPLINE\n 70\n    12\n 71\n     2\n 72\n     6\n 73\n     3\n"
                " 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n1.0\n 40\n1.0\n 40\n1.0\n"
                " 41\n1.0\n 41\n0.7071067811865476\n 41\n1.0\n"
                " 10\n1.0\n 20\n0.0\n 10\n1.0\n 20\n1.0\n 10\n0.0\n 20\n1.0\n");
    for (const std::string& drawing : {input, BareCodes(input)}) {
        const Drawn drawn = DrawAll(drawing, FixOptions{});
        ASSERT_EQ(drawn.Steps.size(), preview::SplineSegmentsPerSpan + 1u);
        for (const Step& step : drawn.Steps)
            EXPECT_NEAR(std::hypot(step.X, step.Y), 1.0, 1e-9) << Describe(drawn.Steps);
        EXPECT_NEAR(drawn.Steps[4].X, Root2 / 2, 1e-9); // half way by symmetry
        EXPECT_EQ(drawn.Tally.Splines, 1u);
        EXPECT_NE(drawn.Svg.Caption.find("1 spline drawn as the B-spline curve"), std::string::npos)
            << drawn.Svg.Caption;
    }
}

// The caption names only the kinds still not drawn, and what keeps INSERTs
// from being drawn.
TEST(PreviewShapesTest, TheCaptionTellsWhatIsStillNotDrawn) {
    const std::string kinds = "  0\nARC\n 40\n1.0\n 51\n90.0\n  0\nTEXT\n  1\nA\n"
                              "  0\nHATCH\n  0\nTEXT\n  1\nB\n  0\nPOINT\n 10\n1.0\n";
    const std::string block = Blocks("  0\nBLOCK\n  2\nB\n  0\nTEXT\n  1\nC\n  0\nLINE\n 11\n1.0\n"
                                     "  0\nINSERT\n  2\nMISSING\n  0\nENDBLK\n");
    const std::string inserts =
        kinds + "  0\nINSERT\n  2\nB\n 66\n     1\n  0\nATTRIB\n  1\nX\n  0\nSEQEND\n";
    struct Case {
        const char* Name;
        std::string Input;
        FixOptions Options;
        std::string Told;
        std::uint64_t Kept;
    } cases[] = {
        {"drawn kinds are not listed", Section(kinds), FixOptions{},
         "Not drawn: 4 entities of other kinds (2 TEXT, 1 HATCH, 1 POINT).", 1},
        {"inserts without the blocks", Section(inserts, block), FixOptions{},
         "Not drawn: 5 entities of other kinds (2 TEXT, 1 HATCH, 1 POINT, 1 ATTRIB); 1 INSERT "
         "of blocks: run with --blocks to draw them.",
         1},
        {"inserts with the blocks", Section(inserts, block), FixOptions{.FixBlocks = true},
         "Not drawn: 5 entities of other kinds (2 TEXT, 1 HATCH, 1 POINT, 1 ATTRIB); 1 INSERT "
         "of blocks not defined; in block definitions, 1 entity of other kinds.",
         2},
        {"a block that inserts itself",
         Section("  0\nINSERT\n  2\nS\n",
                 Blocks("  0\nBLOCK\n  2\nS\n  0\nINSERT\n  2\nS\n  0\nCIRCLE\n 40\n1.0\n"
                        "  0\nENDBLK\n")),
         FixOptions{.FixBlocks = true},
         "Not drawn: 0 entities of other kinds; 1 INSERT nested more than 8 deep.", 9},
    };
    for (const Case& c : cases) {
        for (const std::string& input : {c.Input, BareCodes(c.Input)}) {
            SCOPED_TRACE(std::string(c.Name) + (input == c.Input ? "" : ", read as pairs"));
            const Drawn drawn = DrawAll(input, c.Options);
            ASSERT_EQ(drawn.Svg.Error, "");
            std::string caption = drawn.Svg.Caption;
            std::replace(caption.begin(), caption.end(), '\n', ' ');
            EXPECT_NE(caption.find(c.Told), std::string::npos) << caption;
            EXPECT_EQ(drawn.Svg.Kept, c.Kept);
        }
    }
}

// Arcs cost a few vertices, placements and spline points their own: what
// the limit cannot hold is left out, and said to be.
TEST(PreviewShapesTest, TheLimitCountsCurvesSplinePointsAndPlacements) {
    std::string circles;
    for (int i = 0; i < 3; ++i)
        circles += "  0\nCIRCLE\n 10\n" + std::to_string(i) + ".0\n 40\n1.0\n";
    std::string inserts;
    for (int i = 0; i < 6; ++i)
        inserts += "  0\nINSERT\n  2\nL\n 10\n0.0\n 20\n" + std::to_string(i) + ".0\n";
    const std::string line =
        Blocks("  0\nBLOCK\n  2\nL\n  0\nLINE\n 10\n0.0\n 11\n1.0\n  0\nENDBLK\n");
    const std::string spline = "  0\nSPLINE\n 71\n     2\n 40\n0.0\n 40\n0.0\n 40\n0.0\n"
                               " 40\n1.0\n 40\n1.0\n 40\n1.0\n 10\n0.0\n 20\n0.0\n 10\n1.0\n"
                               " 20\n2.0\n 10\n2.0\n 20\n0.0\n";
    struct Case {
        const char* Name;
        std::string Input;
        std::size_t Limit;
        std::uint64_t Kept, LeftOut;
        bool Complete;
    } cases[] = {
        {"three circles in twelve vertices", Section(circles), 12, 3, 0, true},
        {"three circles in eleven vertices", Section(circles), 11, 2, 1, false},
        {"six copies of a line in ten vertices", Section(inserts, line), 10, 5, 1, false},
        {"six copies of a line in twelve vertices", Section(inserts, line), 12, 6, 0, true},
        {"a spline of nine points in eight vertices", Section(spline + circles), 8, 0, 4, false},
        {"a spline of nine points in nine vertices", Section(spline), 9, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Drawn drawn = DrawAll(c.Input, FixOptions{.FixBlocks = true}, c.Limit);
        ASSERT_EQ(drawn.Svg.Error, "");
        EXPECT_EQ(drawn.Tally.Kept, c.Kept);
        EXPECT_EQ(drawn.Svg.Kept, c.Kept);
        EXPECT_EQ(drawn.Tally.LeftOut, c.LeftOut);
        EXPECT_EQ(drawn.Tally.Complete, c.Complete);
        EXPECT_EQ(drawn.Svg.Caption.find("Only the first part is drawn") != std::string::npos,
                  !c.Complete);
    }
}

} // namespace
} // namespace tarvilo
