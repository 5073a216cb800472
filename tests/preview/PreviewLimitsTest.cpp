// What a hostile drawing cannot do to its picture: make it place copies of
// blocks for minutes, or write numbers into it that no viewer reads.
#include "SvgReader.h"
#include "TestSupport.h"
#include "preview/Geometry.h"
#include "preview/Svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace tarvilo {
namespace {

using test::ReadSvg;
using test::RunPass;
using test::Section;

struct Picture {
    test::Pass Pass;
    preview::Geometry::Counts Tally;
    std::string Svg;
    test::SvgFacts Read;
    std::string Caption; // on one line
};

Picture Draw(const std::string& drawing, const FixOptions& options,
             std::uint64_t budget = preview::DefaultPlacementBudget) {
    preview::Geometry geometry(options, preview::DefaultVertexLimit, budget);
    Picture picture;
    picture.Pass = RunPass(drawing, options, &geometry);
    picture.Tally = geometry.Tally();
    picture.Svg = preview::RenderSvg(geometry, picture.Pass.Report, "plan.dxf");
    picture.Read = ReadSvg(picture.Svg);
    picture.Caption = picture.Read.Caption;
    std::replace(picture.Caption.begin(), picture.Caption.end(), '\n', ' ');
    return picture;
}

std::string Blocks(std::string_view blocks) {
    return "  0\nSECTION\n  2\nBLOCKS\n" + std::string(blocks) + "  0\nENDSEC\n";
}

std::string Block(const std::string& name, std::string_view entities,
                  std::string_view base = " 10\n0.0\n 20\n0.0\n") {
    return "  0\nBLOCK\n  2\n" + name + "\n" + std::string(base) + std::string(entities) +
           "  0\nENDBLK\n";
}

std::string Array(const std::string& name, int columns, int rows) {
    return "  0\nINSERT\n  2\n" + name + "\n 70\n" + std::to_string(columns) + "\n 71\n" +
           std::to_string(rows) + "\n";
}

// Drawn after a hostile INSERT: the budget stops placing, not drawing.
const std::string Line = "  0\nLINE\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n";

std::string NineNestedArrays() {
    std::string blocks;
    for (int i = 1; i <= 9; ++i)
        blocks += Block("D" + std::to_string(i),
                        i < 9 ? Array("D" + std::to_string(i + 1), 100, 100) : "");
    return Section(Array("D1", 1, 1) + Line, Blocks(blocks));
}

// Each copy counts before anything is done for it, depth first; once the
// budget is spent, each array being walked leaves out the copies it has
// not reached, and no loop runs over them.
TEST(PreviewLimitsTest, EveryPlacementCountsAgainstOneBudget) {
    constexpr std::uint64_t B = preview::DefaultPlacementBudget;
    constexpr std::uint64_t Million = 1'000'000;
    // Nine nested arrays of empty blocks: seven copies lead down to D8's
    // array, and each copy of D8 takes itself and its array of 10000 D9s.
    constexpr std::uint64_t ToD8 = B - 7, WholeD8s = ToD8 / 10001, Rest = ToD8 % 10001;
    const FixOptions blocks{.FixBlocks = true};
    const std::string limited =
        Section(Array("NONE", 3, 1) + Array("L", 2, 2) + " 44\n2.0\n 45\n2.0\n" + Line,
                Blocks(Block("L", "  0\nLINE\n 11\n1.0\n")));
    struct Case {
        const char* Name;
        std::string Input;
        std::uint64_t Budget;
        std::uint64_t LeftOut, Undefined, TooDeep, Kept;
    } cases[] = {
        {"an array of 32767 x 32767 copies of a block not defined",
         Section(Array("NONE", 32767, 32767) + Line), B, 32767ull * 32767 - B, B, 0, 1},
        // The first copy at each depth leads one deeper; at depth 9 the
        // array's copies are too deep, then every array above it stops.
        {"a block that inserts itself as an array of 1000 x 1000",
         Section(Array("S", 1, 1) + Line, Blocks(Block("S", Array("S", 1000, 1000)))), B,
         Million - (B - 9) + 8 * (Million - 1), 0, B - 9, 1},
        {"nine nested arrays of 100 x 100", NineNestedArrays(), B,
         (10000 - (Rest - 1)) + (10000 - (WholeD8s + 1)) + 6 * 9999, 0, 0, 1},
        // Three copies of nothing, then two of four copies of a line.
        {"copies of blocks not defined count too", limited, 5, 2, 3, 0, 3},
        {"a budget just large enough leaves nothing out", limited, 7, 0, 3, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Picture picture = Draw(c.Input, blocks, c.Budget);
        ASSERT_EQ(picture.Pass.Outcome, FixOutcome::Completed);
        ASSERT_EQ(picture.Read.Error, "");
        EXPECT_EQ(picture.Tally.PlacementsLeftOut, c.LeftOut);
        EXPECT_EQ(picture.Tally.Undefined, c.Undefined);
        EXPECT_EQ(picture.Tally.TooDeep, c.TooDeep);
        EXPECT_EQ(picture.Read.Kept, c.Kept);
        EXPECT_EQ(picture.Tally.Complete, c.LeftOut == 0);
        EXPECT_FALSE(picture.Tally.VertexLimitReached);
        const std::string told =
            "Only the first part of the blocks is placed: the picture stops at " +
            std::to_string(c.Budget) + " copies, and " + std::to_string(c.LeftOut) +
            " more copies that INSERTs ask for "
            "are left out, with all they would "
            "insert in turn.";
        EXPECT_EQ(picture.Caption.find(told) != std::string::npos, c.LeftOut != 0)
            << picture.Caption;
        EXPECT_EQ(picture.Caption.find("stops at 50000 vertices"), std::string::npos);
    }
}

const std::string OneNotFinite = "; 1 shape with a number that is not finite or past 1e300.";

// How a number that is not finite is written: nan, -nan, inf, INF...
bool WritesNotFinite(std::string svg) {
    std::transform(svg.begin(), svg.end(), svg.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return svg.find("nan") != std::string::npos || svg.find("inf") != std::string::npos;
}

// A shape with a value that is not finite is left out whole and counted,
// whatever the value is part of; so is one whose outline overflows only as
// drawn (a copy placed far, a spline's weights, an arc of a tiny bulge over
// a long chord). One whose radius overflows only when squared is drawn.
TEST(PreviewLimitsTest, NumbersThatAreNotFiniteStayOutOfThePicture) {
    const std::string polyline = "  0\nLWPOLYLINE\n 70\n     0\n";
    const std::string segment = " 10\n0.0\n 20\n0.0\n 42\n";
    const std::string spline = "  0\nSPLINE\n 71\n     2\n 40\n0.0\n 40\n0.0\n 40\n0.0\n"
                               " 40\n1.0\n 40\n1.0\n";
    const std::string points = " 10\n0.0\n 20\n0.0\n 10\n1.0\n 20\n2.0\n 10\n2.0\n 20\n0.0\n";
    const std::string lineBlock = Blocks(Block("B", "  0\nLINE\n 11\n1e200\n"));
    struct Case {
        const char* Name;
        std::string Entities, Blocks; // a LINE drawn after them
        std::uint64_t NotFinite, Kept;
    } cases[] = {
        {"a bulge of nan", polyline + segment + "nan\n 10\n1.0\n 20\n0.0\n", "", 1, 0},
        {"a bulge of inf", polyline + segment + "inf\n 10\n1.0\n 20\n0.0\n", "", 1, 0},
        {"a coordinate of 1e309", polyline + " 10\n1e309\n 20\n0.0\n 10\n1.0\n 20\n0\n", "", 1, 0},
        {"a coordinate past 1e300", polyline + " 10\n2e300\n 20\n0.0\n 10\n1\n 20\n0\n", "", 1, 0},
        {"a width of nan", polyline + " 10\n0.0\n 20\n0.0\n 40\nnan\n 10\n1\n 20\n0\n", "", 1, 0},
        {"a line's end at -inf", "  0\nLINE\n 11\n-inf\n 21\n1.0\n", "", 1, 0},
        {"an arc of radius inf", "  0\nARC\n 40\ninf\n 50\n0.0\n 51\n90.0\n", "", 1, 0},
        {"a circle centred at nan", "  0\nCIRCLE\n 10\nnan\n 40\n1.0\n", "", 1, 0},
        {"an ellipse's axis of 1e309", "  0\nELLIPSE\n 11\n1e309\n 21\n0.0\n 40\n0.5\n", "", 1, 0},
        {"a spline's knot of nan", spline + " 40\nnan\n" + points, "", 1, 0},
        {"a spline's weight of inf", spline + " 40\n1.0\n 41\n1.0\n 41\ninf\n 41\n1.0\n" + points,
         "", 1, 0},
        {"an R12 vertex's bulge of nan",
         "  0\nPOLYLINE\n 70\n     0\n  0\nVERTEX\n 10\n0.0\n 20\n0.0\n 42\nnan\n"
         "  0\nVERTEX\n 10\n1.0\n 20\n0.0\n  0\nSEQEND\n",
         "", 1, 0},
        {"an INSERT's scale of nan", "  0\nINSERT\n  2\nB\n 41\nnan\n", lineBlock, 1, 0},
        {"a block based at nan", Array("B", 1, 1), Blocks(Block("B", Line, " 10\nnan\n")), 1, 0},
        {"a copy scaled past what a double holds", "  0\nINSERT\n  2\nB\n 41\n1e200\n", lineBlock,
         1, 0},
        // Its copies at 0, 1e300 and 2e300: only the last is past the range.
        {"an array stepping past 1e300", Array("B", 3, 1) + " 44\n1e300\n",
         Blocks(Block("B", "  0\nLINE\n 11\n1.0\n 21\n1.0\n")), 1, 2},
        {"an arc of a bulge of 1e-300, a circle of radius 1e200",
         polyline + segment + "1e-300\n 10\n1.0\n 20\n0.0\n  0\nCIRCLE\n 40\n1e200\n", "", 0, 2},
        // Worked out from finite numbers, the outline overflows all the same.
        {"a spline whose weights overflow",
         spline + " 40\n1.0\n 41\n1.0\n 41\n1e300\n 41\n1.0\n 10\n0\n 20\n0\n 10\n1e10\n"
                  " 20\n1\n 10\n2\n 20\n0\n",
         "", 1, 0},
        {"an arc of radius 2.5e302 by its bulge",
         polyline + segment + "1e-300\n 10\n1000.0\n 20\n0.0\n", "", 1, 0},
        // Too small for a double is no number, as before: only its vertex goes.
        {"a coordinate of 1e-400", polyline + " 10\n1e-400\n 20\n0\n 10\n1\n 20\n0\n", "", 0, 1},
    };
    const FixOptions options{.FixPolylines = false, .FixBlocks = true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Picture picture = Draw(Section(c.Entities + Line, c.Blocks), options);
        ASSERT_EQ(picture.Pass.Outcome, FixOutcome::Completed);
        ASSERT_EQ(picture.Read.Error, "") << picture.Svg;
        EXPECT_FALSE(WritesNotFinite(picture.Svg)) << picture.Svg;
        EXPECT_EQ(picture.Tally.NotFinite, c.NotFinite);
        EXPECT_EQ(picture.Read.Kept, c.Kept + 1); // and the LINE after it
        EXPECT_EQ(picture.Caption.find(OneNotFinite) != std::string::npos, c.NotFinite == 1)
            << picture.Caption;
    }
}

} // namespace
} // namespace tarvilo
