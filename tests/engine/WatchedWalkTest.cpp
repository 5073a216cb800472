// A pass whose walk is watched writes the same copy as one that is not, and
// tells the groups of the entities it corrects (to the shape reader, and
// here to a recorder).
#include "TestSupport.h"
#include "engine/CorrectionPass.h"
#include "engine/WatchedPass.h"
#include "words/Report.h"

#include <gtest/gtest.h>

namespace tarvilo {
namespace {

using test::BareCodes;
using test::Ending;
using test::Pass;
using test::RunCatching;
using test::RunPass;
using test::Section;

// Writes down what it is told, one line a call.
class Recorder final : public GroupListener {
  public:
    // Open_ holds the walk to its order of calls: begin, groups, end, with no entity inside
    // another. A break fails the test at once, even where the log is never compared.
    void BeginEntity(std::string_view type) override {
        EXPECT_FALSE(Open_) << "an entity began inside another";
        Open_ = true;
        Log += "begin " + std::string(type) + "\n";
    }
    void Group(int code, std::string_view read, std::string_view written) override {
        EXPECT_TRUE(Open_) << "a group outside an entity";
        ++Groups;
        // Long lines are cut by the reader; their first bytes are enough here.
        Log += std::to_string(code) + " " + std::string(read.substr(0, 16));
        // The whole texts are compared, not the 16 bytes logged, so a change further along still
        // shows as an arrow.
        if (written != read) Log += " -> " + std::string(written.substr(0, 16));
        Log += "\n";
    }
    void EndEntity(bool removed) override {
        EXPECT_TRUE(Open_) << "an entity ended that never began";
        Open_ = false;
        Log += removed ? "removed\n" : "end\n";
    }

    std::string Log;
    // Lets the test of a huge head check that no group was lost without building the whole text
    // expected.
    std::size_t Groups = 0;

