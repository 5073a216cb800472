// Keeping joints closed (ends that meet what is not rounded are written as
// read) and dropping what rounding shrinks to a point: whole small drawings
// in, whole copies out, in both readings.
#include "TestSupport.h"
#include "engine/CorrectionPass.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvilo {
namespace {

using test::BareCodes;
using test::Section;
using test::WithCrLf;

// Coordinates are passed as text, not numbers, because the tests tell "0" (written as read) from
// "0.000" (rounded). No group 30 or 31 is written, so a case about Z has to spell out its own
// LINE.
std::string LineOf(const char* x1, const char* y1, const char* x2, const char* y2) {
    return std::string("  0\nLINE\n 10\n") + x1 + "\n 20\n" + y1 + "\n 11\n" + x2 + "\n 21\n" + y2 +
           "\n";
}

// An arc about (cx, cy) of radius 1 from `from` to `to` degrees.
std::string ArcOf(const char* cx, const char* cy, const char* from, const char* to) {
    // With radius 1, an arc that starts at 0 degrees begins at (cx + 1, cy): a centre of 0.12345
    // puts that end at 1.12345, and the cases place the other entity's end there.
    return std::string("  0\nARC\n 10\n") + cx + "\n 20\n" + cy + "\n 40\n1.0\n 50\n" + from +
           "\n 51\n" + to + "\n";
}

// An LWPOLYLINE of "x y" or "x y bulge" vertices.
std::string PolylineOf(std::initializer_list<std::initializer_list<const char*>> vertices,
                       bool closed = false) {
    // The count in group 90 comes from the list, so an expected polyline with one vertex fewer
    // also demands a corrected count. The eight blanks right-justify a single digit only, which
    // limits the helper to nine vertices if the value is to stay aligned.
    std::string text = "  0\nLWPOLYLINE\n 90\n        " + std::to_string(vertices.size()) +
                       "\n 70\n" + (closed ? "     1" : "     0") + "\n";
    for (const auto& v : vertices) {
        // An initializer_list has no operator[], hence the pointer. Each vertex must hold at least
        // two strings; the third is touched only after the size check.
        const char* const* c = v.begin();
        text += std::string(" 10\n") + c[0] + "\n 20\n" + c[1] + "\n";
        if (v.size() > 2) text += std::string(" 42\n") + c[2] + "\n";
    }
    return text;
}

// An R12 polyline of "x y" vertices.
std::string R12Of(std::initializer_list<std::initializer_list<const char*>> vertices,
                  const char* flags = "     0") {
    // The header's own 10/20 point is rounded along with the vertices, "0.0" becoming "0.00".
    // Expected R12 output therefore can't be built with this helper and is written out in full in
    // the cases.
    std::string text =
        std::string("  0\nPOLYLINE\n 66\n     1\n 10\n0.0\n 20\n0.0\n 70\n") + flags + "\n";
    for (const auto& v : vertices)
        text += std::string("  0\nVERTEX\n  8\n0\n 10\n") + v.begin()[0] + "\n 20\n" +
                v.begin()[1] + "\n";
    return text + "  0\nSEQEND\n";
}

struct Case {
    const char* Name;
    std::string Entities;
    FixOptions Options;
    std::string Expected; // the entities as written
    // The three counters default to zero and are filled in this order, so a case ending in "0, 1"
    // expects no end kept and one piece dropped. Kept counts ends, not meeting points: two lines
    // meeting at a spline's point make 2.
    std::uint64_t Kept = 0;
    std::uint64_t Dropped = 0;
    // Zero-length pieces still present in the copy, not those dropped. Two vertices left at 0.00,
    // 0.00 in a closed polyline give 2, one for the edge there and one for the edge back.
    std::uint64_t ZeroLengthMade = 0;
};

// A failed ASSERT returns from this function only: the remaining cases are skipped, but the
// calling test goes on.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        for (const bool bare : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (bare ? ", bare codes" : ""));
            const std::string drawing = Section(c.Entities);
            const std::string expected = Section(c.Expected);
            const test::Pass pass = test::RunPass(bare ? BareCodes(drawing) : drawing, c.Options);
            ASSERT_EQ(pass.Outcome, FixOutcome::Completed);
            // The pass ends every line in CR LF whatever it read, while the cases are written with
            // LF alone. Codes keep the form they were read in, so the expected text is stripped
            // whenever the input is.
            EXPECT_EQ(pass.Output, WithCrLf(bare ? BareCodes(expected) : expected));
            EXPECT_EQ(pass.Report.JointsKept, c.Kept);
            EXPECT_EQ(pass.Report.ZeroLengthDropped, c.Dropped);
            // Counted by the joint check, which the fastest walk leaves out.
            EXPECT_EQ(pass.Report.ZeroLengthMade, c.Options.CheckJoints ? c.ZeroLengthMade : 0u);
            // What is kept stays closed; what rounding joined alike stays so.
            EXPECT_EQ(pass.Report.JointsOpened, 0u);
        }
    }
}

