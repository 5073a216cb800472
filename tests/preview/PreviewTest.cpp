// The picture of a correction: what it draws, counted back out of the SVG
// with an XML parser and held against the pass's own report.
#include "SvgReader.h"
#include "TestSupport.h"
#include "preview/Geometry.h"
#include "preview/Svg.h"
#include "words/Report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace tarvilo {
namespace {

using test::BareCodes;
using test::ReadSvg;
using test::RunPass;
using test::Section;
using test::SvgFacts;

struct Picture {
    test::Pass Pass;
    preview::Geometry::Counts Tally;
    preview::Extent Bounds;
    std::size_t Vertices = 0;
    std::string Svg;
    SvgFacts Read;
};

Picture Draw(const std::string& drawing, const FixOptions& options,
             std::size_t limit = preview::DefaultVertexLimit, std::string_view title = "plan.dxf") {
    preview::Geometry geometry(options, limit);
    Picture picture;
    picture.Pass = RunPass(drawing, options, &geometry);
    picture.Tally = geometry.Tally();
    picture.Bounds = geometry.Bounds();
    picture.Vertices = geometry.Vertices().size();
    picture.Svg = preview::RenderSvg(geometry, picture.Pass.Report, title);
    picture.Read = ReadSvg(picture.Svg);
    return picture;
}

const std::string WorkedExample =
    Section("  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     1\n 10\n1.5\n 20\n2.5\n"
            "  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     0\n 43\n0.0\n 10\n10.1234\n"
            " 20\n20.5678\n 40\n0.1234\n  0\nLINE\n  8\n0\n 10\n5.1234\n 20\n7.98765\n"
            " 30\n0.0\n 11\n10.5\n 21\n0.0\n 31\n0.0\n  0\nCIRCLE\n 10\n1.5\n 40\n2.0\n"
            "  0\nTEXT\n  1\nA\n");

// The kept and removed shapes are the report's, with the shapes of other
// kinds drawn (the worked example's CIRCLE); the rings are the vertices
// that moved by more than a tenth of the step, counted here by hand.
TEST(PreviewTest, TheShapesAndRingsAreTheReportsCounts) {
    struct Case {
        const char* Name;
        std::string Input;
        FixOptions Options;
        std::uint64_t Moved;
        std::uint64_t OtherShapes = 0;
    } cases[] = {
        // The polyline's vertex moves by (0.0034, 0.0022), the line's start
        // by (0.0004, 0.00035): both past 0.001 and 0.0001.
        {"the worked example", WorkedExample, FixOptions{.FixLines = true}, 2, 1},
        {"nothing rounded, closed ones kept", WorkedExample,
         FixOptions{.DeleteClosed = false, .FixPolylines = false}, 0, 1},
        // At 0.001 a ring needs more than 0.0001: 0.0001 along one axis and
        // (0.00006, 0.00008) are exactly that; (0.00006, 0.000081),
        // 0.00011 and 1.5E-04 to 0.000 are more; 1.99996 up to 2 is less.
        {"a tenth of the step is not yet a move",
         Section("  0\nLWPOLYLINE\n 70\n     0\n 10\n1.0001\n 20\n2.0\n 10\n1.00006\n"
                 " 20\n2.00008\n 10\n1.00006\n 20\n2.000081\n 10\n1.00011\n 20\n5.0\n"
                 " 10\n1.99996\n 20\n5.0\n 10\n1.5E-04\n 20\n0\n"),
         FixOptions{.PolylinePlaces = 3}, 3},
        // Lines at 0.1 move both ends by 0.04; the polylines are not
        // rounded, so the closed one stays.
        {"lines alone, at one place",
         Section("  0\nLINE\n 10\n0.04\n 20\n0.0\n 11\n1.06\n 21\n2.0\n"
                 "  0\nLWPOLYLINE\n 70\n     1\n 10\n0.04\n 20\n0.04\n 10\n3.0\n 20\n0.0\n"),
         FixOptions{.FixPolylines = false, .FixLines = true, .LinePlaces = 1}, 2},
        // A polyline without a flag, bulges, and one in a mirrored plane.
        {"arcs, no flag, another plane",
         Section("  0\nLWPOLYLINE\n 10\n0.123\n 20\n0.0\n 42\n1.0\n 10\n2.0\n 20\n0.0\n"
                 "  0\nLWPOLYLINE\n 70\n     0\n 10\n5.0\n 20\n1.006\n 10\n6.0\n 20\n1.0\n"
                 "210\n0.0\n220\n0.0\n230\n-1.0\n  0\nLWPOLYLINE\n 70\n     1\n 10\n0.0\n"
                 " 20\n0.0\n 42\n-0.5\n 10\n1.0\n 20\n0.0\n"),
         FixOptions{}, 2},
    };
    for (const Case& c : cases) {
        for (const std::string& input : {c.Input, BareCodes(c.Input)}) {
            SCOPED_TRACE(std::string(c.Name) + (input == c.Input ? "" : ", read as pairs"));
            Picture picture = Draw(input, c.Options);
            ASSERT_EQ(picture.Pass.Outcome, FixOutcome::Completed);
            ASSERT_EQ(picture.Read.Error, "") << picture.Svg;
            const FixReport& report = picture.Pass.Report;
            EXPECT_EQ(picture.Read.Kept,
                      report.Polylines + report.Lines - report.ClosedRemoved + c.OtherShapes);
            EXPECT_EQ(picture.Read.Removed, report.ClosedRemoved);
            EXPECT_EQ(picture.Read.Rings, c.Moved);
            EXPECT_EQ(picture.Tally.Kept, picture.Read.Kept);
            EXPECT_EQ(picture.Tally.Removed, picture.Read.Removed);
            EXPECT_EQ(picture.Tally.Moved, picture.Read.Rings);
            EXPECT_TRUE(picture.Tally.Complete);
        }
    }
}

// The window is the geometry's own extent, arcs and other planes included,
// with an even margin; Y points up; the aspect is kept.
// A ring of its own marks each joint rounding opened in the entities
// section, where the corrected end was written; the legend counts them.
TEST(PreviewTest, OpenedJointsAreRingedWhereTheCorrectedEndWasWritten) {
    // Two LINEs from the two ends of an arc, rounded away from them, and a
    // third LINE that meets one of them and is rounded alike: two joints
    // opened, one kept.
    const std::string drawing =
        Section("  0\nARC\n 10\n40.12345\n 20\n5.0\n 40\n5.0\n 50\n270.0\n 51\n90.0\n"
                "  0\nLINE\n 10\n0.0\n 20\n0.0\n 11\n40.12345\n 21\n0.0\n"
                "  0\nLINE\n 10\n40.12345\n 20\n10.0\n 11\n0.0\n 21\n10.0\n"
                "  0\nLINE\n 10\n0.0\n 20\n10.0\n 11\n0.0\n 21\n0.0\n");
    const FixOptions lines{.FixLines = true, .LinePlaces = 2};
    for (const std::string& input : {drawing, BareCodes(drawing)}) {
        const Picture picture = Draw(input, lines);
        ASSERT_EQ(picture.Pass.Report.JointsOpened, 2u);
        EXPECT_EQ(picture.Read.JointRings, 2u);
        // Each ring ("Mx y" then arcs of radius r) is centred on the LINE's
        // end as written, (40.12, 0) and (40.12, 10), Y negated.
        std::vector<std::pair<double, double>> centres;
        for (std::size_t at = picture.Read.JointData.find('M'); at != std::string::npos;
             at = picture.Read.JointData.find('M', at + 1)) {
            double x = 0, y = 0, r = 0;
            ASSERT_EQ(std::sscanf(picture.Read.JointData.c_str() + at, "M%lf %lfa%lf", &x, &y, &r),
                      3);
            centres.emplace_back(x + r, -y);
        }
        std::sort(centres.begin(), centres.end(),
                  [](const auto& p, const auto& q) { return p.second < q.second; });
        ASSERT_EQ(centres.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(centres[i].first, 40.12, 1e-6);
            EXPECT_NEAR(centres[i].second, 10.0 * static_cast<double>(i), 1e-6);
        }
        EXPECT_NE(picture.Read.Caption.find("2 joints opened by rounding\n"), std::string::npos);
        // Nothing rounded, nothing opened, no ring.
        const Picture none = Draw(input, FixOptions{.FixPolylines = false});
        EXPECT_EQ(none.Pass.Report.JointsOpened, 0u);
        EXPECT_EQ(none.Read.JointRings, 0u);
        // The rings are the joints the pass found: with its check off it
        // finds none, and the picture looks for none of its own.
        FixOptions unchecked = lines;
        unchecked.CheckJoints = false;
        const Picture blind = Draw(input, unchecked);
        EXPECT_TRUE(blind.Pass.Report.OpenedAt.empty());
        EXPECT_EQ(blind.Read.JointRings, 0u);
        // The ends at the arc kept as read: nothing to ring, and the caption
        // counts them; the segment rounding shrank is dropped and counted.
        FixOptions keeping = lines;
        keeping.KeepJoints = keeping.DropZeroLength = true;
        const Picture kept = Draw(input, keeping);
        EXPECT_EQ(kept.Pass.Report.JointsOpened, 0u);
        EXPECT_EQ(kept.Read.JointRings, 0u);
        EXPECT_NE(kept.Read.Caption.find("0 joints opened by rounding; 2 ends kept as read, joints "
                                         "closed; 0 zero-length segments dropped\n"),
                  std::string::npos)
            << kept.Read.Caption;
    }
}

TEST(PreviewTest, FitsTheExtentOfNegativeCoordinates) {
    const std::string input =
        Section("  0\nLWPOLYLINE\n 70\n     0\n 10\n-120.5\n 20\n-40.25\n 10\n-20.75\n 20\n-10.0\n"
                "  0\nLINE\n 10\n-60.0\n 20\n-80.0\n 11\n-30.0\n 21\n-45.5\n"
                // A half circle below its chord reaches down to -95.
                "  0\nLWPOLYLINE\n 70\n     0\n 10\n-100.0\n 20\n-90.0\n 42\n1.0\n"
                " 10\n-90.0\n 20\n-90.0\n"
                // Its plane is seen from below: X 10 and 12 are -10 and -12.
                "  0\nLWPOLYLINE\n 70\n     0\n 10\n10.0\n 20\n-20.0\n 10\n12.0\n 20\n-20.0\n"
                "210\n0.0\n220\n0.0\n230\n-1.0\n");
    Picture picture = Draw(input, FixOptions{.FixPolylines = false});
    ASSERT_EQ(picture.Read.Error, "");
    EXPECT_DOUBLE_EQ(picture.Bounds.MinX, -120.5);
    EXPECT_DOUBLE_EQ(picture.Bounds.MaxX, -10.0);
    EXPECT_NEAR(picture.Bounds.MinY, -95.0, 1e-9);
    EXPECT_DOUBLE_EQ(picture.Bounds.MaxY, -10.0);

    ASSERT_EQ(picture.Read.ViewBox.size(), 4u);
    const double x = picture.Read.ViewBox[0], y = picture.Read.ViewBox[1];
    const double width = picture.Read.ViewBox[2], height = picture.Read.ViewBox[3];
    const double left = -120.5 - x, right = x + width - -10.0;
    const double top = y - -(-10.0), bottom = (y + height) - 95.0;
    EXPECT_GT(left, 0);
    EXPECT_NEAR(left, right, 1e-9);
    EXPECT_NEAR(-top, bottom, 1e-9);
    EXPECT_NEAR(left, bottom, 1e-9);
    EXPECT_LT(left, 0.05 * 110.5);
    EXPECT_EQ(picture.Read.AspectRatio, "xMidYMid meet");
    EXPECT_NEAR(picture.Read.DrawingHeight / picture.Read.DrawingWidth, height / width, 1e-3);
    // The first vertex, (-120.5, -40.25), is drawn at y 40.25.
    EXPECT_EQ(picture.Read.KeptData.rfind("M-120.5 40.25L-20.75 10", 0), 0u)
        << picture.Read.KeptData;
}

TEST(PreviewTest, ALargeDrawingIsDrawnUpToTheVertexLimit) {
    std::string entities;
    for (int i = 0; i < 4; ++i)
        entities += "  0\nLINE\n 10\n" + std::to_string(i) + ".0\n 11\n1.0\n";
    entities += "  0\nLWPOLYLINE\n 70\n     1\n";
    for (int i = 0; i < 5; ++i)
        entities += " 10\n" + std::to_string(i) + ".0\n 20\n9.0\n";
    entities += "  0\nLINE\n 10\n1.0\n  0\nLINE\n 10\n2.0\n";

    Picture picture = Draw(Section(entities), FixOptions{.DeleteClosed = false}, 10);
    ASSERT_EQ(picture.Read.Error, "");
    EXPECT_EQ(picture.Vertices, 10u);
    EXPECT_FALSE(picture.Tally.Complete);
    EXPECT_EQ(picture.Tally.Kept, 5u); // four lines and the start of the polyline
    EXPECT_EQ(picture.Tally.LeftOut, 2u);
    EXPECT_EQ(picture.Read.Kept, 5u);
    // The cut polyline is not closed over the vertices it lost.
    EXPECT_NE(picture.Read.KeptData.find("M0-9L1-9"), std::string::npos);
    EXPECT_EQ(picture.Read.KeptData.find('Z'), std::string::npos);
    EXPECT_NE(picture.Read.Caption.find("Only the first part is drawn: the picture stops at 10 "
                                        "vertices, and 2 more entities are left out."),
              std::string::npos)
        << picture.Read.Caption;
}

// The caption carries the report's summary, the units and the kinds not
// drawn; names of any bytes still make a well-formed file.
TEST(PreviewTest, TheCaptionTellsTheSummaryUnitsAndWhatIsNotDrawn) {
    const std::string input =
        Section("  0\nCIRCLE\n 40\n1.0\n  0\nCIRCLE\n 40\n2.0\n  0\nODD\xfe<&\n"
                "  0\nLINE\n 10\nabc\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.0\n 20\nx\n"
                " 10\n2.0\n 20\n2.0\n",
                test::HeaderSection("  9\n$INSUNITS\n 70\n     1\n"));
    Picture picture = Draw(input, FixOptions{.FixPolylines = false}, preview::DefaultVertexLimit,
                           "a&b<c>\"\x01\xff\xed\xa0\x80\xef\xbf\xbe.dxf → plan_fix.dxf");
    ASSERT_EQ(picture.Read.Error, "") << picture.Svg;
    std::string caption = picture.Read.Caption;
    std::replace(caption.begin(), caption.end(), '\n', ' ');
    for (const std::string& told :
         {std::string("a&b<c>\"????????.dxf → plan_fix.dxf"),
          words::SummaryText(picture.Pass.Report, words::Language::English),
          std::string("Units: inches. LWPOLYLINE not rounded, LINE not rounded."),
          std::string("Not drawn: 1 entity of other kinds (1 ODD?<&); 2 "
                      "coordinates that are no number, with their vertices.")})
        EXPECT_NE(caption.find(told), std::string::npos) << told << "\nin: " << caption;
    // The line without a start and the polyline's first vertex are left out;
    // the two circles about the origin are drawn before the polyline.
    EXPECT_EQ(picture.Read.Kept, 3u);
    EXPECT_EQ(picture.Read.KeptData,
              "M1 0A1 1 0 0 0-1 0A1 1 0 0 0 1 0ZM2 0A2 2 0 0 0-2 0A2 2 0 0 0 2 "
              "0ZM2-2\n");
}

} // namespace
} // namespace tarvilo