  private:
    bool Open_ = false;
};

// Everything a report holds, as one text to compare.
std::string Counted(const FixReport& r) {
    // The bars keep neighbouring values apart: without them, counts of 1 and 23 would read the
    // same as 12 and 3. As one string, a mismatch prints both reports in full.
    return words::SummaryText(r, words::Language::English) + " | " + r.LargestChange + " | " +
           std::to_string(r.Units) + " | " + std::to_string(r.BadCodeLine) + " | " +
           std::to_string(r.PolylinesWithoutFlag);
}

// Runs each input in both readings under four sets of options, twice each: 11 cases make 88 pairs
// of passes. Within a pair the listener is the only difference, so any difference in error,
// outcome, bytes or report comes from watching.
TEST(WatchedWalkTest, TheCopyIsTheSameByteForByteWhenWatched) {
    // Lines too long for the reader's buffer, and a head too long to hold.
    const std::string longValue(300 * 1024, '7');
    // The flag comes only after all these vertices, so whether the polyline is closed stays
    // unknown for more than 5 MiB of text.
    std::string longHead = "  0\nLWPOLYLINE\n";
    for (int i = 0; longHead.size() <= 5 * 1024 * 1024; ++i)
        longHead += " 10\n" + std::to_string(i) + ".123456\n 20\n-1.98765\n";
    // Only here does the head turn out to be closed, and one more coordinate follows the flag.
    longHead += " 70\n     1\n 10\n1.23456\n";

    // Not all of these are whole drawings: some stop inside a head or a body, one without its last
    // line feed, and one holds a value that is no number. Watched and plain passes must agree on
    // how they end there as well.
    struct Case {
        const char* Name;
        std::string Input;
    } cases[] = {
        {"the worked example",
         Section("  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     1\n 10\n1.5\n 20\n2.5\n"
                 "  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     0\n 43\n0.0\n 10\n10.1234\n"
                 " 20\n20.5678\n 40\n0.1234\n  0\nLINE\n  8\n0\n 10\n5.1234\n 20\n7.98765\n"
                 " 30\n0.0\n 11\n10.5\n 21\n0.0\n 31\n0.0\n")},
        {"no flag, bulges, a value reading '  0', closed ones not first",
         Section(
             "  0\nTEXT\n  1\n  0\nLWPOLYLINE\n 10\n1.23456\n 20\n9.9999\n 42\n0.5\n"
             " 10\n-3.14159\n 20\n2.71828\n  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n"
             "  0\nLWPOLYLINE\n 70\n     1\n 10\n2.0\n  0\nLINE\n 10\n1.5E+02\n 11\n-0.9999\n")},
        {"a head before the flag, and another flag value",
         Section(
             "  0\nLWPOLYLINE\n  8\nA\n 10\n1.23456\n 70\n   129\n 10\n1.23456\n 20\n-0.005\n")},
        {"ends in a polyline's head",
         "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 10\n1.23456\n"},
        {"ends in a closed polyline",
         "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.5\n  0\nLWPOLYLINE\n 70\n     1\n 10\n"},
        {"ends in a body", "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23"},
        {"long values in kept, copied and removed entities",
         Section("  0\nLWPOLYLINE\n  8\n" + longValue + "\n 70\n     0\n 10\n1.23456\n" +
                 "  0\nLINE\n  1\n" + longValue + "\n 10\n1.23456\n  0\nLWPOLYLINE\n 70\n     1\n" +
                 "  1\n" + longValue + "\n 10\n1.0\n  0\nCIRCLE\n  1\n" + longValue + "\n")},
        {"a coordinate too long to round",
         Section("  0\nLWPOLYLINE\n 70\n     0\n 10\n" + longValue + "\n")},
        {"a head too long to hold", Section(longHead)},
        {"a value that is no number", Section("  0\nLINE\n 10\n1.5\n 20\n1.2x\n")},
        {"no entity section", test::HeaderSection("") + "  0\nEOF\n"},
    };
    // Between them these delete or keep closed polylines, round at one place or three as well as
    // at the default, correct lines or leave them, and leave polylines alone altogether.
    const FixOptions choices[] = {
        FixOptions{}, // the window's defaults
        FixOptions{.PolylinePlaces = 1, .FixLines = true},
        FixOptions{.DeleteClosed = false, .PolylinePlaces = 3, .FixLines = true},
        FixOptions{.FixPolylines = false},
    };
    for (const Case& c : cases) {
        for (const std::string& input : {c.Input, BareCodes(c.Input)}) {
            for (const FixOptions& options : choices) {
                SCOPED_TRACE(std::string(c.Name) + (input == c.Input ? ", justified" : ", pairs") +
                             ", polylines " + std::to_string(options.FixPolylines) + "/" +
                             std::to_string(options.PolylinePlaces) + ", lines " +
                             std::to_string(options.FixLines) + ", delete " +
                             std::to_string(options.DeleteClosed));
                // Its log is not compared in this test, but its own checks on the order of calls
                // still run.
                Recorder recorder;
                Ending plain = RunCatching(input, options, nullptr);
                Ending watched = RunCatching(input, options, nullptr, &recorder);
                EXPECT_EQ(watched.Error, plain.Error);
                EXPECT_EQ(watched.Result.Outcome, plain.Result.Outcome);
                // Compared inside EXPECT_TRUE so that a failure prints the two sizes, not
                // megabytes of drawing.
                EXPECT_TRUE(watched.Result.Output == plain.Result.Output)
                    << "the outputs differ; plain " << plain.Result.Output.size() << " bytes, "
                    << "watched " << watched.Result.Output.size();
                EXPECT_EQ(Counted(watched.Result.Report), Counted(plain.Result.Report));
            }
        }
    }
}

// The walk tells every entity of the sections corrected, with its
// groups: as read and as written, removed ones as read, and those of kinds
// left alone as well. Both readings tell the same, codes of three digits
// included. The block definitions are told when they are corrected, and the
// VERTEXes of a removed POLYLINE are removed with it.
TEST(WatchedWalkTest, TellsTheGroupsOfEveryEntity) {
    // One entity for each treatment: a closed polyline that is removed, an open one that is
    // rounded, a line and a circle that the default options leave alone, and a polyline with no
    // flag, which counts as open.
    const std::string input =
        Section("  0\nLWPOLYLINE\n  8\n0\n 70\n     1\n 10\n1.5\n 20\n2.5\n"
                "  0\nLWPOLYLINE\n  8\n0\n100\nAcDbPolyline\n 90\n100\n 70\n     0\n"
                " 43\n0.0\n 10\n10.1234\n 20\n20.5678\n 42\n0.1234\n230\n-1.0\n"
                "  0\nLINE\n 10\n5.1234\n 11\n10.5\n"
                "  0\nCIRCLE\n 10\n1.5\n  0\nLWPOLYLINE\n 10\n1.23456\n 20\n-0.005\n");
    // An arrow marks a value whose written text differs. The width 43 goes from 0.0 to 0.00, while
    // the bulge 42 and the direction 230 stay as read. Group 0 is not told as a group but through
    // "begin". A value keeps its padding, so a flag reads "70", one space, then "     1", in both
    // readings. The last -0.005 becomes -0.01: a half is rounded away from zero.
    const std::string told = "begin LWPOLYLINE\n8 0\n70      1\n10 1.5\n20 2.5\nremoved\n"
                             "begin LWPOLYLINE\n8 0\n100 AcDbPolyline\n90 100\n70      0\n"
                             "43 0.0 -> 0.00\n10 10.1234 -> 10.12\n20 20.5678 -> 20.57\n"
                             "42 0.1234\n230 -1.0\nend\n"
                             "begin LINE\n10 5.1234\n11 10.5\nend\n"
                             "begin CIRCLE\n10 1.5\nend\n"
                             "begin LWPOLYLINE\n10 1.23456 -> 1.23\n20 -0.005 -> -0.01\nend\n";
    for (const std::string& drawing : {input, BareCodes(input)}) {
        Recorder recorder;
        Pass pass = test::RunWatched(drawing, FixOptions(), recorder);
        EXPECT_EQ(pass.Outcome, FixOutcome::Completed);
        EXPECT_EQ(recorder.Log, told);
    }

    const std::string blocks = "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n"
                               "  0\nLINE\n 10\n1.2345\n  0\nENDBLK\n  0\nENDSEC\n";
    const std::string r12 = "  0\nPOLYLINE\n 70\n     1\n  0\nVERTEX\n 10\n1.5\n"
                            "  0\nSEQEND\n  0\nPOLYLINE\n 70\n     0\n  0\nVERTEX\n 10\n2.555\n"
                            "  0\nSEQEND\n";
    // Lines and old polylines have places of their own: 1.2345 becomes 1.235 at three, 2.555
    // becomes 2.56 at two. Each VERTEX and SEQEND is told as an entity by itself, so the removed
    // POLYLINE gives three "removed" and the kept one three "end".
    const std::string toldToo =
        "begin BLOCK\n2 B\nend\nbegin LINE\n10 1.2345 -> 1.235\nend\n"
        "begin ENDBLK\nend\n"
        "begin POLYLINE\n70      1\nremoved\nbegin VERTEX\n10 1.5\nremoved\n"
        "begin SEQEND\nremoved\nbegin POLYLINE\n70      0\nend\n"
        "begin VERTEX\n10 2.555 -> 2.56\nend\nbegin SEQEND\nend\n";
    const FixOptions withBlocks{.FixLines = true, .FixR12Polylines = true, .FixBlocks = true};
    for (const std::string& drawing : {blocks + Section(r12), BareCodes(blocks + Section(r12))}) {
        // A new recorder for each reading, as the log and the open state carry over from call to
        // call.
        Recorder recorder;
        Pass pass = test::RunWatched(drawing, withBlocks, recorder);
        EXPECT_EQ(pass.Outcome, FixOutcome::Completed);
        EXPECT_EQ(recorder.Log, toldToo);
    }

    // A head the pass could not hold is copied as it stands, and told whole.
    std::string head = "  0\nLWPOLYLINE\n";
    // Comes to about 4.3 million bytes before the flag is reached.
    const std::size_t vertices = 200'000;
    for (std::size_t i = 0; i < vertices; ++i)
        head += " 10\n" + std::to_string(i) + ".5\n 20\n1.25\n";
    Recorder recorder;
    test::RunWatched(Section(head + " 70\n     1\n"), FixOptions(), recorder);
    // Two coordinates a vertex and the flag, 400,001 groups in all; the 0 group that opens the
    // entity is not counted.
    EXPECT_EQ(recorder.Groups, 2 * vertices + 1);
    // The flag says closed and the default options delete closed polylines, yet the entity must
    // finish with "end" and not "removed", since its head has been copied to the output. Only the
    // tail of the log is compared, because the whole runs to millions of bytes.
    const std::string end = "20 1.25\n70      1\nend\n";
    EXPECT_EQ(recorder.Log.substr(recorder.Log.size() - end.size()), end);
}

} // namespace
} // namespace tarvilo