TEST(JointKeepTest, EndsThatMeetWhatIsNotRoundedAreWrittenAsRead) {
    // Lines round to three places by default and polylines to two, which is why the same "0" is
    // expected as "0.000" in some cases and "0.00" in others.
    const FixOptions lines{.DeleteClosed = false, .FixLines = true, .KeepJoints = true};
    const FixOptions polylines{.DeleteClosed = false, .KeepJoints = true};
    const FixOptions r12{
        .DeleteClosed = false, .FixPolylines = false, .FixR12Polylines = true, .KeepJoints = true};
    // The spline isn't rounded, so its first point stays at Y 1.0055. A line end rounded to three
    // places would part from it.
    const std::string spline =
        "  0\nSPLINE\n 70\n     8\n 10\n2.5\n 20\n1.0055\n 10\n3\n 20\n3\n 10\n4\n 20\n4\n";
    // An end is kept whole: at the arc the line's Y stays "0" though rounding would not move it,
    // while its far end becomes "5.000", "0.000". Lines meeting only each other need no keeping,
    // since 1.2345 becomes 1.235 in both. In the chained case the starts lie 0.8e-9 and 1.6e-9
    // from the arc's end, so the second is kept only through the first; changing the joint
    // tolerance can break this case.
    RunCases({
        {"a line from an arc's end",
         ArcOf("0.12345", "0", "0", "90") + LineOf("1.12345", "0", "5", "0"), lines,
         ArcOf("0.12345", "0", "0", "90") + LineOf("1.12345", "0", "5.000", "0.000"), 1},
        {"two lines that meet a spline's first point where they meet each other",
         LineOf("0", "0", "2.5", "1.0055") + spline + LineOf("2.5", "1.0055", "7", "7"), lines,
         LineOf("0.000", "0.000", "2.5", "1.0055") + spline +
             LineOf("2.5", "1.0055", "7.000", "7.000"),
         2},
        {"lines that meet only each other keep their rounding",
         LineOf("0", "0", "1.2345", "0.5") + LineOf("1.2345", "0.5", "3", "3"), lines,
         LineOf("0.000", "0.000", "1.235", "0.500") + LineOf("1.235", "0.500", "3.000", "3.000")},
        // The second line's start is beyond the tolerance of the arc's end,
        // within it of the first line's end: rounded, it would part from it.
        {"an end that meets a kept end is kept too",
         ArcOf("0", "0", "0", "90") + LineOf("1.0000000008", "0", "5", "0") +
             LineOf("1.0000000016", "0", "0", "3"),
         lines,
         ArcOf("0", "0", "0", "90") + LineOf("1.0000000008", "0", "5.000", "0.000") +
             LineOf("1.0000000016", "0", "0.000", "3.000"),
         2},
        {"a light polyline's last vertex at an arc",
         PolylineOf({{"0", "0"}, {"1.23456", "0"}}) + ArcOf("0.23456", "0", "0", "90"), polylines,
         PolylineOf({{"0.00", "0.00"}, {"1.23456", "0"}}) + ArcOf("0.23456", "0", "0", "90"), 1},
        {"an R12 polyline's first vertex at an arc",
         R12Of({{"1.23456", "0"}, {"3", "3"}}) + ArcOf("0.23456", "0", "0", "90"), r12,
         "  0\nPOLYLINE\n 66\n     1\n 10\n0.00\n 20\n0.00\n 70\n     0\n"
         "  0\nVERTEX\n  8\n0\n 10\n1.23456\n 20\n0\n"
         "  0\nVERTEX\n  8\n0\n 10\n3.00\n 20\n3.00\n  0\nSEQEND\n" +
             ArcOf("0.23456", "0", "0", "90"),
         1},
    });
}

