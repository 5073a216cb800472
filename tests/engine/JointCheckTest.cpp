// The joints rounding opens between entities that met, and the segments it
// shrinks to a point: counted by hand on small drawings, in both readings.
#include "engine/joints/JointCheck.h"
#include "TestSupport.h"
#include "engine/CorrectionPass.h"
#include "words/Report.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvilo {
namespace {

using test::BareCodes;
using test::Section;

// Builds small DXF drawings as text, runs the correction pass over them and compares its report
// with counts made by hand. The helpers write one entity each as pairs of group code and value,
// and the tests string these together, wrap them with Section and hand them to RunPass. The first
// two tests repeat each drawing with bare group codes, so a result may not depend on how the codes
// are padded. The last test leaves the pass out and calls DecimalDistance directly on pairs of
// decimal texts.
std::string LineOf(const char* x1, const char* y1, const char* x2, const char* y2) {
    return std::string("  0\nLINE\n 10\n") + x1 + "\n 20\n" + y1 + "\n 11\n" + x2 + "\n 21\n" + y2 +
           "\n";
}

// An arc about (cx, cy) of radius 1 from `from` to `to` degrees, mirrored
// (extrusion 0, 0, -1) when asked.
std::string ArcOf(const char* cx, const char* cy, const char* from, const char* to,
                  bool mirrored = false) {
    // Coordinates stay text all the way, so the drawing holds exactly the decimals the case names.
    // Mirroring writes code 230 alone; 210 and 220 are left out and default to 0.
    return std::string("  0\nARC\n 10\n") + cx + "\n 20\n" + cy + "\n 40\n1.0\n" +
           (mirrored ? "230\n-1.0\n" : "") + " 50\n" + from + "\n 51\n" + to + "\n";
}

// Takes x and y in turn, so the list must hold an even number of texts: code 90 gets half its size
// as the vertex count. Despite the name, `closed` sets the closed flag, 1 in code 70.
std::string OpenPolylineOf(std::initializer_list<const char*> coordinates, bool closed = false) {
    std::string text = std::string("  0\nLWPOLYLINE\n 90\n") +
                       std::to_string(coordinates.size() / 2) + "\n 70\n" +
                       (closed ? "     1" : "     0") + "\n";
    bool x = true;
    for (const char* c : coordinates) {
        text += (x ? " 10\n" : " 20\n") + std::string(c) + "\n";
        x = !x;
    }
    return text;
}

// Each drawing's joints were counted by hand; the gap is the larger of the
// X and Y distances of the widest opened joint's ends as written.
TEST(JointCheckTest, CountsTheJointsRoundingOpened) {
    // No LinePlaces here, yet the expected gaps rest on three places for lines: 1.12345 becomes
    // 1.123, which lies 0.00045 from the arc's untouched end.
    const FixOptions lines3{.DeleteClosed = false, .FixLines = true};
    const FixOptions lines2{.DeleteClosed = false, .FixLines = true, .LinePlaces = 2};
    // Lines stay as written, but polylines are still rounded, to two places: 1.23456 becomes 1.23,
    // which gives the gap of 0.00456 to the arc.
    const FixOptions noLines{.DeleteClosed = false};
    // Gap is compared as text and is empty when no joint opened. Where a line meets a polyline,
    // both ends move: 1.2345 goes to 1.235 in the line and to 1.23 in the polyline, 0.005 apart.
    // The mirrored arc's 180 degree end is at x = -0.12345 - 1 = -1.12345 in its own coordinates,
    // and the extrusion flips that to 1.12345, where the line starts.
    const struct {
        const char* Name;
        std::string Entities;
        FixOptions Options;
        std::uint64_t Opened;
        const char* Gap;
        std::uint64_t ZeroLength;
    } cases[] = {
        {"a line from an arc's end",
         ArcOf("0.12345", "0", "0", "90") + LineOf("1.12345", "0", "5", "0"), lines3, 1, "0.00045",
         0},
        {"the same, lines left alone",
         ArcOf("0.12345", "0", "0", "90") + LineOf("1.12345", "0", "5", "0"), noLines, 0, "", 0},
        {"a line to a spline's first control point",
         LineOf("0", "0", "2.5", "1.0055") +
             "  0\nSPLINE\n 70\n     8\n 10\n2.5\n 20\n1.0055\n 10\n3\n 20\n3\n 10\n4\n 20\n4\n",
         lines2, 1, "0.0045", 0},
        {"an open polyline to an arc",
         OpenPolylineOf({"0", "0", "1.23456", "0"}) + ArcOf("0.23456", "0", "0", "90"), noLines, 1,
         "0.00456", 0},
        {"a closed polyline has no ends",
         OpenPolylineOf({"0", "0", "1.23456", "0", "0", "1"}, true) +
             ArcOf("0.23456", "0", "0", "90"),
         noLines, 0, "", 0},
        {"two lines rounded alike stay joined",
         LineOf("0", "0", "1.2345", "0.5") + LineOf("1.2345", "0.5", "3", "3"), lines3, 0, "", 0},
        {"a line and a polyline rounded to other places",
         LineOf("0", "0", "1.2345", "0.5") + OpenPolylineOf({"1.2345", "0.5", "3", "3"}), lines3, 1,
         "0.005", 0},
        {"a mirrored arc's end",
         ArcOf("-0.12345", "0", "180", "270", true) + LineOf("1.12345", "0", "5", "0"), lines3, 1,
         "0.00045", 0},
        {"three ends at one point: two of their three joints open",
         LineOf("0", "0", "1.0006", "0") + LineOf("1.0006", "0", "2", "2") +
             ArcOf("0.0006", "0", "0", "45"),
         lines3, 2, "0.0004", 0},
        {"segments shrunk to a point",
         LineOf("5", "0", "5.0001", "0.0004") +
             OpenPolylineOf({"0", "0", "1.001", "0", "1.0014", "0.0001", "2", "0"}),
         lines3, 0, "", 2},
        {"nothing rounded, nothing opened",
         OpenPolylineOf({"0", "0", "1.23456", "0"}) + ArcOf("0.23456", "0", "0", "90"),
         FixOptions{.FixPolylines = false}, 0, "", 0},
        {"a closed polyline's closing segment",
         OpenPolylineOf({"0.0001", "0", "1", "0", "1", "1", "0", "0.0002"}, true), noLines, 0, "",
         1},
    };
    // Joints are counted in pairs of ends. With three ends at 1.0006, both lines go to 1.001 and
    // stay joined, while each is now 0.0004 from the arc, so two joints open.
    for (const auto& c : cases) {
        for (const bool bare : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (bare ? ", bare codes" : ""));
            const std::string drawing = Section(c.Entities);
            const test::Pass pass = test::RunPass(bare ? BareCodes(drawing) : drawing, c.Options);
            ASSERT_EQ(pass.Outcome, FixOutcome::Completed);
            EXPECT_EQ(pass.Report.JointsOpened, c.Opened);
            EXPECT_EQ(pass.Report.LargestGap, c.Gap);
            // Segments are counted one by one, whatever entity they belong to. In the case
            // expecting 2, the line's ends both become (5, 0) and the polyline's middle vertices
            // both become (1, 0). A closed polyline's last segment counts too: (0, 0.0002) and
            // (0.0001, 0) both round to the origin.
            EXPECT_EQ(pass.Report.ZeroLengthMade, c.ZeroLength);
            EXPECT_TRUE(pass.Report.JointsChecked);
        }
    }
}

