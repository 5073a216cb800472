// Polylines of the older form (POLYLINE, VERTEX..., SEQEND), the removal of
// closed polylines by their shape, and the entities of block definitions.
// Every drawing goes through both readings (right-justified codes and bare
// code/value pairs), with LF and CR LF, and through the fast pass and the
// plain one, which must agree byte for byte.
#include "TestSupport.h"
#include "common/Exception.h"
#include "engine/CorrectionPass.h"
#include "engine/rules/EntityContext.h"
#include "engine/rules/PolylineShape.h"
#include "gen/DxfGenerator.h"
#include "words/Report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

namespace tarvilo {
namespace {

namespace fs = std::filesystem;
using test::BareCodes;
using test::ReadFile;
using test::ScratchDir;
using test::Section;
using test::WithCrLf;
using test::WriteFile;

// What a pass counted, in the terms the cases below expect.
struct Counts {
    std::uint64_t R12 = 0;
    std::uint64_t Removed = 0;
    std::uint64_t Circles = 0;  // of the removed ones
    std::uint64_t Outlines = 0; // of the removed ones
    std::uint64_t Kept = 0;
    std::uint64_t WithoutFlag = 0;
    std::uint64_t InBlocks = 0;
    std::uint64_t Lw = 0;
    std::uint64_t Lines = 0;
    std::uint64_t Other = 0;

    static Counts Of(const FixReport& r) {
        return {r.R12Polylines,       r.ClosedRemoved, r.ClosedRemovedCircles,
                r.ClosedRemovedOther, r.ClosedKept,    r.PolylinesWithoutFlag,
                r.BlockEntities,      r.Polylines,     r.Lines,
                r.OtherEntities};
    }
    bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* out) {
    *out << "{R12 " << c.R12 << ", removed " << c.Removed << " (circles " << c.Circles
         << ", outlines " << c.Outlines << "), kept " << c.Kept << ", without flag "
         << c.WithoutFlag << ", in blocks " << c.InBlocks << "; LWPOLYLINE " << c.Lw << ", LINE "
         << c.Lines << ", other " << c.Other << "}";
}

struct PassRun {
    FixOutcome Outcome{};
    std::optional<std::string> Error;
    std::string Output; // empty when the pass left none
    FixReport Report;
};

PassRun RunOnce(std::string_view input, FixOptions options, bool plain) {
    // Without the joint check, which watches the start of every drawing,
    // the block-wise walk takes these small drawings from their start.
    options.CheckJoints = false;
    ScratchDir dir;
    WriteFile(dir / "in.dxf", input);
    PassRun run;
    try {
        run.Outcome =
            plain ? RunPlainCorrectionPass(dir / "in.dxf", dir / "out.dxf", options, run.Report)
                  : RunCorrectionPass(dir / "in.dxf", dir / "out.dxf", options, run.Report);
    } catch (const EConvertError& error) {
        run.Error = error.Message;
    }
    if (fs::exists(dir / "out.dxf")) run.Output = ReadFile(dir / "out.dxf");
    return run;
}

// A drawing's four forms: codes right-justified or bare, lines ending in LF
// or CR LF. The pass writes each line with CR LF and each code as it read it.
struct Form {
    const char* Name;
    bool Pairs;
    bool CrLf;