TEST(JointKeepTest, WhatRoundingMakesAPointIsDropped) {
    const FixOptions lines{.DeleteClosed = false, .FixLines = true, .DropZeroLength = true};
    const FixOptions polylines{.DeleteClosed = false, .DropZeroLength = true};
    const FixOptions r12{.DeleteClosed = false,
                         .FixPolylines = false,
                         .FixR12Polylines = true,
                         .DropZeroLength = true};
    // Dropping must give the same copy with and without the joint check; only ZeroLengthMade may
    // differ, and RunCases expects 0 for it when the check is off.
    for (const bool check : {true, false}) {
        SCOPED_TRACE(check ? "joints checked" : "the fastest walk");
        FixOptions l = lines, p = polylines, r = r12;
        l.CheckJoints = p.CheckJoints = r.CheckJoints = check;
        // In the bulge case 1.001 and 1.002 both become 1.00. The earlier vertex goes with its
        // bulge 0.5, which shaped the vanished segment, and the later one's bulge 1 still shapes
        // the segment to 2.00. In the last closed case all three vertices round to 0.00, yet only
        // one is dropped, because two must remain.
        RunCases({
            {"a line whose ends round to one point",
             LineOf("5", "0", "5.0001", "0.0004") + LineOf("0", "0", "1", "1"), l,
             LineOf("0.000", "0.000", "1.000", "1.000"), 0, 1},
            {"a line in Z only keeps its length",
             "  0\nLINE\n 10\n1\n 20\n1\n 30\n0\n 11\n1\n 21\n1\n 31\n5\n", l,
             "  0\nLINE\n 10\n1.000\n 20\n1.000\n 30\n0.000\n 11\n1.000\n 21\n1.000\n 31\n5.000\n"},
            {"a vertex that rounds onto the next: the next keeps its bulge",
             PolylineOf({{"0", "0"}, {"1.001", "0", "0.5"}, {"1.002", "0", "1"}, {"2", "0"}}), p,
             "  0\nLWPOLYLINE\n 90\n        3\n 70\n     0\n 10\n0.00\n 20\n0.00\n"
             " 10\n1.00\n 20\n0.00\n 42\n1\n 10\n2.00\n 20\n0.00\n",
             0, 1},
            {"a closed polyline's last vertex on its first",
             PolylineOf({{"0.001", "0"}, {"1", "0"}, {"1", "1"}, {"0", "0.002"}}, true), p,
             PolylineOf({{"0.00", "0.00"}, {"1.00", "0.00"}, {"1.00", "1.00"}}, true), 0, 1},
            {"a closed polyline keeps two vertices",
             PolylineOf({{"0", "0"}, {"0.001", "0"}, {"0.001", "0.001"}}, true), p,
             PolylineOf({{"0.00", "0.00"}, {"0.00", "0.00"}}, true), 0, 1, 2},
            {"an R12 vertex on its neighbour",
             R12Of({{"0", "0"}, {"1.001", "0"}, {"1.002", "0"}, {"2", "0"}}), r,
             "  0\nPOLYLINE\n 66\n     1\n 10\n0.00\n 20\n0.00\n 70\n     0\n"
             "  0\nVERTEX\n  8\n0\n 10\n0.00\n 20\n0.00\n"
             "  0\nVERTEX\n  8\n0\n 10\n1.00\n 20\n0.00\n"
             "  0\nVERTEX\n  8\n0\n 10\n2.00\n 20\n0.00\n  0\nSEQEND\n",
             0, 1},
        });
    }
}

