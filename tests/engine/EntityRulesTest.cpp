/*
 * Compares the correction pass's output with expected drawings to pin down which values it rounds,
 * which polylines it removes and what it passes through unchanged. The drawings are built as LF
 * text, then go through RunOn or, where paths, reports or leftover files matter, straight to the
 * pass on files in a scratch directory. The pass writes CR LF even for LF input, so expected texts
 * go through WithCrLf. Options a case does not set keep their FixOptions defaults, which show here
 * as two places for polylines and three for lines.
 */
#include "TestSupport.h"
#include "common/Exception.h"
#include "engine/CorrectionPass.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvilo {
namespace {

using test::MarkedSection;
using test::ReadFile;
using test::RunOn;
using test::ScratchDir;
using test::WithCrLf;
using test::WriteFile;

// The closed polyline goes together with its own "  0", the open one is rounded to two places and
// the line to three. Short values are padded too: 0.0 becomes 0.00 after 43 and 0.000 after 30.
// The 0.1234 after 40 stays, as 40 is not among a polyline's rounded codes.
TEST(EntityRulesTest, WorkedExample) {
    const std::string input =
        "ENTITIES\n"
        "  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     1\n 10\n1.5\n 20\n2.5\n"
        "  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     0\n 43\n0.0\n"
        " 10\n10.1234\n 20\n20.5678\n 40\n0.1234\n"
        "  0\nLINE\n  8\n0\n 10\n5.1234\n 20\n7.98765\n 30\n0.0\n 11\n10.5\n"
        " 21\n0.0\n 31\n0.0\n  0\nENDSEC\n";
    const std::string expected =
        "ENTITIES\n"
        "  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     0\n 43\n0.00\n"
        " 10\n10.12\n 20\n20.57\n 40\n0.1234\n"
        "  0\nLINE\n  8\n0\n 10\n5.123\n 20\n7.988\n 30\n0.000\n 11\n10.500\n"
        " 21\n0.000\n 31\n0.000\n  0\nENDSEC\n";
    auto [outcome, output] = RunOn(WithCrLf(input), FixOptions{.FixLines = true});
    EXPECT_EQ(outcome, FixOutcome::Completed);
    EXPECT_EQ(output, WithCrLf(expected));
}

// The flag is matched as text, not read as a number: it must be five blanks and a 1. 129 has the
// closed bit set (128 + 1), yet that polyline is kept.
TEST(EntityRulesTest, OnlyTheExactClosedMarkRemovesAPolyline) {
    // The POINT's 1.23456 stays as it is although it follows a 10: the entity's type decides, not
    // the code alone.
    const std::string after = "  0\nPOINT\n 10\n1.23456\n  0\n";
    struct Case {
        const char* Name;
        std::string Flag;
        bool Removed;
    } cases[] = {
        {"closed", "     1", true},
        {"open", "     0", false},
        {"closed bit among others", "   129", false},
        {"unpadded", "1", false},
        {"four blanks", "    1", false},
        {"six blanks", "      1", false},
        {"trailing blank", "     1 ", false},
    };
    for (const Case& c : cases) {
        // The text starts at the type name and ends with the next entity's "  0". Taking it out
        // whole therefore leaves the "  0" in front of it to introduce the POINT.
        std::string polyline = "LWPOLYLINE\n 70\n" + c.Flag + "\n 10\n1.23456\n  0\n";
        // As the first entity, and as a later one.
        std::string first = MarkedSection("  0\n" + polyline + "POINT\n");
        std::string later = MarkedSection(after + polyline + "POINT\n");
        // A polyline that is kept is still rounded, while its flag keeps its exact blanks.
        std::string keptPolyline = "LWPOLYLINE\n 70\n" + c.Flag + "\n 10\n1.23\n  0\n";
        std::string firstExpected =
            MarkedSection(c.Removed ? "  0\nPOINT\n" : "  0\n" + keptPolyline + "POINT\n");
        std::string laterExpected =
            MarkedSection(c.Removed ? after + "POINT\n" : after + keptPolyline + "POINT\n");
        EXPECT_EQ(RunOn(first, FixOptions{}).Output, WithCrLf(firstExpected)) << c.Name;
        EXPECT_EQ(RunOn(later, FixOptions{}).Output, WithCrLf(laterExpected)) << c.Name;
    }
}

TEST(EntityRulesTest, ClosedPolylinesInARowLeaveExactlyOneZeroBeforeWhatFollows) {
    // Each copy brings its own leading "  0", so a removal that left one behind would show up as a
    // stray line in the otherwise empty section.
    std::string closed = "  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n";
    auto [outcome, output] = RunOn(MarkedSection(closed + closed + closed), FixOptions{});
    EXPECT_EQ(outcome, FixOutcome::Completed);
    EXPECT_EQ(output, WithCrLf(MarkedSection("")));

    // Kept and rounded when removal is off; untouched when polylines are not fixed.
    std::string one = MarkedSection(closed);
    EXPECT_EQ(RunOn(one, FixOptions{.DeleteClosed = false, .PolylinePlaces = 1}).Output,
              WithCrLf(MarkedSection("  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n")));
    // With FixPolylines off the closed flag has no effect either; only the line ends change.
    EXPECT_EQ(RunOn(one, FixOptions{.FixPolylines = false}).Output, WithCrLf(one));
}

// A code line must match exactly, blanks included, so "10", " 10 " and "  10" are passed over. The
// set depends on the entity: 43 counts for polylines, 30, 11, 21 and 31 for lines, 10 and 20 for
// both.
TEST(EntityRulesTest, RoundsOnlyTheValuesAfterItsCodes) {
    // Values ahead of a polyline's 70 stay as read, but without a 70 of its own they are rounded.
    // How the head is written thus depends on whether the flag or the closing "  0" comes first.
    struct Case {
        const char* Name;
        std::string Input;
        std::string Expected;
    } cases[] = {
        {"polyline head is not rounded",
         "  0\nLWPOLYLINE\n 10\n1.23456\n 43\n0.55555\n 70\n     0\n 10\n1.23456\n",
         "  0\nLWPOLYLINE\n 10\n1.23456\n 43\n0.55555\n 70\n     0\n 10\n1.23\n"},
        {"polyline codes",
         "  0\nLWPOLYLINE\n 70\n     0\n 43\n0.555\n 40\n0.555\n 41\n0.555\n"
         " 42\n0.555\n 30\n0.555\n 11\n0.555\n 20\n-0.555\n",
         "  0\nLWPOLYLINE\n 70\n     0\n 43\n0.56\n 40\n0.555\n 41\n0.555\n"
         " 42\n0.555\n 30\n0.555\n 11\n0.555\n 20\n-0.56\n"},
        {"line codes",
         "  0\nLINE\n 10\n1.0005\n 20\n1.0005\n 30\n1.0005\n 11\n1.0005\n 21\n1.0005\n"
         " 31\n1.0005\n 40\n1.0005\n 43\n1.0005\n",
         "  0\nLINE\n 10\n1.001\n 20\n1.001\n 30\n1.001\n 11\n1.001\n 21\n1.001\n"
         " 31\n1.001\n 40\n1.0005\n 43\n1.0005\n"},
        {"codes in other forms", "  0\nLINE\n10\n1.0005\n 10 \n1.0005\n  10\n1.0005\n",
         "  0\nLINE\n10\n1.0005\n 10 \n1.0005\n  10\n1.0005\n"},
        {"a code as value is rounded, not read as a code", "  0\nLINE\n 10\n 20\n1.0005\n",
         "  0\nLINE\n 10\n 20.000\n1.0005\n"},
        {"a layer named like a code", "  0\nLINE\n  8\n 10\n1.0005\n",
         "  0\nLINE\n  8\n 10\n1.001\n"},
        // Written as read: rounded, it would end nothing, and the next
        // entity's type would be read as a code.
        {"a value '  0' ends the entity", "  0\nLINE\n 10\n  0\nLINE\n 10\n1.0005\n",
         "  0\nLINE\n 10\n  0\nLINE\n 10\n1.001\n"},
        // DXF makes the flag optional: a polyline without one is open, ends
        // at its own "  0" and is rounded like any other.
        {"polyline with no 70 ends at its own '  0'",
         "  0\nLWPOLYLINE\n 10\n1.23456\n 20\n  0\nLINE\n 70\n     0\n 10\n1.23456\n",
         "  0\nLWPOLYLINE\n 10\n1.23\n 20\n  0\nLINE\n 70\n     0\n 10\n1.235\n"},
        {"nor swallows the entities that follow it",
         "  0\nLWPOLYLINE\n 10\n1.0\n  0\nLINE\n 10\n2.0\n  0\nTEXT\n  1\nabc\n"
         "  0\nLWPOLYLINE\n 70\n     1\n 10\n3.0\n",
         "  0\nLWPOLYLINE\n 10\n1.00\n  0\nLINE\n 10\n2.000\n  0\nTEXT\n  1\nabc\n"},
        {"and never takes a later entity's closed flag for its own",
         "  0\nPOINT\n  0\nLWPOLYLINE\n  0\nLINE\n 70\n     1\n 10\n1.0\n  0\nPOINT\n",
         "  0\nPOINT\n  0\nLWPOLYLINE\n  0\nLINE\n 70\n     1\n 10\n1.000\n  0\nPOINT\n"},
    };
    // Lines are not taken in strict code and value pairs. In the layer row, the " 10" after 8 acts
    // as a code itself, so 1.0005 becomes 1.001. Where " 20" stands in place of a value, it
    // becomes " 20.000" and the 1.0005 after it is left alone.
    for (const Case& c : cases) {
        // With FixLines on, the number of places tells which entity a value was credited to:
        // 1.23456 gives 1.235 in a LINE and 1.23 in a polyline.
        auto [outcome, output] = RunOn(MarkedSection(c.Input), FixOptions{.FixLines = true});
        EXPECT_EQ(outcome, FixOutcome::Completed) << c.Name;
        EXPECT_EQ(output, WithCrLf(MarkedSection(c.Expected))) << c.Name;
    }
}

// A value an exporter cut off leaves the code 0 that ends the entity in its
// place; every kind writes it as read, on every walk, so the next entity
// keeps its type.
TEST(EntityRulesTest, TheEntityEndInPlaceOfAValueIsWrittenAsRead) {
    // This LINE's "  0" lands where the cut-off entity still awaits a value. The 1.001 expected
    // later shows that the LINE was recognised after it.
    const std::string next = "  0\nLINE\n  8\n0\n 10\n1.0005\n";
    // FixLines is on in every row for the sake of that shared LINE. The VERTEX row adds
    // FixR12Polylines, and its 1.234 takes the two places of a polyline.
    const struct {
        const char* Name;
        std::string Entity, Expected;
        FixOptions Options;
    } cases[] = {
        {"LWPOLYLINE", "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.234\n 20\n",
         "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23\n 20\n", FixOptions{.FixLines = true}},
        {"LWPOLYLINE without a flag", "  0\nLWPOLYLINE\n 10\n1.234\n 20\n",
         "  0\nLWPOLYLINE\n 10\n1.23\n 20\n", FixOptions{.FixLines = true}},
        {"LINE", "  0\nLINE\n 10\n1.0005\n 20\n", "  0\nLINE\n 10\n1.001\n 20\n",
         FixOptions{.FixLines = true}},
        {"R12 VERTEX", "  0\nPOLYLINE\n 66\n     1\n 70\n     0\n  0\nVERTEX\n 10\n1.234\n 20\n",
         "  0\nPOLYLINE\n 66\n     1\n 70\n     0\n  0\nVERTEX\n 10\n1.23\n 20\n",
         FixOptions{.FixLines = true, .FixR12Polylines = true}},
    };
    for (const auto& c : cases) {
        // Both entry points must produce the same bytes from the same drawing, with either kind of
        // line end.
        for (const bool plain : {false, true}) {
            for (const bool crLf : {false, true}) {
                SCOPED_TRACE(std::string(c.Name) + (plain ? ", plain" : "") +
                             (crLf ? ", CR LF" : ""));
                ScratchDir dir;
                const std::string input = MarkedSection(c.Entity + next);
                WriteFile(dir / "in.dxf", crLf ? WithCrLf(input) : input);
                FixReport report;
                const FixOutcome outcome =
                    plain
                        ? RunPlainCorrectionPass(dir / "in.dxf", dir / "out.dxf", c.Options, report)
                        : RunCorrectionPass(dir / "in.dxf", dir / "out.dxf", c.Options, report);
                EXPECT_EQ(outcome, FixOutcome::Completed);
                EXPECT_EQ(ReadFile(dir / "out.dxf"),
                          WithCrLf(MarkedSection(c.Expected + "  0\nLINE\n  8\n0\n 10\n1.001\n")));
            }
        }
    }
}

// The error names the text; the half-written copy is dropped, and an older
// output of that name stays as it was.
TEST(EntityRulesTest, ANonNumberStopsThePassAndLeavesNoPartialCopy) {
    ScratchDir dir;
    // The valid 1.5 comes first, so the pass is already inside the entity when it meets the bad
    // value.
    std::string input = WithCrLf(MarkedSection("  0\nLINE\n 10\n1.5\n 20\n1.2.3\n"));
    WriteFile(dir.Path("in.dxf"), input);
    // The number of places shapes the message: at one place, two characters after the first point
    // are examined, which is why 1.2.3 is reported as '2.'.
    const FixOptions options{.FixLines = true, .LinePlaces = 1};
    // The run without an older output must come first, since the second one leaves out.dxf in the
    // shared directory.
    for (bool olderOutput : {false, true}) {
        if (olderOutput) WriteFile(dir.Path("out.dxf"), "older copy");
        try {
            RunCorrectionPass(dir.Path("in.dxf"), dir.Path("out.dxf"), options);
            ADD_FAILURE() << "expected a conversion error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message, "'2.' is not a valid integer value");
        }
        if (olderOutput) {
            EXPECT_EQ(ReadFile(dir.Path("out.dxf")), "older copy");
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir.Path("out.dxf")));
        }
        // Counting the files also catches a temporary copy under another name: only in.dxf may
        // remain, plus the older out.dxf in the second run.
        EXPECT_EQ(test::FilesIn(dir.Path()), olderOutput ? 2u : 1u) << "a scratch file was left";
    }
    EXPECT_EQ(ReadFile(dir.Path("in.dxf")), input);
}

} // namespace
} // namespace tarvilo
