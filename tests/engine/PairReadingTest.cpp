// Drawings whose group codes are not right-justified are read as code/value
// pairs, with the same rules on the same groups as the right-justified ones.
#include "TestSupport.h"
#include "engine/CorrectionPass.h"

#include "engine/io/LineReader.h"
#include "words/Report.h"

#include <gtest/gtest.h>

namespace tarvilo {
namespace {

using test::BareCodes;
using test::Pass;
using test::RunPass;
using test::WithCrLf;

// A drawing in millimetres around `entities`.
std::string Drawing(std::string_view entities) {
    return test::Section(entities, test::HeaderSection("  9\n$INSUNITS\n 70\n     4\n"));
}

TEST(PairReadingTest, BothFormsOfADrawingGetTheSameCorrections) {
    struct Case {
        const char* Name;
        std::string Input;
    } cases[] = {
        {"the worked example",
         Drawing("  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     1\n 10\n1.5\n 20\n2.5\n"
                 "  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     0\n 43\n0.0\n 10\n10.1234\n"
                 " 20\n20.5678\n 40\n0.1234\n  0\nLINE\n  8\n0\n 10\n5.1234\n 20\n7.98765\n"
                 " 30\n0.0\n 11\n10.5\n 21\n0.0\n 31\n0.0\n")},
        {"closed polylines in a row, not first",
         Drawing("  0\nPOINT\n 10\n1.5\n  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n"
                 "  0\nLWPOLYLINE\n 70\n     1\n 10\n2.0\n  0\nCIRCLE\n 40\n1.23456\n")},
        {"a head before the flag, another flag value",
         Drawing("  0\nLWPOLYLINE\n 10\n1.23456\n 70\n   129\n 10\n1.23456\n 20\n-0.005\n")},
        {"a polyline without a flag", Drawing("  0\nLWPOLYLINE\n 10\n1.23456\n 20\n9.9999\n")},
        {"exponents, whole numbers and carries",
         Drawing("  0\nLINE\n 10\n1.5E+02\n 20\n7\n 30\n-0.9999\n 11\n99.9996\n")},
        {"an empty section", Drawing("")},
        {"no entity section", test::HeaderSection("") + "  0\nEOF\n"},
        {"ends inside an entity",
         "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.23456\n 20\n2.5\n"},
        {"a value that is no number", Drawing("  0\nLINE\n 10\n1.5\n 20\n1.2x\n")},
    };
    const FixOptions options{.FixLines = true};
    for (const Case& c : cases) {
        const std::string bare = BareCodes(c.Input);
        for (bool crLf : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (crLf ? ", CR LF" : ", LF"));
            const test::Ending justifiedEnding =
                test::RunCatching(crLf ? WithCrLf(c.Input) : c.Input, options);
            const test::Ending pairsEnding =
                test::RunCatching(crLf ? WithCrLf(bare) : bare, options);
            EXPECT_EQ(justifiedEnding.Error.has_value(), pairsEnding.Error.has_value());
            if (justifiedEnding.Error) continue;
            const Pass& justified = justifiedEnding.Result;
            const Pass& pairs = pairsEnding.Result;
            EXPECT_FALSE(justified.Report.ReadAsPairs);
            EXPECT_TRUE(pairs.Report.ReadAsPairs);
            EXPECT_EQ(justified.Outcome, pairs.Outcome);
            // Every code keeps its own form; the values come out alike.
            EXPECT_EQ(WithCrLf(BareCodes(test::WithoutCr(justified.Output))), pairs.Output);
            FixReport counted = justified.Report;
            counted.ReadAsPairs = true;
            EXPECT_EQ(words::SummaryText(counted, words::Language::English),
                      words::SummaryText(pairs.Report, words::Language::English));
            EXPECT_NE(words::SummaryText(pairs.Report, words::Language::English)
                          .find("read as code/value pairs"),
                      std::string::npos);
        }
    }
}

// What only the pair reading can tell: a value is never a code, whatever it
// reads, and a code line must be an integer.
TEST(PairReadingTest, AValueIsNeverACodeAndACodeMustBeAnInteger) {
    const FixOptions options{.FixLines = true};
    struct Case {
        const char* Name;
        std::string Entities;
        std::string Expected; // as LF text
    } cases[] = {
        {"a layer named 0 does not end the entity", "0\nLINE\n8\n0\n10\n1.23456\n",
         "0\nLINE\n8\n0\n10\n1.235\n"},
        {"a layer named 10 is not a code", "0\nLINE\n8\n10\n20\n2.34567\n",
         "0\nLINE\n8\n10\n20\n2.346\n"},
        {"blanks and zeros around codes", " 0 \nLINE\n010\n1.23456\n  21  \n2.5\n",
         " 0 \nLINE\n010\n1.235\n  21  \n2.500\n"},
        {"a flag with blanks closes", "0\nLWPOLYLINE\n70\n 1 \n10\n1.0\n0\nPOINT\n", "0\nPOINT\n"},
        {"a flag of 129 does not", "0\nLWPOLYLINE\n70\n129\n10\n1.0\n",
         "0\nLWPOLYLINE\n70\n129\n10\n1.00\n"},
    };
    for (const Case& c : cases) {
        const std::string head = "0\nSECTION\n2\nENTITIES\n";
        const std::string tail = "0\nENDSEC\n0\nEOF\n";
        Pass pass = RunPass(head + c.Entities + tail, options);
        EXPECT_EQ(pass.Outcome, FixOutcome::Completed) << c.Name;
        EXPECT_EQ(pass.Output, WithCrLf(head + c.Expected + tail)) << c.Name;
    }

    // A code line that is not an integer: the pass stops, names the line,
    // and leaves no output.
    for (std::string_view badCode : {"abc", "1.5", "", "10 20"}) {
        Pass pass = RunPass("0\nSECTION\n2\nENTITIES\n0\nLINE\n" + std::string(badCode) + "\n1.5\n",
                            options);
        EXPECT_EQ(pass.Outcome, FixOutcome::BadGroupCode) << badCode;
        EXPECT_EQ(pass.Report.BadCodeLine, 7u) << badCode;
        EXPECT_EQ(StatusText(pass.Outcome, pass.Report),
                  "Неверный код группы в строке 7 файла DXF");
        EXPECT_EQ(pass.Output, "") << badCode;
    }
    Pass header = RunPass("999\ncomment\n0\nSECTION\n2\nHEADER\nabc\n0\n", options);
    EXPECT_EQ(header.Outcome, FixOutcome::BadGroupCode);
    EXPECT_EQ(header.Report.BadCodeLine, 7u);

    // Deep in a large drawing, past several of the reader's buffers, in the
    // copied entities and in a rounded one, with either line end: the line
    // is counted across every buffer.
    for (const char* end : {"\n", "\r\n"}) {
        for (bool rounded : {false, true}) {
            std::string text =
                std::string("0") + end + "SECTION" + end + "2" + end + "ENTITIES" + end;
            std::uint64_t lines = 4;
            while (text.size() < 3 * LineReader::BufferSize + 1000) {
                text += std::string("0") + end + "POINT" + end + "10" + end + "1.5" + end;
                lines += 4;
            }
            text += std::string("0") + end + (rounded ? "LINE" : "POINT") + end + "x" + end;
            Pass deep = RunPass(text, options);
            EXPECT_EQ(deep.Outcome, FixOutcome::BadGroupCode);
            EXPECT_EQ(deep.Report.BadCodeLine, lines + 3) << rounded << " " << end;
        }
    }
}

// The code lines from the start through the first entity of ENTITIES tell
// the form: one written any other way than right-justified in three
// characters makes the drawing pairs. A section the line reading reaches
// that starts with a code 0 written otherwise is read as pairs from there.
TEST(PairReadingTest, TheCodesThroughTheFirstEntityDecide) {
    const std::string line = "  0\nLINE\n 10\n1.23456\n";
    const std::string rounded = "\r\n1.235\r\n";
    const std::string header = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n"
                               "  0\nENDSEC\n";
    const std::string entities = "  0\nSECTION\n  2\nENTITIES\n";
    const std::string tail = "  0\nENDSEC\n  0\nEOF\n";
    // Right-justified through several of the reader's buffers.
    std::string longHeader = "  0\nSECTION\n  2\nHEADER\n";
    while (longHeader.size() < 2 * LineReader::BufferSize)
        longHeader += "999\na comment line to make the header long\n";
    longHeader += "  0\nENDSEC\n";
    struct Case {
        const char* Name;
        std::string Input;
        bool Pairs;
        bool Rounded;
    } cases[] = {
        {"right-justified throughout", header + entities + line + tail, false, true},
        {"bare throughout", BareCodes(header + entities + line + tail), true, true},
        {"a right-justified header, bare entities",
         header + entities + BareCodes(line) + BareCodes(tail), true, true},
        {"codes right-justified in four characters",
         header + entities + "  0\nLINE\n  10\n1.23456\n" + tail, true, true},
        {"a blank after a code", header + entities + "  0\nLINE\n 10 \n1.23456\n" + tail, true,
         true},
        {"codes of four digits as they stand",
         header + entities + "  0\nLINE\n1001\nAPP\n 10\n1.23456\n" + tail, false, true},
        {"only the first entity is looked at", header + entities + line + BareCodes(line) + tail,
         false, true},
        {"a long right-justified header, bare entities",
         longHeader + entities + BareCodes(line) + BareCodes(tail), true, true},
        {"a line the pairs cannot read, codes right-justified",
         header + entities + "  0\nLINE\nstray\n 10\n1.23456\n" + tail, false, true},
        {"no section", "  0\nLINE\n10\n1.23456\n", false, false},
    };
    for (const Case& c : cases) {
        for (const bool lf : {true, false}) {
            const std::string input = lf ? c.Input : WithCrLf(c.Input);
            const Pass pass = RunPass(input, FixOptions{.FixLines = true});
            EXPECT_EQ(pass.Report.ReadAsPairs, c.Pairs) << c.Name;
            EXPECT_EQ(pass.Outcome,
                      c.Rounded ? FixOutcome::Completed : FixOutcome::NoEntitiesSection)
                << c.Name;
            EXPECT_EQ(pass.Output.find(rounded) != std::string::npos, c.Rounded) << c.Name;
        }
    }
}

// Some exporters put a UTF-8 byte-order mark before the first line: it is
// no part of the first group code, in either form, and stays in the copy.
TEST(PairReadingTest, AByteOrderMarkAtTheStartIsSetAsideAndKept) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string drawing = Drawing("  0\nLINE\n 10\n1.23456\n");
    const FixOptions lines{.FixLines = true};
    const std::string corrected = RunPass(drawing, lines).Output;
    ASSERT_NE(corrected.find("\r\n1.235\r\n"), std::string::npos);
    const struct {
        const char* Name;
        std::string Input;
        bool Pairs;
    } cases[] = {
        {"right-justified codes", mark + drawing, false},
        {"bare codes", mark + BareCodes(drawing), true},
    };
    for (const auto& c : cases) {
        const Pass pass = RunPass(c.Input, lines);
        EXPECT_EQ(pass.Outcome, FixOutcome::Completed) << c.Name;
        EXPECT_EQ(pass.Report.ReadAsPairs, c.Pairs) << c.Name;
        EXPECT_EQ(pass.Output,
                  mark + (c.Pairs ? RunPass(BareCodes(drawing), lines).Output : corrected))
            << c.Name;
    }
    // Lines are still counted from the first.
    const Pass bad = RunPass(mark + "0\nSECTION\nxx\nENTITIES\n", lines);
    EXPECT_EQ(bad.Outcome, FixOutcome::BadGroupCode);
    EXPECT_EQ(bad.Report.BadCodeLine, 3u);
}

} // namespace
} // namespace tarvilo