// Past as many ends as it holds, the check says it saw the first part of
// the drawing only, still reports what it found there, and the rest of the
// copy is what it would be if the check had gone on to the end.
TEST(JointCheckTest, ADrawingOfMoreEndsThanItHoldsIsCheckedInPart) {
    // The one joint that opens comes first in the drawing, so it is among the ends held before the
    // limit is reached.
    std::string entities = ArcOf("0.12345", "0", "0", "90") + LineOf("1.12345", "0", "5", "0");
    // Each line brings two ends, so half the limit plus 100 lines goes past it by about 200 ends,
    // whatever the limit's value.
    const std::size_t lines = JointCheck::DefaultEndLimit / 2 + 100;
    for (std::size_t i = 0; i < lines; ++i) {
        // Each line ends on the text the next one starts with, and both round alike, for example
        // 1.00004 to 1.000. The chain therefore opens no joint, and the expected count stays 1
        // wherever the check stops. At y = 7.5 it also keeps clear of the arc and the first line.
        const std::string x = std::to_string(i) + ".00004";
        const std::string next = std::to_string(i + 1) + ".00004";
        entities += LineOf(x.c_str(), "7.5", next.c_str(), "7.5");
    }
    const FixOptions options{.FixLines = true};
    struct Quiet final : ShapeListener {
        void Vertex(const EntityShape&, const VertexShape&) override {}
        void Entity(const EntityShape&) override {}
    } quiet;
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare codes" : "codes right-justified");
        const std::string drawing = bare ? BareCodes(Section(entities)) : Section(entities);
        const test::Pass pass = test::RunPass(drawing, options);
        // Told to a listener of its own, the pass is watched to the end.
        const test::Pass watched = test::RunPass(drawing, options, &quiet);
        ASSERT_EQ(pass.Outcome, FixOutcome::Completed);
        EXPECT_FALSE(pass.Report.JointsChecked);
        EXPECT_EQ(pass.Report.JointsOpened, 1u);
        EXPECT_EQ(pass.Report.LargestGap, "0.00045");
        // Compared inside EXPECT_TRUE, so a failure does not print two whole drawings.
        EXPECT_TRUE(pass.Output == watched.Output);
        EXPECT_EQ(words::SummaryText(pass.Report, words::Language::English),
                  words::SummaryText(watched.Report, words::Language::English));
    }
}

// The results must be exact decimals, which binary floating point can't promise: in doubles, 0.3 -
// 0.1 gives 0.19999999999999998, and the 21-digit whole number has more digits than a double
// keeps. The pairs also cover signs, a missing leading zero, an exponent and trailing zeros, where
// 1.5 and 1.50 are "0" apart.
TEST(JointCheckTest, DistancesOfDecimalTextsAreExact) {
    const struct {
        const char* A;
        const char* B;
        const char* Distance;
    } cases[] = {
        {"1.23", "1.2345", "0.0045"},
        {"-0.5", "0.25", "0.75"},
        {"10", "9.999", "0.001"},
        {"1.5", "1.50", "0"},
        {"100", ".5", "99.5"},
        {"+2", "-3.125", "5.125"},
        {"-1.1", "-1.25", "0.15"},
        {"0.1", "0.3", "0.2"},
        {"1e3", "999", "1"},
        {"123456789012345678901.5", "0.25", "123456789012345678901.25"},
    };
    for (const auto& c : cases) {
        // Both orders are checked, since a distance has no sign: 10 to 9.999 and 9.999 to 10 must
        // each give 0.001.
        EXPECT_EQ(DecimalDistance(c.A, c.B), c.Distance) << c.A << " " << c.B;
        EXPECT_EQ(DecimalDistance(c.B, c.A), c.Distance) << c.B << " " << c.A;
    }
}

} // namespace
} // namespace tarvilo