    std::string Input(std::string_view lf) const {
        const std::string text = Pairs ? BareCodes(lf) : std::string(lf);
        return CrLf ? WithCrLf(text) : text;
    }
    std::string Output(std::string_view lf) const {
        return WithCrLf(Pairs ? BareCodes(lf) : std::string(lf));
    }
};
constexpr Form Forms[] = {
    {"codes right-justified, LF", false, false},
    {"codes right-justified, CR LF", false, true},
    {"bare codes, LF", true, false},
    {"bare codes, CR LF", true, true},
};

// The summary with the reading left out: every form must count alike.
std::string SummaryOf(FixReport report) {
    report.ReadAsPairs = false;
    return words::SummaryText(report, words::Language::English);
}

// Runs `input` (LF text, codes right-justified) in every form through both
// passes: each must end in `outcome`, write `expected` in the form's own
// codes (nothing when the outcome leaves no copy), and, completed, count
// `counts`.
void ExpectPass(std::string_view input, const FixOptions& options, std::string_view expected,
                const Counts& counts, FixOutcome outcome = FixOutcome::Completed) {
    std::optional<std::string> summary;
    for (const Form& form : Forms) {
        SCOPED_TRACE(form.Name);
        const std::string text = form.Input(input);
        const PassRun fast = RunOnce(text, options, false);
        const PassRun plain = RunOnce(text, options, true);
        ASSERT_FALSE(fast.Error) << *fast.Error;
        ASSERT_FALSE(plain.Error) << *plain.Error;
        EXPECT_EQ(fast.Outcome, outcome);
        EXPECT_EQ(plain.Outcome, outcome);
        EXPECT_EQ(fast.Output, OutputWritten(outcome) ? form.Output(expected) : "");
        EXPECT_EQ(plain.Output, fast.Output) << "the plain pass wrote otherwise";
        if (outcome != FixOutcome::Completed) continue;
        EXPECT_EQ(fast.Report.ReadAsPairs, form.Pairs);
        EXPECT_EQ(Counts::Of(fast.Report), counts);
        EXPECT_EQ(SummaryOf(plain.Report), SummaryOf(fast.Report));
        if (!summary) summary = SummaryOf(fast.Report);
        EXPECT_EQ(SummaryOf(fast.Report), *summary) << "the forms counted otherwise";
    }
}

// --- fixtures ---------------------------------------------------------------

const std::string Point = "  0\nPOINT\n 10\n1.23456\n";
const std::string Line = "  0\nLINE\n 10\n1.23456\n";
const std::string LineRounded = "  0\nLINE\n 10\n1.235\n";

std::string Seqend() {
    return "  0\nSEQEND\n  8\n0\n";
}

// A POLYLINE head with `flags` (none when empty) and its own point, whose Z
// is the polyline's elevation; then `more` groups.
std::string R12Head(std::string_view flags, std::string_view point = "0.0",
                    std::string_view more = "") {
    std::string head = "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n" + std::string(point) +
                       "\n 20\n" + std::string(point) + "\n 30\n5.55555\n";
    if (!flags.empty()) head += " 70\n" + std::string(flags) + "\n";
    return head + std::string(more);
}

std::string R12Vertex(std::string_view x, std::string_view y, std::string_view more = "") {
    return "  0\nVERTEX\n  8\n0\n 10\n" + std::string(x) + "\n 20\n" + std::string(y) +
           "\n 30\n7.77777\n" + std::string(more);
}

// A POLYLINE of two vertices, its bulges, widths and flags as they must
// stay, and its coordinates as written or rounded to two places.
std::string R12Polyline(std::string_view flags, bool rounded) {
    const std::string widths = " 40\n0.555\n 41\n0.555\n";
    if (!rounded)
        return R12Head(flags, "0.0", widths) +
               R12Vertex("1.23456", "-2.34567", " 42\n0.41421356\n") +
               R12Vertex("-1.005", "2.5", " 70\n    32\n 40\n1.23456\n") + Seqend();
    std::string head = "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0.00\n 20\n0.00\n 30\n5.56\n";
    if (!flags.empty()) head += " 70\n" + std::string(flags) + "\n";
    return head + widths +
           "  0\nVERTEX\n  8\n0\n 10\n1.23\n 20\n-2.35\n 30\n7.78\n 42\n0.41421356\n" +
           "  0\nVERTEX\n  8\n0\n 10\n-1.01\n 20\n2.50\n 30\n7.78\n 70\n    32\n 40\n1.23456\n" +
           Seqend();
}

const FixOptions R12Options{.FixR12Polylines = true};

// --- POLYLINE, VERTEX, SEQEND -----------------------------------------------

// Its flags close a POLYLINE when bit 1 is set and neither mesh bit (16, 64)
// is: such a polyline goes with all its VERTEXes and its SEQEND. The flags
// are a whole number among blanks in either reading.
TEST(GeometryRulesTest, AClosedPolylineGoesWithItsVerticesAndAnOpenOneIsRounded) {
    const struct {
        const char* Flags;
        bool Closed;
    } flags[] = {
        {"     1", true},  {"1", true},       {"     1 ", true}, {"   129", true},
        {"     9", true},  {"    17", false}, {"    65", false}, {"    16", false},
        {"    64", false}, {"   128", false}, {"     0", false}, {"     8", false},
    };
    for (const auto& f : flags) {
        SCOPED_TRACE(std::string("flags '") + f.Flags + "'");
        const std::string input = Section(Point + R12Polyline(f.Flags, false) + Line);
        const std::string kept = Section(Point + R12Polyline(f.Flags, true) + Line);
        if (f.Closed) {
            ExpectPass(input, R12Options, Section(Point + Line),
                       {.R12 = 1, .Removed = 1, .Outlines = 1, .Lines = 1, .Other = 1});
        } else {
            ExpectPass(input, R12Options, kept, {.R12 = 1, .Lines = 1, .Other = 1});
        }
        // Kept and rounded when nothing closed is to be removed.
        ExpectPass(input, FixOptions{.DeleteClosed = false, .FixR12Polylines = true}, kept,
                   {.R12 = 1, .Lines = 1, .Other = 1});
        // Off, as by default: copied as read, each entity counted as another,
        // and the POLYLINE counted too, for the user to be told of it.
        ExpectPass(input, FixOptions{}, input, {.R12 = 1, .Lines = 1, .Other = 5});
    }
}

TEST(GeometryRulesTest, WhereAClosedPolylineStandsLeavesWhatIsAroundItWhole) {
    const std::string closed = R12Polyline("     1", false);
    const std::string open = R12Polyline("     0", false);
    const std::string openRounded = R12Polyline("     0", true);
    const struct {
        const char* Name;
        std::string Entities;
        std::string Expected;
        Counts Counted;
    } cases[] = {
        // The "  0" before the section's first entity stays for what follows.
        {"first in its section",
         closed + Line,
         Line,
         {.R12 = 1, .Removed = 1, .Outlines = 1, .Lines = 1}},
        {"last in its section",
         Point + closed,
         Point,
         {.R12 = 1, .Removed = 1, .Outlines = 1, .Other = 1}},
        {"alone in its section", closed, "", {.R12 = 1, .Removed = 1, .Outlines = 1}},
        {"two in a row",
         Point + closed + closed + Line,
         Point + Line,
         {.R12 = 2, .Removed = 2, .Outlines = 2, .Lines = 1, .Other = 1}},
        {"two in a row, first in the section",
         closed + closed + Line,
         Line,
         {.R12 = 2, .Removed = 2, .Outlines = 2, .Lines = 1}},
        {"two in a row, the whole section",
         closed + closed,
         "",
         {.R12 = 2, .Removed = 2, .Outlines = 2}},
        {"between open ones",
         open + closed + open,
         openRounded + openRounded,
         {.R12 = 3, .Removed = 1, .Outlines = 1}},
        {"without vertices",
         Point + R12Head("     1") + Seqend() + Line,
         Point + Line,
         {.R12 = 1, .Removed = 1, .Outlines = 1, .Lines = 1, .Other = 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectPass(Section(c.Entities), R12Options, Section(c.Expected), c.Counted);
    }
}

// The POLYLINE's own point and every VERTEX's X, Y and Z, wherever their
// groups stand, to R12Places; nothing else, and no other kind's places.
TEST(GeometryRulesTest, OnlyPointsAreRoundedAndToTheirOwnPlaces) {
    const std::string lw = "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23456\n 20\n2.5\n";
    const struct {
        const char* Name;
        std::string Entities;
        FixOptions Options;
        std::string Expected;
        Counts Counted;
    } cases[] = {
        {"flags before the point",
         "  0\nPOLYLINE\n 70\n     0\n 10\n1.23456\n 20\n2.5\n 30\n-0.0051\n" +
             R12Vertex("1.23456", "9.99999") + Seqend(),
         R12Options,
         "  0\nPOLYLINE\n 70\n     0\n 10\n1.23\n 20\n2.50\n 30\n-0.01\n"
         "  0\nVERTEX\n  8\n0\n 10\n1.23\n 20\n10.00\n 30\n7.78\n" +
             Seqend(),
         {.R12 = 1}},
        {"no flags: open",
         R12Head("", "1.23456") + R12Vertex("1.23456", "0.5") + Seqend(),
         R12Options,
         "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n1.23\n 20\n1.23\n 30\n5.56\n"
         "  0\nVERTEX\n  8\n0\n 10\n1.23\n 20\n0.50\n 30\n7.78\n" +
             Seqend(),
         {.R12 = 1, .WithoutFlag = 1}},
        {"one place, LWPOLYLINEs at three",
         lw + R12Head("     0") + R12Vertex("1.23456", "0.5") + Seqend(),
         FixOptions{.PolylinePlaces = 3, .FixR12Polylines = true, .R12Places = 1},
         "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.235\n 20\n2.500\n"
         "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0.0\n 20\n0.0\n 30\n5.6\n 70\n     0\n"
         "  0\nVERTEX\n  8\n0\n 10\n1.2\n 20\n0.5\n 30\n7.8\n" +
             Seqend(),
         {.R12 = 1, .Lw = 1}},
        {"three places, LWPOLYLINEs left alone",
         lw + R12Head("     0") + R12Vertex("1.23456", "0.5") + Seqend(),
         FixOptions{.FixPolylines = false, .FixR12Polylines = true, .R12Places = 3},
         lw +
             "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0.000\n 20\n0.000\n 30\n5.556\n"
             " 70\n     0\n  0\nVERTEX\n  8\n0\n 10\n1.235\n 20\n0.500\n 30\n7.778\n" +
             Seqend(),
         {.R12 = 1, .Lw = 1}},
        {"a SEQEND's groups as read",
         R12Head("     0") + "  0\nSEQEND\n  8\n0\n 10\n1.23456\n",
         R12Options,
         "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0.00\n 20\n0.00\n 30\n5.56\n 70\n     0\n"
         "  0\nSEQEND\n  8\n0\n 10\n1.23456\n",
         {.R12 = 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectPass(Section(c.Entities), c.Options, Section(c.Expected), c.Counted);
    }
}

// A VERTEX list that is broken: one with no POLYLINE before it is some
// other entity; one that lacks its SEQEND ends at the next entity of
// another kind, which gets its own rule.
TEST(GeometryRulesTest, AVertexListEndsAtTheFirstEntityOfAnotherKind) {
    const std::string vertex = R12Vertex("1.23456", "2.5");
    const std::string closedOpen =
        R12Head("     1") + R12Vertex("1.23456", "2.5") + R12Vertex("3.5", "4.5");
    const std::string openRounded = "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0.00\n 20\n0.00\n"
                                    " 30\n5.56\n 70\n     0\n"
                                    "  0\nVERTEX\n  8\n0\n 10\n1.23\n 20\n2.50\n 30\n7.78\n";
    // Two halves of a circle, and a square, neither with its SEQEND.
    const std::string circle = R12Head("     1") + R12Vertex("1.0", "0.0", " 42\n1.0\n") +
                               R12Vertex("-1.0", "0.0", " 42\n1.0\n");
    const std::string square = R12Head("     1") + R12Vertex("0.0", "0.0") +
                               R12Vertex("1.23456", "0.0") + R12Vertex("1.23456", "1.0") +
                               R12Vertex("0.0", "1.0");
    const std::string squareRounded =
        "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0.00\n 20\n0.00\n 30\n5.56\n 70\n     1\n"
        "  0\nVERTEX\n  8\n0\n 10\n0.00\n 20\n0.00\n 30\n7.78\n"
        "  0\nVERTEX\n  8\n0\n 10\n1.23\n 20\n0.00\n 30\n7.78\n"
        "  0\nVERTEX\n  8\n0\n 10\n1.23\n 20\n1.00\n 30\n7.78\n"
        "  0\nVERTEX\n  8\n0\n 10\n0.00\n 20\n1.00\n 30\n7.78\n";
    const FixOptions lines{.FixLines = true, .FixR12Polylines = true};
    const FixOptions circles{.FixLines = true, .CirclesOnly = true, .FixR12Polylines = true};
    const struct {
        const char* Name;
        std::string Entities;
        FixOptions Options;
        std::string Expected;
        Counts Counted;
    } cases[] = {
        {"a VERTEX first in the section",
         vertex + Line,
         lines,
         vertex + LineRounded,
         {.Lines = 1, .Other = 1}},
        {"a VERTEX after a POINT",
         Point + vertex + Line,
         lines,
         Point + vertex + LineRounded,
         {.Lines = 1, .Other = 2}},
        {"a VERTEX after a whole polyline's SEQEND",
         R12Head("     0") + R12Vertex("1.23456", "2.5") + Seqend() + vertex,
         lines,
         openRounded + Seqend() + vertex,
         {.R12 = 1, .Other = 1}},
        {"a SEQEND alone",
         Point + Seqend() + Line,
         lines,
         Point + Seqend() + LineRounded,
         {.Lines = 1, .Other = 2}},
        {"no SEQEND, open, a LINE next",
         R12Head("     0") + R12Vertex("1.23456", "2.5") + Line,
         lines,
         openRounded + LineRounded,
         {.R12 = 1, .Lines = 1}},
        {"no SEQEND, open, the section's end next",
         R12Head("     0") + R12Vertex("1.23456", "2.5"),
         lines,
         openRounded,
         {.R12 = 1}},
        {"no SEQEND, closed, a LINE next",
         closedOpen + Line,
         lines,
         LineRounded,
         {.R12 = 1, .Removed = 1, .Outlines = 1, .Lines = 1}},
        {"no SEQEND, closed, the section's end next",
         Point + closedOpen,
         lines,
         Point,
         {.R12 = 1, .Removed = 1, .Outlines = 1, .Other = 1}},
        {"no SEQEND, closed, another POLYLINE next",
         closedOpen + R12Head("     0") + R12Vertex("1.23456", "2.5") + Seqend(),
         lines,
         openRounded + Seqend(),
         {.R12 = 2, .Removed = 1, .Outlines = 1}},
        {"no SEQEND, a circle counted as one",
         circle + Line,
         lines,
         LineRounded,
         {.R12 = 1, .Removed = 1, .Circles = 1, .Lines = 1}},
        {"no SEQEND, only circles: a circle goes",
         circle + Line,
         circles,
         LineRounded,
         {.R12 = 1, .Removed = 1, .Circles = 1, .Lines = 1}},
        {"no SEQEND, only circles: a square stays",
         square + Line,
         circles,
         squareRounded + LineRounded,
         {.R12 = 1, .Kept = 1, .Lines = 1}},
        {"no SEQEND, only circles: a square at the section's end",
         Point + square,
         circles,
         Point + squareRounded,
         {.R12 = 1, .Kept = 1, .Other = 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectPass(Section(c.Entities), c.Options, Section(c.Expected), c.Counted);
    }
}

// A drawing that ends inside a vertex list or a block definition ends early
// like any other: no copy.
TEST(GeometryRulesTest, ADrawingThatEndsInsideAVertexListOrABlockEndsEarly) {
    const std::string start = "  0\nSECTION\n  2\nENTITIES\n" + Point;
    const std::string blocks = "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nPLATE\n";
    const FixOptions keep{.DeleteClosed = false, .FixR12Polylines = true};
    const FixOptions circles{.CirclesOnly = true, .FixR12Polylines = true};
    const struct {
        const char* Name;
        std::string Input;
        FixOptions Options;
    } cases[] = {
        {"open, after a vertex", start + R12Head("     0") + R12Vertex("1.5", "2.5"), R12Options},
        {"closed, after a vertex", start + R12Head("     1") + R12Vertex("1.5", "2.5"), R12Options},
        {"closed, only circles", start + R12Head("     1") + R12Vertex("1.5", "2.5"), circles},
        {"closed, kept", start + R12Head("     1") + R12Vertex("1.5", "2.5"), keep},
        {"closed, at a code 0", start + R12Head("     1") + R12Vertex("1.5", "2.5") + "  0\n",
         R12Options},
        {"closed, only circles, at a code 0",
         start + R12Head("     1") + R12Vertex("1.5", "2.5") + "  0\n", circles},
        {"closed, after its SEQEND's type", start + R12Head("     1") + "  0\nSEQEND\n",
         R12Options},
        {"inside a block", blocks + Line, FixOptions{.FixBlocks = true}},
        {"inside a block, at a code 0", blocks + Line + "  0\n", FixOptions{.FixBlocks = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectPass(c.Input, c.Options, "", {}, FixOutcome::UnexpectedEnd);
    }
}

// --- the shape of a closed polyline ------------------------------------------

struct Vertex {
    double X = 0;
    double Y = 0;
    std::optional<std::string> Bulge;
};

std::string Number(double value, int places = 6) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return text;
}

// `sides` vertices on a circle, the fourth `out` times as far from its
// centre, the first repeated at the end when `repeat`.
std::vector<Vertex> Polygon(int sides, double cx, double cy, double r, bool repeat = false,
                            double out = 1.0) {
    std::vector<Vertex> vertices;
    for (int i = 0; i < sides + (repeat ? 1 : 0); ++i) {
        const double angle = 2 * std::numbers::pi * (i % sides) / sides + 0.1;
        const double d = i % sides == 3 ? r * out : r;
        vertices.push_back({cx + d * std::cos(angle), cy + d * std::sin(angle), {}});
    }
    return vertices;
}

std::vector<Vertex> WithBulge(std::vector<Vertex> vertices, const char* bulge) {
    vertices.front().Bulge = bulge;
    return vertices;
}

const std::vector<Vertex> Square{{0, 0, {}}, {1, 0, {}}, {1, 1, {}}, {0, 1, {}}};

// A closed LWPOLYLINE through `vertices`, written with six places, or as the
// pass rounds it to two.
std::string LwOf(const std::vector<Vertex>& vertices, bool rounded = false) {
    const int places = rounded ? 2 : 6;
    std::string text = "  0\nLWPOLYLINE\n  8\n0\n 90\n        " + std::to_string(vertices.size()) +
                       "\n 70\n     1\n 43\n" + (rounded ? "0.00" : "0.0") + "\n";
    for (const Vertex& v : vertices) {
        text += " 10\n" + Number(v.X, places) + "\n 20\n" + Number(v.Y, places) + "\n";
        if (v.Bulge) text += " 42\n" + *v.Bulge + "\n";
    }
    return text;
}

std::string R12Of(const std::vector<Vertex>& vertices) {
    std::string text = R12Head("     1");
    for (const Vertex& v : vertices)
        text += R12Vertex(Number(v.X), Number(v.Y), v.Bulge ? " 42\n" + *v.Bulge + "\n" : "");
    return text + Seqend();
}

// Only circles go when CirclesOnly asks: two vertices whose bulges are both
// 1 or both -1, or eight or more without bulges, all within 1 % of one
// distance from their centroid; a last vertex that repeats the first is no
// vertex of its own. The others stay, as they would with nothing removed.
// Without CirclesOnly every closed one goes, counted by its shape.
TEST(GeometryRulesTest, OnlyCirclesGoWhenOnlyCirclesAreAskedFor) {
    const std::string one = "1.0";
    const struct {
        const char* Name;
        std::vector<Vertex> Vertices;
        bool Circle;
    } shapes[] = {
        {"two halves turning left", {{1, 0, one}, {-1, 0, one}}, true},
        {"two halves turning right", {{2.5, 3, "-1.0"}, {2.5, -1, "-1"}}, true},
        {"two halves, bulges written otherwise", {{1, 0, "1"}, {-1, 0, "+1.000"}}, true},
        {"two halves, the first repeated", {{1, 0, one}, {-1, 0, one}, {1, 0, {}}}, true},
        {"two halves there and back", {{1, 0, one}, {-1, 0, "-1.0"}}, false},
        {"one half and a chord", {{1, 0, one}, {-1, 0, {}}}, false},
        {"two flatter arcs", {{1, 0, "0.5"}, {-1, 0, "0.5"}}, false},
        {"three halves", {{1, 0, one}, {-1, 0, one}, {0, 2, one}}, false},
        {"an octagon", Polygon(8, 0, 0, 5), true},
        {"an octagon, the first repeated", Polygon(8, 0, 0, 5, true), true},
        {"sixteen sides far from the origin", Polygon(16, 12345.678, -9876.543, 2.5), true},
        {"an octagon, one vertex 0.5 % out", Polygon(8, 1, 1, 10, false, 1.005), true},
        // Within 1 % of one distance, though not of their mean distance.
        {"an octagon, one vertex 1.5 % out", Polygon(8, 1, 1, 10, false, 1.015), true},
        {"an octagon, one vertex 3 % out", Polygon(8, 1, 1, 10, false, 1.03), false},
        {"an octagon with one bulge", WithBulge(Polygon(8, 0, 0, 5), "0.1"), false},
        {"a heptagon", Polygon(7, 0, 0, 5), false},
        // Eight vertices listed, seven of them its own.
        {"a heptagon, the first repeated", Polygon(7, 0, 0, 5, true), false},
        {"a square", Square, false},
        {"a square of eight vertices",
         {{0, 0, {}},
          {1, 0, {}},
          {2, 0, {}},
          {2, 1, {}},
          {2, 2, {}},
          {1, 2, {}},
          {0, 2, {}},
          {0, 1, {}}},
         false},
    };
    const FixOptions circles{.CirclesOnly = true, .FixR12Polylines = true};
    const FixOptions all{.FixR12Polylines = true};
    const FixOptions keep{.DeleteClosed = false, .FixR12Polylines = true};
    for (const auto& shape : shapes) {
        for (const bool r12 : {false, true}) {
            SCOPED_TRACE(std::string(shape.Name) + (r12 ? ", POLYLINE" : ", LWPOLYLINE"));
            const std::string polyline = r12 ? R12Of(shape.Vertices) : LwOf(shape.Vertices);
            const std::string input = Section(Point + polyline + Line);
            const std::string without = Section(Point + Line);
            const Counts around{.R12 = r12, .Lw = !r12, .Lines = 1, .Other = 1};
            Counts counted = around;
            if (shape.Circle) {
                counted.Removed = counted.Circles = 1;
                ExpectPass(input, circles, without, counted);
            } else {
                // Kept, it is rounded as if nothing closed were removed.
                const std::string kept = RunOnce(input, keep, false).Output;
                ASSERT_NE(kept.find("LINE"), std::string::npos);
                counted.Kept = 1;
                ExpectPass(input, circles, test::WithoutCr(kept), counted);
            }
            counted = around;
            counted.Removed = 1;
            ++(shape.Circle ? counted.Circles : counted.Outlines);
            ExpectPass(input, all, without, counted);
        }
    }
}

// A value is read for the shape test alike wherever it stands: in the
// reader's buffer, with other lines' bytes after it, or alone. Whatever is
// no number rules a circle out. The table holds the forms at the edges of
// the quick reading (the bytes either side of the digits, sixteen and more
// characters); the random texts, every place of the point.
TEST(GeometryRulesTest, ShapeValuesAreReadAlikeWhereverTheyStand) {
    const struct {
        const char* Text;
        std::optional<double> Value;
    } cases[] = {
        {"0", 0.0},
        {"-0.5", -0.5},
        {"12.", 12.0},
        {".25", 0.25},
        {"-.25", -0.25},
        {"1234567890123456", 1234567890123456.0},
        {"-0.00000000000001", -1e-14},
        {"739329.104321829261", 739329.104321829261},
        {"-54044.91668568846", -54044.91668568846},
        {"12345678901234567", 12345678901234567.0},
        {"000000000000001.5000", 1.5},
        {"1234567890123456789012.5", 1234567890123456789012.5},
        {"123456789012345678901234567", 123456789012345678901234567.0},
        {"+1.5", 1.5},
        {"1e3", 1000.0},
        {"1.23456789012345e+10", 12345678901.2345},
        {" 2.5", 2.5},
        {"2.5 ", 2.5},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
        {"--1", std::nullopt},
        {"1-", std::nullopt},
        {"12a", std::nullopt},
        {"1/2", std::nullopt},
        {"1:2", std::nullopt},
        {"0.1234567890123456789x", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
    };
    // What follows a value in the buffer: digits, which must not be read.
    const std::string after = "\n98765432109876543210987654321098";
    auto check = [&](const std::string& text, std::optional<double> want) {
        SCOPED_TRACE("'" + text + "'");
        const std::string buffer = text + after;
        for (const bool padded : {false, true}) {
            double got = 0;
            const std::string_view value =
                padded ? std::string_view(buffer).substr(0, text.size()) : std::string_view(text);
            ASSERT_EQ(ReadShapeNumber(value, padded, got), want.has_value()) << "padded " << padded;
            if (want) {
                EXPECT_NEAR(got, *want, std::fabs(*want) * 1e-14) << "padded " << padded;
            }
        }
    };
    for (const auto& c : cases)
        check(c.Text, c.Value);
    std::mt19937 random(17);
    for (int i = 0; i < 3000; ++i) {
        std::string text = random() % 2 != 0 ? "-" : "";
        const unsigned digits = 1 + random() % 22;
        const unsigned point = random() % (digits + 2); // past the digits: none
        for (unsigned d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (point == digits) text += '.';
        check(text, std::strtod(text.c_str(), nullptr));
    }
}

// What closes an LWPOLYLINE is the same when only circles go: its flag line
// exactly "     1" in the line reading, the value 1 among blanks in the
// pair reading. A circle not closed is no closed polyline at all.
TEST(GeometryRulesTest, OnlyCirclesGoTakesTheClosedMarkOfEachReading) {
    const struct {
        const char* Flag;
        bool ClosedInLines;
        bool ClosedInPairs;
    } flags[] = {
        {"     1", true, true},   {"1", false, true},       {" 1 ", false, true},
        {"   129", false, false}, {"     0", false, false},
    };
    const FixOptions circles{.CirclesOnly = true};
    for (const auto& f : flags) {
        const std::string polyline = "  0\nLWPOLYLINE\n 70\n" + std::string(f.Flag) +
                                     "\n 10\n1.0\n 20\n0.5\n 42\n1.0\n 10\n-1.0\n 20\n0.5\n"
                                     " 42\n1.0\n";
        const std::string rounded = "  0\nLWPOLYLINE\n 70\n" + std::string(f.Flag) +
                                    "\n 10\n1.00\n 20\n0.50\n 42\n1.0\n 10\n-1.00\n 20\n0.50\n"
                                    " 42\n1.0\n";
        for (const Form& form : Forms) {
            SCOPED_TRACE(std::string("flag '") + f.Flag + "', " + form.Name);
            const bool closed = form.Pairs ? f.ClosedInPairs : f.ClosedInLines;
            const std::string text = form.Input(Section(Point + polyline + Line));
            for (const bool plain : {false, true}) {
                const PassRun run = RunOnce(text, circles, plain);
                EXPECT_EQ(run.Output, form.Output(Section(Point + (closed ? "" : rounded) + Line)))
                    << "plain " << plain;
                EXPECT_EQ(run.Report.ClosedRemovedCircles, closed ? 1u : 0u) << "plain " << plain;
            }
        }
    }
}

// The length of `lfText` held as the pass holds it, in the form `form`
// gives it: each line with CR LF.
std::size_t HeldSize(const Form& form, std::string_view lfText) {
    const std::string text = form.Pairs ? BareCodes(lfText) : std::string(lfText);
    return text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A closed polyline of more text than the pass holds to judge it is kept,
// rounded just as it would be with nothing closed removed, wherever in its
// groups the limit falls. Each one here would be a circle: two halves, with
// a long run of application data before its vertices.
TEST(GeometryRulesTest, AClosedPolylineTooLargeToHoldIsKeptAndRounded) {
    const std::size_t limit = HeldHead::MaxShapeSize;
    const std::string group = "1000\n" + std::string(60, 'x') + "\n";
    // What follows must be left as it would be: a VERTEX after a SEQEND is
    // no polyline's.
    const std::string after = R12Vertex("9.87654", "0.5") + Line;
    const FixOptions circles{.CirclesOnly = true, .FixR12Polylines = true};
    const FixOptions keep{.DeleteClosed = false, .FixR12Polylines = true};
    const struct {
        const char* Name;
        std::string Head;
        std::string Vertices;
    } kinds[] = {
        {"LWPOLYLINE", "  0\nLWPOLYLINE\n  8\n0\n 90\n        2\n 70\n     1\n",
         " 10\n1.23456\n 20\n5.55555\n 42\n1.0\n 10\n-3.33333\n 20\n5.55555\n 42\n1.0\n"},
        {"POLYLINE", R12Head("     1"),
         R12Vertex("1.23456", "5.55555", " 42\n1.0\n") +
             R12Vertex("-3.33333", "5.55555", " 42\n1.0\n") + Seqend()},
    };
    for (const auto& kind : kinds) {
        // Held, the polyline runs from its type line through the code 0
        // after it: padded to `size` bytes of that in `form`.
        auto padded = [&](const Form& form, std::size_t size) {
            const std::size_t zero = HeldSize(form, "  0\n");
            const std::size_t padding =
                size - (HeldSize(form, kind.Head + kind.Vertices + "  0\n") - zero);
            std::string polyline = kind.Head;
            for (std::size_t k = 0; k < (padding - 8) / 68; ++k)
                polyline += group;
            polyline += "1000\n" + std::string((padding - 8) % 68, 'y') + "\n" + kind.Vertices;
            EXPECT_EQ(HeldSize(form, polyline + "  0\n") - zero, size);
            return polyline;
        };
        // `over` bytes past the limit, the line that crosses it is the last
        // for 1 and moves up through the vertices as `over` grows.
        const std::size_t range = HeldSize(Forms[0], kind.Vertices) + 80;
        for (std::size_t over = 1; over < range; over += 9) {
            for (const Form& form : Forms) {
                // Every step in one form, the others at a few.
                if (&form != &Forms[0] && over % 4 != 1) continue;
                SCOPED_TRACE(std::string(kind.Name) + ", " + std::to_string(over) +
                             " bytes over, " + form.Name);
                const std::string text =
                    form.Input(Section(Point + padded(form, limit + over) + after));
                const PassRun reference = RunOnce(text, keep, false);
                ASSERT_EQ(reference.Outcome, FixOutcome::Completed);
                ASSERT_NE(reference.Output.find("\r\n1.23\r\n"), std::string::npos);
                for (bool plain : {false, true}) {
                    const PassRun run = RunOnce(text, circles, plain);
                    EXPECT_EQ(run.Outcome, FixOutcome::Completed) << "plain " << plain;
                    EXPECT_TRUE(run.Output == reference.Output)
                        << "plain " << plain << ": not kept as it would be";
                    Counts counted = Counts::Of(reference.Report);
                    counted.Kept = 1;
                    EXPECT_EQ(Counts::Of(run.Report), counted) << "plain " << plain;
                }
            }
        }
        // At the limit it is held whole, judged, and removed.
        const std::string removed = RunOnce(Section(Point + after), circles, false).Output;
        const std::string whole = Section(Point + padded(Forms[0], limit) + after);
        for (bool plain : {false, true}) {
            const PassRun run = RunOnce(whole, circles, plain);
            EXPECT_EQ(run.Report.ClosedRemoved, 1u) << kind.Name << ", plain " << plain;
            EXPECT_TRUE(run.Output == removed) << kind.Name << ", plain " << plain;
        }
    }
}

// --- block definitions ------------------------------------------------------

std::string Blocks(std::string_view definitions) {
    return "  0\nSECTION\n  2\nBLOCKS\n" + std::string(definitions) + "  0\nENDSEC\n";
}

// A block definition: its BLOCK (with a base point, which stays as read),
// `entities`, and its ENDBLK.
std::string Block(std::string_view entities) {
    return "  0\nBLOCK\n  8\n0\n  2\nPLATE\n 70\n     0\n 10\n1.23456\n 20\n2.34567\n 30\n0.0\n"
           "  3\nPLATE\n" +
           std::string(entities) + "  0\nENDBLK\n  8\n0\n";
}

TEST(GeometryRulesTest, BlockDefinitionsGetTheRulesOfTheEntities) {
    const std::string lwOpen = "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23456\n";
    const std::string lwOpenRounded = "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23\n";
    const std::string lwCircle = LwOf({{1, 0, "1.0"}, {-1, 0, "1.0"}});
    const std::string circle = "  0\nCIRCLE\n 10\n1.23456\n 40\n2.5\n";
    const std::string r12 = R12Polyline("     0", false);
    const std::string r12Rounded = R12Polyline("     0", true);
    const std::string r12Closed = R12Polyline("     1", false);
    // Between definitions: no rule reaches it.
    const std::string loose = "  0\nLINE\n 10\n9.87654\n";
    const std::string part = Line + LwOf(Square) + lwOpen + r12 + circle;
    const std::string partRounded = LineRounded + lwOpenRounded + r12Rounded + circle;
    // The entities section, and its counts, whatever the blocks hold.
    const std::string entities = Point + lwOpen;
    const std::string entitiesRounded = Point + lwOpenRounded;
    auto with = [](Counts c) {
        c.Lw = 1;
        c.Other = 1;
        return c;
    };
    const FixOptions all{.FixLines = true, .FixR12Polylines = true, .FixBlocks = true};
    const struct {
        const char* Name;
        std::string Blocks;
        FixOptions Options;
        std::string Expected;
        Counts Counted;
    } cases[] = {
        // Copied as read, and counted all the same (the entity between
        // definitions is in none), as the walk counts them.
        {"blocks not asked for: as read", Block(part) + loose + Block(lwCircle),
         FixOptions{.FixLines = true, .FixR12Polylines = true},
         Block(part) + loose + Block(lwCircle), with({.InBlocks = 6})},
        {"every rule inside a definition, none outside", Block(part) + loose + Block(part), all,
         Block(partRounded) + loose + Block(partRounded),
         with({.R12 = 2, .Removed = 2, .Outlines = 2, .InBlocks = 10})},
        {"LINEs left alone", Block(part), FixOptions{.FixR12Polylines = true, .FixBlocks = true},
         Block(Line + lwOpenRounded + r12Rounded + circle),
         with({.R12 = 1, .Removed = 1, .Outlines = 1, .InBlocks = 5})},
        {"POLYLINEs left alone but counted, their VERTEXes entities of their own", Block(part),
         FixOptions{.FixLines = true, .FixBlocks = true},
         Block(LineRounded + lwOpenRounded + r12 + circle),
         with({.R12 = 1, .Removed = 1, .Outlines = 1, .InBlocks = 8})},
        {"only circles", Block(lwCircle + LwOf(Square) + r12Closed),
         FixOptions{
             .FixLines = true, .CirclesOnly = true, .FixR12Polylines = true, .FixBlocks = true},
         Block(LwOf(Square, true) + R12Polyline("     1", true)),
         with({.R12 = 1, .Removed = 1, .Circles = 1, .Kept = 2, .InBlocks = 3})},
        {"a definition's first and last entities removed", Block(lwCircle + Line + r12Closed), all,
         Block(LineRounded),
         with({.R12 = 1, .Removed = 2, .Circles = 1, .Outlines = 1, .InBlocks = 3})},
        {"an empty definition", Block("") + Block(Line), all, Block("") + Block(LineRounded),
         with({.InBlocks = 1})},
        {"an entity before the first definition", loose + Block(Line), all,
         loose + Block(LineRounded), with({.InBlocks = 1})},
        {"a definition that never ends", "  0\nBLOCK\n  2\nPLATE\n 10\n1.23456\n" + Line + lwCircle,
         all, "  0\nBLOCK\n  2\nPLATE\n 10\n1.23456\n" + LineRounded,
         with({.Removed = 1, .Circles = 1, .InBlocks = 2})},
        {"an empty section", "", all, "", with({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectPass(Section(entities, Blocks(c.Blocks)), c.Options,
                   Section(entitiesRounded, Blocks(c.Expected)), c.Counted);
    }

    // Blocks after the entities, and no blocks at all.
    const std::string start(test::SectionStart);
    ExpectPass(start + entities + "  0\nENDSEC\n" + Blocks(Block(part)) + "  0\nEOF\n", all,
               start + entitiesRounded + "  0\nENDSEC\n" + Blocks(Block(partRounded)) +
                   "  0\nEOF\n",
               with({.R12 = 1, .Removed = 1, .Outlines = 1, .InBlocks = 5}));
    ExpectPass(Section(entities), all, Section(entitiesRounded), with({}));
}

// --- generated drawings -----------------------------------------------------

std::string Generated(std::uint64_t seed, bool r12, bool blocks, bool crLf, bool bare) {
    std::string text;
    gen::StringSink sink(text);
    gen::DrawingOptions options;
    options.TargetBytes = 2'000'000;
    options.Seed = seed;
    options.R12Polylines = r12;
    options.Blocks = blocks;
    options.CrLf = crLf;
    options.BareCodes = bare;
    gen::DrawingGenerator(options, sink).Run();
    return text;
}

// Large drawings of every kind the generator makes, through many buffers:
// the fast pass and the plain one agree on every choice of rules.
TEST(GeometryRulesTest, TheFastPassAgreesWithThePlainOneOnGeneratedDrawings) {
    const struct {
        const char* Name;
        std::string Text;
    } drawings[] = {
        {"POLYLINEs, CR LF", Generated(11, true, false, true, false)},
        {"POLYLINEs, bare codes, LF", Generated(12, true, false, false, true)},
        {"POLYLINEs in blocks, CR LF", Generated(13, true, true, true, false)},
        {"POLYLINEs in blocks, bare codes, CR LF", Generated(14, true, true, true, true)},
        {"LWPOLYLINEs in blocks, LF", Generated(15, false, true, false, false)},
    };
    const FixOptions optionSets[] = {
        {.FixLines = true, .FixR12Polylines = true},
        {.FixLines = true, .CirclesOnly = true, .FixR12Polylines = true, .FixBlocks = true},
        {.DeleteClosed = false,
         .PolylinePlaces = 1,
         .FixR12Polylines = true,
         .R12Places = 3,
         .FixBlocks = true},
        {.PolylinePlaces = 3, .FixR12Polylines = true, .R12Places = 1, .FixBlocks = true},
        {.CirclesOnly = true, .FixBlocks = true},
    };
    for (const auto& d : drawings) {
        for (std::size_t k = 0; k < std::size(optionSets); ++k) {
            SCOPED_TRACE(std::string(d.Name) + ", options " + std::to_string(k));
            const PassRun fast = RunOnce(d.Text, optionSets[k], false);
            const PassRun plain = RunOnce(d.Text, optionSets[k], true);
            ASSERT_FALSE(fast.Error || plain.Error);
            EXPECT_EQ(fast.Outcome, FixOutcome::Completed);
            EXPECT_EQ(plain.Outcome, fast.Outcome);
            EXPECT_EQ(words::SummaryText(plain.Report, words::Language::English),
                      words::SummaryText(fast.Report, words::Language::English));
            EXPECT_TRUE(plain.Output == fast.Output) << "the outputs differ";
        }
    }
}

// The same closed polylines are found whichever way they are removed: those
// only circles removes are those counted as circles when all go, and those
// it keeps the others. The entities section's counts do not depend on the
// blocks, and blocks left alone are copied as read.
TEST(GeometryRulesTest, TheModesOfRemovalAgreeOnGeneratedDrawings) {
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare codes" : "codes right-justified");
        const std::string text = Generated(21 + bare, true, true, true, bare);
        const PassRun all = RunOnce(text, {.FixR12Polylines = true, .FixBlocks = true}, false);
        const PassRun circles =
            RunOnce(text, {.CirclesOnly = true, .FixR12Polylines = true, .FixBlocks = true}, false);
        const PassRun keep = RunOnce(
            text, {.DeleteClosed = false, .FixR12Polylines = true, .FixBlocks = true}, false);
        const PassRun noBlocks = RunOnce(text, {.FixR12Polylines = true}, false);
        for (const PassRun* run : {&all, &circles, &keep, &noBlocks})
            ASSERT_EQ(run->Outcome, FixOutcome::Completed);
        const Counts a = Counts::Of(all.Report);
        const Counts c = Counts::Of(circles.Report);
        const Counts k = Counts::Of(keep.Report);
        EXPECT_GT(a.Circles, 0u);
        EXPECT_GT(a.Outlines, 0u);
        EXPECT_EQ(a.Removed, a.Circles + a.Outlines);
        EXPECT_EQ(c.Removed, c.Circles);
        EXPECT_EQ(c.Outlines, 0u);
        EXPECT_EQ(c.Removed, a.Circles);
        EXPECT_EQ(c.Kept, a.Outlines);
        EXPECT_EQ(k.Removed + k.Kept, 0u);
        EXPECT_GT(a.InBlocks, 0u);
        for (const Counts* counts : {&c, &k}) {
            EXPECT_EQ(counts->R12, a.R12);
            EXPECT_EQ(counts->InBlocks, a.InBlocks);
        }
        // The blocks copied are counted as the walk of them counts.
        const Counts n = Counts::Of(noBlocks.Report);
        EXPECT_EQ(n.InBlocks, a.InBlocks);
        EXPECT_EQ(noBlocks.Report.LeftBlockEntities, a.InBlocks);
        EXPECT_EQ(all.Report.LeftBlockEntities + all.Report.LeftR12Polylines, 0u);
        // So are the POLYLINEs left as read, the blocks' ones among them.
        const PassRun noR12 = RunOnce(text, {.FixBlocks = true}, false);
        EXPECT_GT(a.R12, 0u);
        EXPECT_EQ(noR12.Report.R12Polylines, a.R12);
        EXPECT_EQ(noR12.Report.LeftR12Polylines, a.R12);
        // Without the POLYLINEs corrected, their VERTEXes and SEQENDs in the
        // blocks count apart, walked or copied.
        const PassRun neither = RunOnce(text, {}, false);
        EXPECT_GT(noR12.Report.BlockEntities, a.InBlocks);
        EXPECT_EQ(neither.Report.BlockEntities, noR12.Report.BlockEntities);
        EXPECT_EQ(neither.Report.LeftBlockEntities, noR12.Report.BlockEntities);
        // The POLYLINEs of the entities section alone, the blocks not walked.
        EXPECT_GT(neither.Report.R12Polylines, 0u);
        EXPECT_LT(neither.Report.R12Polylines, a.R12);
        EXPECT_EQ(neither.Report.LeftR12Polylines, neither.Report.R12Polylines);
        EXPECT_EQ(std::tie(n.Lw, n.Lines, n.Other), std::tie(a.Lw, a.Lines, a.Other));
        // Up to the entities section the copy without blocks is the drawing;
        // from there on the two copies are alike.
        const std::string marker = bare ? "\r\n2\r\nENTITIES\r\n" : "\r\n  2\r\nENTITIES\r\n";
        const std::size_t inText = text.find(marker);
        const std::size_t inAll = all.Output.find(marker);
        ASSERT_NE(inText, std::string::npos);
        ASSERT_NE(inAll, std::string::npos);
        EXPECT_TRUE(noBlocks.Output.compare(0, inText, text, 0, inText) == 0);
        EXPECT_FALSE(all.Output.compare(0, inAll, text, 0, inText) == 0)
            << "nothing in the blocks was corrected";
        EXPECT_TRUE(noBlocks.Output.substr(inText) == all.Output.substr(inAll));
    }
}

} // namespace
} // namespace tarvilo