// Keeping and dropping together: an end kept as read is never the one left
// out, and a joint that dropping opens is counted.
TEST(JointKeepTest, AnEndKeptAsReadIsNeverDropped) {
    const FixOptions both{.DeleteClosed = false, .KeepJoints = true, .DropZeroLength = true};
    const FixOptions dropOnly{.DeleteClosed = false, .DropZeroLength = true};
    FixOptions lines = both, linesDropOnly = dropOnly;
    // Lines use two places here because 2.003 would survive three unchanged, and neither keeping
    // nor dropping would then matter at the arc's end.
    lines.FixLines = linesDropOnly.FixLines = true;
    lines.FixPolylines = linesDropOnly.FixPolylines = false;
    lines.LinePlaces = linesDropOnly.LinePlaces = 2;
    const std::string arc = ArcOf("1.003", "0", "0", "90"); // ends at (2.003, 0)
    // These cases expect opened joints, which RunCases forbids, so they have their own table and
    // loop. In the polyline pair, 2.003 and 2.004 both round to 2.00 and one vertex goes. With
    // keeping, 2.003 stays as read and the joint holds; without it the survivor is written as
    // 2.00, and the arc's end is left 0.003 away.
    const struct {
        const char* Name;
        std::string Entities;
        FixOptions Options;
        std::string Expected;
        std::uint64_t Kept, Dropped, Opened;
        // The widest opened gap as the report's text, empty when no joint opened. Here it is 2.003
        // - 2.00 = 0.003.
        const char* Gap;
    } cases[] = {
        {"the vertex after the kept one goes",
         arc + PolylineOf({{"2.003", "0"}, {"2.004", "0"}, {"5", "0"}}), both,
         arc + PolylineOf({{"2.003", "0"}, {"5.00", "0.00"}}), 1, 1, 0, ""},
        {"without keeping, the joint dropping opens is counted",
         arc + PolylineOf({{"2.003", "0"}, {"2.004", "0"}, {"5", "0"}}), dropOnly,
         arc + PolylineOf({{"2.00", "0.00"}, {"5.00", "0.00"}}), 0, 1, 1, "0.003"},
        {"a line with a kept end stays a line", arc + LineOf("2.003", "0", "2.0034", "0.0001"),
         lines, arc + LineOf("2.003", "0", "2.00", "0.00"), 1, 0, 0, ""},
        {"a line dropped at an arc opens its joint", arc + LineOf("2.003", "0", "2.0034", "0.0001"),
         linesDropOnly, arc, 0, 1, 1, "0.003"},
    };
    for (const auto& c : cases) {
        for (const bool bare : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (bare ? ", bare codes" : ""));
            const std::string drawing = Section(c.Entities);
            const std::string expected = Section(c.Expected);
            const test::Pass pass = test::RunPass(bare ? BareCodes(drawing) : drawing, c.Options);
            ASSERT_EQ(pass.Outcome, FixOutcome::Completed);
            EXPECT_EQ(pass.Output, WithCrLf(bare ? BareCodes(expected) : expected));
            EXPECT_EQ(pass.Report.JointsKept, c.Kept);
            EXPECT_EQ(pass.Report.ZeroLengthDropped, c.Dropped);
            EXPECT_EQ(pass.Report.JointsOpened, c.Opened);
            EXPECT_EQ(pass.Report.LargestGap, c.Gap);
        }
    }
}

} // namespace
} // namespace tarvilo
