/*
 * Runs the correction pass over small drawings held as text, then checks the report it fills and
 * the English and Russian wording made from that report. ReportOf carries a drawing through a
 * scratch folder and hands the report back; the tests compare its counts first and its sentences
 * after. One hand-counted drawing serves two tests with different options, so the entity counts
 * must stay the same while the value counts change.
 */
#include "engine/ChangeReport.h"
#include "TestSupport.h"
#include "engine/CorrectionPass.h"
#include "words/Report.h"

#include <gtest/gtest.h>

namespace tarvilo {
namespace {

using test::ScratchDir;
using test::WriteFile;
using words::Language;

// Every count below was made by hand from this drawing.
constexpr std::string_view Counted =
    "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n     1\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    // Rounded at 2: 1.2345 (0.0045) and 1.23499999 (0.00499999, the largest);
    // exact: 2.5 and 0.0.
    "  0\nLWPOLYLINE\n 70\n     0\n 43\n0.0\n 10\n1.2345\n 20\n2.5\n 10\n1.23499999\n"
    "  0\nLWPOLYLINE\n 70\n     1\n 10\n9.87654\n" // closed: removed, nothing counted
    // No flag: open, rounded 3.14159 (0.00159), exact 1.0.
    "  0\nLWPOLYLINE\n 10\n3.14159\n 20\n1.0\n"
    // At 3: rounded 5.1234, 7.98765, 1.9999 (a carry) and 1.2345E+00
    // (an exponent); exact 10.5 and -2.675.
    "  0\nLINE\n 10\n5.1234\n 20\n7.98765\n 30\n1.2345E+00\n 11\n10.5\n 21\n1.9999\n"
    " 31\n-2.675\n"
    "  0\nCIRCLE\n 10\n1.23456\n 40\n2.0\n  0\nTEXT\n  1\nabc\n  0\nENDSEC\n  0\nEOF\n";

// For drawings that the pass completes. The check is EXPECT_EQ because GoogleTest's ASSERT macros
// cannot be used in a function that returns a value; after a failure the report is still returned.
FixReport ReportOf(std::string_view drawing, const FixOptions& options) {
    ScratchDir dir;
    WriteFile(dir / "in.dxf", drawing);
    FixReport report;
    EXPECT_EQ(RunCorrectionPass(dir / "in.dxf", dir / "out.dxf", options, report),
              FixOutcome::Completed);
    return report;
}

TEST(ChangeReportTest, CountsAHandCountedDrawing) {
    // Only the rounding of lines is switched on here; the places (2 for polylines, 3 for lines)
    // and the removal of closed polylines come from the defaults.
    const FixReport r = ReportOf(Counted, FixOptions{.FixLines = true});
    // The closed polyline is counted here although it is removed.
    EXPECT_EQ(r.Polylines, 3u);
    EXPECT_EQ(r.Lines, 1u);
    EXPECT_EQ(r.OtherEntities, 2u);
    // Three values from the open polylines and four from the LINE. The circle's 1.23456 and the
    // removed polyline's 9.87654 are in neither this count nor the next.
    EXPECT_EQ(r.ValuesRounded, 7u);
    EXPECT_EQ(r.ValuesExact, 5u);
    EXPECT_EQ(r.ClosedRemoved, 1u);
    EXPECT_EQ(r.PolylinesWithoutFlag, 1u);
    // Compared as text, so the digits must be exact: 1.23499999 becomes 1.23, a change of
    // 0.00499999, just above the 0.0045 of 1.2345.
    EXPECT_EQ(r.LargestChange, "0.00499999");
    EXPECT_EQ(r.Units, 1);

    EXPECT_EQ(words::SummaryText(r, Language::English),
              "7 values rounded (largest change 0.00499999), 5 already exact, "
              "1 closed polyline removed, 1 polyline without a flag kept as open; "
              "entities: 3 LWPOLYLINE, 1 LINE, 2 other");
    // The Russian text puts each number after its label, tied to it by a no-break space, and
    // writes the decimal point as a comma.
    EXPECT_EQ(words::SummaryText(r, Language::Russian),
              "округлено значений:\u00A07 (наибольшее изменение\u00A00,00499999), уже "
              "точных:\u00A05, удалено замкнутых полилиний:\u00A01, полилиний без флага "
              "(оставлены открытыми):\u00A01; объекты: LWPOLYLINE\u00A03, LINE\u00A01, "
              "прочие\u00A02");
    EXPECT_EQ(words::UnitsWarning(r, Language::English),
              "the drawing's units are inches ($INSUNITS 1), not millimetres: "
              "the places round inches");
}

// What is not corrected is still counted by kind, and nothing else.
TEST(ChangeReportTest, EntitiesLeftAloneAreCountedButNotTheirValues) {
    const FixReport r = ReportOf(Counted, FixOptions{.FixPolylines = false});
    EXPECT_EQ(r.Polylines, 3u);
    EXPECT_EQ(r.Lines, 1u);
    EXPECT_EQ(r.ValuesRounded + r.ValuesExact + r.ClosedRemoved, 0u);
    // With nothing rounded there is no largest change, and the summary leaves out both it and the
    // count of exact values.
    EXPECT_EQ(r.LargestChange, "");
    EXPECT_EQ(words::SummaryText(r, Language::English),
              "no values rounded, 0 closed polylines removed; entities: 3 LWPOLYLINE, 1 LINE, "
              "2 other");
}

TEST(ChangeReportTest, UnitsAreReadFromTheHeaderAndNamed) {
    struct Case {
        std::string Header;
        int Units;
        // Code 4 is millimetres. A missing setting (-1) and code 0 name no unit, so they give no
        // warning either, while the unknown code 99 does.
        bool Warn;
    } cases[] = {
        {"", -1, false},
        {"  9\n$INSUNITS\n 70\n     4\n", 4, false},
        {"  9\n$INSUNITS\n 70\n     0\n", 0, false},
        {"  9\n$INSUNITS\n 70\n     6\n", 6, true},
        {"  9\n$INSUNITS\n 70\n    99\n", 99, true},
        {"  9\n$INSUNITS\n 70\n     5\n  9\n$INSUNITS\n 70\n     1\n", 5, true}, // the first counts
    };
    for (const Case& c : cases) {
        const FixReport r = ReportOf(test::MarkedSection("", c.Header), FixOptions());
        EXPECT_EQ(r.Units, c.Units) << c.Header;
        EXPECT_EQ(UnitsAreNotMillimetres(r), c.Warn) << c.Header;
    }
    EXPECT_EQ(words::UnitsName(6, Language::English), "metres");
    EXPECT_EQ(words::UnitsName(6, Language::Russian), "метры");
    // A code without a name is shown by its number, so the user can still look it up.
    EXPECT_EQ(words::UnitsName(99, Language::English), "unknown units (code 99)");
    EXPECT_EQ(words::UnitsName(-1, Language::English), "not declared");
}

} // namespace
} // namespace tarvilo
