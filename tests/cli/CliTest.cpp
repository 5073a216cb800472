#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace tarvilo {
namespace {

namespace fs = std::filesystem;
using test::MarkedSection;
using test::ReadFile;
using test::ScratchDir;
using test::WithCrLf;
using test::WriteFile;

using test::ProcessResult;
using test::RunCli;

const std::string Drawing = MarkedSection(
    "  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n 20\n0.0\n 42\n1.0\n 10\n-1.0\n 20\n0.0\n"
    " 42\n1.0\n  0\nLWPOLYLINE\n 70\n     0\n"
    " 10\n1.23456\n  0\nLINE\n 10\n1.23456\n");

// The corrected copy of a drawing, as the tool's defaults make it.
std::string RunOnCopy(std::string_view drawing) {
    return test::RunOn(drawing).Output;
}

// A path as JSON writes it, quoted: a Windows path's "\" is escaped there.
std::string JsonText(const std::string& path) {
    std::string text = "\"";
    for (char c : path)
        text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text + "\"";
}

TEST(CliTest, OptionsReachThePass) {
    struct Case {
        std::vector<std::string> Arguments;
        std::string Expected;
    } cases[] = {
        {{}, MarkedSection("  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23\n  0\nLINE\n 10\n1.23456\n")},
        {{"--polylines", "1", "--lines=3", "--keep-closed"},
         MarkedSection(
             "  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n 20\n0.0\n 42\n1.0\n 10\n-1.0\n 20\n0.0\n"
             " 42\n1.0\n  0\nLWPOLYLINE\n 70\n     0\n"
             " 10\n1.2\n  0\nLINE\n 10\n1.235\n")},
        {{"--no-polylines", "--no-lines", "--delete-closed"}, Drawing},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        WriteFile(dir.Path("plan.dxf"), Drawing);
        std::vector<std::string> arguments = c.Arguments;
        arguments.push_back("--quiet");
        arguments.push_back(dir.Path("plan.dxf"));
        ProcessResult run = RunCli(arguments);
        EXPECT_EQ(run.ExitStatus, 0) << c.Expected << run.Stderr;
        EXPECT_EQ(run.Stdout, dir.Path("plan.dxf") + ": Завершено успешно\n");
        EXPECT_EQ(run.Stderr, "");
        EXPECT_EQ(ReadFile(dir.Path("plan_fix.dxf")), WithCrLf(c.Expected));
    }
}

TEST(CliTest, EachInputIsReportedAndAFailureDoesNotStopTheRest) {
    ScratchDir dir;
    WriteFile(dir.Path("good.dxf"), Drawing);
    WriteFile(dir.Path("bad.dxf"), "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n  0\n");
    WriteFile(dir.Path("header.dxf"), "  0\nEOF\n");
    ProcessResult run = RunCli({"-q", dir.Path("bad.dxf"), dir.Path("missing.dxf"),
                                dir.Path("header.dxf"), dir.Path("good.dxf")});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stdout, dir.Path("good.dxf") + ": Завершено успешно\n");
    EXPECT_EQ(run.Stderr, dir.Path("bad.dxf") + ": '2.3' is not a valid integer value.\n" +
                              dir.Path("missing.dxf") + ": Ошибка открытия файла DXF для чтения\n" +
                              dir.Path("header.dxf") + ": В файле нет секции ENTITIES\n");
    EXPECT_TRUE(fs::exists(dir.Path("good_fix.dxf")));
}

TEST(CliTest, OutputOptionWritesWhereItIsTold) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    ProcessResult run = RunCli({"-q", "-o", dir.Path("elsewhere.dxf"), dir.Path("plan.dxf")});
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    EXPECT_TRUE(fs::exists(dir.Path("elsewhere.dxf")));
    EXPECT_FALSE(fs::exists(dir.Path("plan_fix.dxf")));
    // The output is never the input, however it is reached.
    run = RunCli({"-q", "-o", dir.Path("plan.dxf"), dir.Path("plan.dxf")});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stderr, dir.Path("plan.dxf") + ": Ошибка открытия файла DXF для записи\n");
    EXPECT_EQ(ReadFile(dir.Path("plan.dxf")), Drawing);
}

TEST(CliTest, UsageErrorsExitWithTwoAndAHint) {
    using Arguments = std::vector<std::string>;
    for (const Arguments& arguments :
         {Arguments{}, Arguments{"--frobnicate", "a.dxf"}, Arguments{"--polylines", "4", "a.dxf"},
          Arguments{"--lines", "0", "a.dxf"}, Arguments{"--polylines"},
          Arguments{"-o", "out.dxf", "a.dxf", "b.dxf"}, Arguments{"--keep-closed=1", "a.dxf"},
          Arguments{"--report", "xml", "a.dxf"}, Arguments{"--quiet=yes", "a.dxf"}}) {
        ProcessResult run = RunCli(arguments);
        std::string shown = arguments.empty() ? "(none)" : arguments[0];
        EXPECT_EQ(run.ExitStatus, 2) << shown;
        EXPECT_EQ(run.Stdout, "") << shown;
        EXPECT_NE(run.Stderr.find("Try 'tarvilo-cli --help'"), std::string::npos) << shown;
    }
    ProcessResult help = RunCli({"--help"});
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_NE(help.Stdout.find("--polylines N"), std::string::npos);
    EXPECT_NE(help.Stdout.find("(default: 2)"), std::string::npos);
    ProcessResult version = RunCli({"--version"});
    EXPECT_EQ(version.ExitStatus, 0);
    EXPECT_EQ(version.Stdout.rfind("tarvilo-cli ", 0), 0u);
}

// After its status line, each input gets one line that says what changed,
// and a warning when its numbers are not millimetres.
TEST(CliTest, TellsWhatEachCopyChanged) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    WriteFile(dir.Path("inches.dxf"), "  9\n$INSUNITS\n 70\n     1\n" + Drawing);
    ProcessResult run = RunCli({"--lines", "3", dir.Path("plan.dxf"), dir.Path("inches.dxf")});
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    const std::string summary = ": 2 values rounded (largest change 0.00456), 1 closed "
                                "polyline removed; entities: 2 LWPOLYLINE, 1 LINE, 0 other\n";
    EXPECT_EQ(run.Stdout, dir.Path("plan.dxf") + ": Завершено успешно\n" + dir.Path("plan.dxf") +
                              summary + dir.Path("inches.dxf") + ": Завершено успешно\n" +
                              dir.Path("inches.dxf") + summary);
    EXPECT_EQ(run.Stderr, dir.Path("inches.dxf") +
                              ": warning: the drawing's units are inches ($INSUNITS 1), not "
                              "millimetres: the places round inches\n");

    // For scripts: one JSON object a line, and nothing else on standard output.
    auto json = [&dir](const char* name) {
        const std::string text = JsonText(dir.Path(name));
        return text.substr(1, text.size() - 2);
    };
    run = RunCli({"--report", "json", dir.Path("inches.dxf"), dir.Path("missing.dxf")});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stdout,
              "{\"input\":\"" + json("inches.dxf") + "\",\"output\":\"" + json("inches_fix.dxf") +
                  "\",\"outcome\":\"Completed\",\"status\":\"Завершено успешно\","
                  "\"polylines\":2,\"lines\":1,\"otherEntities\":0,\"valuesRounded\":1,"
                  "\"valuesExact\":0,\"largestChange\":\"0.00456\",\"closedRemoved\":1,"
                  "\"closedRemovedCircles\":1,\"closedRemovedOther\":0,\"closedKept\":0,"
                  "\"r12Polylines\":0,\"blockEntities\":0,"
                  "\"polylinesWithoutFlag\":0,\"jointsOpened\":0,\"largestGap\":null,"
                  "\"zeroLengthMade\":0,\"jointsChecked\":true,"
                  "\"units\":\"inches\",\"unitsCode\":1,"
                  "\"reading\":\"lines\"}\n"
                  "{\"input\":\"" +
                  json("missing.dxf") + "\",\"output\":\"" + json("missing_fix.dxf") +
                  "\",\"outcome\":\"InputOpenFailed\",\"status\":\"Ошибка открытия файла "
                  "DXF для чтения\"}\n");
}

// "-" is the standard input or output; when the drawing goes to standard
// output, every status and report line goes to standard error.
TEST(CliTest, StandardStreamsCarryTheDrawing) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    const std::string corrected = WithCrLf(
        MarkedSection("  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23\n  0\nLINE\n 10\n1.23456\n"));
    struct Case {
        std::vector<std::string> Arguments;
        std::string StandardInput;
        std::string Name; // as the status lines give the input
    } cases[] = {
        {{"-q", "-o", "-", "-"}, Drawing, "-"},
        {{"-q", "-"}, Drawing, "-"},
        {{"-q", "-o", "-", dir.Path("plan.dxf")}, "", dir.Path("plan.dxf")},
    };
    for (const Case& c : cases) {
        ProcessResult run = RunCli(c.Arguments, c.StandardInput);
        EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
        EXPECT_EQ(run.Stdout, corrected);
        EXPECT_EQ(run.Stderr, c.Name + ": Завершено успешно\n");
    }
    ProcessResult json = RunCli({"--report", "json", "-o", "-", "-"}, Drawing);
    EXPECT_EQ(json.Stdout, corrected);
    EXPECT_EQ(json.Stderr.rfind("{\"input\":\"-\",\"output\":\"-\",\"outcome\":\"Completed\"", 0),
              0u)
        << json.Stderr;
    EXPECT_FALSE(fs::exists("_fix.dxf"));
}

// Two inputs that would share an output: the second would overwrite the
// first one's copy, so it is refused, however its path is spelled and
// whether or not the first one's copy was made.
TEST(CliTest, ASecondInputForTheSameOutputIsRefused) {
    ScratchDir dir;
    fs::create_directory(dir.Path("sub"));
    WriteFile(dir.Path("plan.dxf"), Drawing);
    WriteFile(dir.Path("plan.bak"), MarkedSection(""));
    WriteFile(dir.Path("bad.dxf"), "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n  0\n");
    WriteFile(dir.Path("bad.bak"), Drawing);
    std::error_code linked;
    fs::create_directory_symlink(dir.Path(), dir.Path("linked"), linked);
    const struct {
        const char* Name;
        std::string First, Second;
        std::string FirstStatus; // on standard error when the first fails
    } cases[] = {
        {"the same folder", dir.Path("plan.dxf"), dir.Path("plan.bak"), ""},
        {"through \".\"", dir.Path("plan.dxf"), dir.Path("./plan.bak"), ""},
        {"through \"..\"", dir.Path("plan.dxf"), dir.Path("sub/../plan.bak"), ""},
        {"through a linked folder", dir.Path("plan.dxf"), dir.Path("linked/plan.bak"), ""},
        {"after a first input that failed", dir.Path("bad.dxf"), dir.Path("./bad.bak"),
         ": '2.3' is not a valid integer value.\n"},
    };
    for (const auto& c : cases) {
        if (c.Second.find("linked") != std::string::npos && linked) continue; // no links here
        const std::string firstOutput = MakeOutputFileName(c.First);
        fs::remove(firstOutput);
        ProcessResult run = RunCli({"-q", c.First, c.Second});
        const std::string output = MakeOutputFileName(c.Second);
        EXPECT_EQ(run.ExitStatus, 1) << c.Name;
        EXPECT_EQ(run.Stdout, c.FirstStatus.empty() ? c.First + ": Завершено успешно\n" : "")
            << c.Name;
        EXPECT_EQ(run.Stderr, (c.FirstStatus.empty() ? "" : c.First + c.FirstStatus) + c.Second +
                                  ": not corrected: its output " + output + " is already that of " +
                                  c.First + "\n")
            << c.Name;
        // The first input's copy, or none when it failed.
        EXPECT_EQ(fs::exists(firstOutput) ? ReadFile(firstOutput) : "",
                  c.FirstStatus.empty() ? RunOnCopy(Drawing) : "")
            << c.Name;
    }
}

// A batch run again in the same folder: the copies of the last run are
// among its inputs. Each is left out, whatever the order, and replaced by
// the new copy of its drawing; no copy of a copy is made.
TEST(CliTest, ABatchLeavesOutTheCopiesItMakes) {
    ScratchDir dir;
    WriteFile(dir.Path("a.dxf"), Drawing);
    WriteFile(dir.Path("b.dxf"), Drawing);
    const std::string older = test::Section("");
    const std::string corrected = RunOnCopy(Drawing);
    const std::string a = dir.Path("a.dxf"), b = dir.Path("b.dxf");
    const std::string copy = dir.Path("a_fix.dxf"), link = dir.Path("also-a-copy.dxf");
    const std::string skipped = ": skipped: it is the corrected copy of " + a + "\n";
    const struct {
        std::vector<std::string> Inputs;
        std::string Stdout;
    } cases[] = {
        {{a, copy, b}, a + ": Завершено успешно\n" + copy + skipped + b + ": Завершено успешно\n"},
        {{copy, a}, copy + skipped + a + ": Завершено успешно\n"},
        // Another name of the same file is known by the file itself.
        {{link, a}, link + skipped + a + ": Завершено успешно\n"},
    };
    for (const auto& c : cases) {
        WriteFile(copy, older);
        fs::remove(link);
        fs::create_hard_link(test::FilesystemPath(copy), test::FilesystemPath(link));
        std::vector<std::string> arguments = {"-q"};
        arguments.insert(arguments.end(), c.Inputs.begin(), c.Inputs.end());
        ProcessResult run = RunCli(arguments);
        EXPECT_EQ(run.ExitStatus, 0) << c.Inputs[0] << run.Stderr;
        EXPECT_EQ(run.Stdout, c.Stdout);
        EXPECT_EQ(run.Stderr, "");
        EXPECT_EQ(ReadFile(copy), corrected) << c.Inputs[0];
        EXPECT_FALSE(fs::exists(dir.Path("a_fix_fix.dxf"))) << c.Inputs[0];
    }
    ProcessResult json = RunCli({"--report", "json", copy, a});
    EXPECT_EQ(json.Stdout.rfind("{\"input\":" + JsonText(copy) +
                                    ",\"output\":" + JsonText(dir.Path("a_fix_fix.dxf")) +
                                    ",\"outcome\":\"Skipped\",\"status\":\"skipped: it is the "
                                    "corrected copy of " +
                                    JsonText(a).substr(1),
                                0),
              0u)
        << json.Stdout;
}

#ifndef _WIN32
// The names /dev gives standard output are standard output: a log it is
// appended to keeps its text, and the status lines go to standard error.
TEST(CliTest, DevStdoutIsStandardOutput) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    WriteFile(dir.Path("log.txt"), "earlier text\n");
    const std::string command = std::string("'") + TARVILO_CLI + "' -q -o /dev/stdout '" +
                                dir.Path("plan.dxf") + "' >> '" + dir.Path("log.txt") + "' 2> '" +
                                dir.Path("errors.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.Path("errors.txt"));
    EXPECT_EQ(ReadFile(dir.Path("log.txt")), "earlier text\n" + RunOnCopy(Drawing));
    EXPECT_EQ(ReadFile(dir.Path("errors.txt")), dir.Path("plan.dxf") + ": Завершено успешно\n");
}
#endif

// Names and values are printed whole and on one line, control bytes and
// all, so a status line can always be told from the next.
TEST(CliTest, ControlBytesArePrintedEscaped) {
    ScratchDir dir;
    const std::string oddName = dir.Path("a\nb\tc.dxf");
    WriteFile(dir.Path("tab.dxf"), std::string("ENTITIES\n  0\nLINE\n 10\n1.5\t\n  0\n"));
    ProcessResult run = RunCli({"-q", "--lines", "2", oddName, dir.Path("tab.dxf")});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stderr, dir.Path("a\\nb\\tc.dxf") + ": Ошибка открытия файла DXF для чтения\n" +
                              dir.Path("tab.dxf") + ": '5\\t0' is not a valid integer value.\n");
#ifndef _WIN32
    // A Windows command line is UTF-16: bytes that are not UTF-8 cannot be
    // given there.
    run = RunCli({"-q", std::string("\x01\xff.dxf")});
    EXPECT_EQ(run.Stderr, "\\x01\\xFF.dxf: Ошибка открытия файла DXF для чтения\n");
#endif
}

// Real drawings with every fix off: the copy is the drawing with CR LF line
// ends, up to its final EOF line. A drawing whose group codes are not
// right-justified is read as code/value pairs and completes too; one that
// switches form after its start has no "  0" line to end an entity, and is
// reported as ending inside its entity section, still copied whole.
TEST(CliTest, CorpusDrawingsPassThroughUnchangedWithFixesOff) {
    fs::path corpus = TARVILO_CORPUS_DIR;
    ASSERT_TRUE(fs::is_directory(corpus)) << "no drawings at " << corpus;
    int seen = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".dxf") continue;
        ++seen;
        ScratchDir dir;
        std::string original = ReadFile(entry.path().string());
        std::string expected;
        bool inEntities = false, entityEndSeen = false, pairs = false, sectionSeen = false;
        std::string_view previous;
        std::string_view rest = original;
        for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos;
             rest.remove_prefix(nl + 1)) {
            std::string_view line = rest.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            expected.append(line);
            expected += "\r\n";
            entityEndSeen = entityEndSeen || (inEntities && line == "  0");
            inEntities = inEntities || line == "ENTITIES";
            if (line == "SECTION" && !sectionSeen) pairs = previous != "  0";
            sectionSeen = sectionSeen || line == "SECTION";
            previous = line;
        }
        std::string input = entry.path().string();
        ProcessResult run =
            RunCli({"-q", "--no-polylines", "--no-lines", "-o", dir.Path("out.dxf"), input});
        if (entityEndSeen || pairs) {
            EXPECT_EQ(run.ExitStatus, 0) << input << run.Stderr;
        } else {
            EXPECT_EQ(run.Stderr, input + ": Файл DXF обрывается до конца секции ENTITIES\n");
        }
        EXPECT_EQ(ReadFile(dir.Path("out.dxf")), expected) << input;
    }
    EXPECT_GT(seen, 0) << "the corpus folder holds no drawing";
}

// A block whose part has a square outline, and entities with a circle and a
// square of either form of polyline.
const std::string R12Circle = "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 70\n     1\n"
                              "  0\nVERTEX\n  8\n0\n 10\n1.0\n 20\n0.0\n 42\n1.0\n"
                              "  0\nVERTEX\n  8\n0\n 10\n-1.0\n 20\n0.0\n 42\n1.0\n"
                              "  0\nSEQEND\n  8\n0\n";
const std::string R12Square = "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 70\n     1\n"
                              "  0\nVERTEX\n  8\n0\n 10\n0.0\n 20\n0.0\n"
                              "  0\nVERTEX\n  8\n0\n 10\n1.23456\n 20\n0.0\n"
                              "  0\nVERTEX\n  8\n0\n 10\n1.23456\n 20\n1.0\n"
                              "  0\nVERTEX\n  8\n0\n 10\n0.0\n 20\n1.0\n"
                              "  0\nSEQEND\n  8\n0\n";
const std::string LwCircle =
    "  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n 20\n0.0\n 42\n1.0\n 10\n-1.0\n 20\n0.0\n 42\n1.0\n";
const std::string LwSquare = "  0\nLWPOLYLINE\n 70\n     1\n 10\n0.0\n 20\n0.0\n 10\n1.23456\n"
                             " 20\n0.0\n 10\n1.23456\n 20\n1.0\n 10\n0.0\n 20\n1.0\n";
const std::string Shapes =
    test::Section(R12Circle + R12Square + LwCircle + LwSquare + "  0\nLINE\n 10\n1.23456\n",
                  "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nPLATE\n" + LwSquare +
                      "  0\nLINE\n 10\n1.23456\n  0\nENDBLK\n  0\nENDSEC\n");

// The options of the two forms of polyline, of shapes and of blocks, in any
// order, make the copy the pass makes with the options they stand for; the
// last of those that contradict each other wins.
TEST(CliTest, PolylineShapeAndBlockOptionsReachThePass) {
    const std::string byDefault = test::RunOn(Shapes).Output;
    struct Case {
        std::vector<std::string> Arguments;
        FixOptions Options;
        bool AsByDefault = false;
    } cases[] = {
        {{"--r12-polylines", "1"}, {.FixR12Polylines = true, .R12Places = 1}},
        {{"--r12-polylines=3", "--no-r12-polylines"}, {}, true},
        {{"--delete-circles"}, {.CirclesOnly = true}},
        {{"--delete-circles", "--delete-closed"}, {}, true},
        {{"--delete-closed", "--delete-circles", "--r12-polylines", "2"},
         {.CirclesOnly = true, .FixR12Polylines = true}},
        {{"--delete-circles", "--keep-closed", "--r12-polylines", "2"},
         {.DeleteClosed = false, .FixR12Polylines = true}},
        {{"--keep-closed", "--delete-circles", "--r12-polylines", "2"},
         {.CirclesOnly = true, .FixR12Polylines = true}},
        {{"--blocks"}, {.FixBlocks = true}},
        {{"--blocks", "--r12-polylines", "3", "--lines", "1"},
         {.FixLines = true,
          .LinePlaces = 1,
          .FixR12Polylines = true,
          .R12Places = 3,
          .FixBlocks = true}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.Arguments)
            shown += argument + " ";
        ScratchDir dir;
        WriteFile(dir.Path("plan.dxf"), Shapes);
        std::vector<std::string> arguments = c.Arguments;
        arguments.push_back("-q");
        arguments.push_back(dir.Path("plan.dxf"));
        ProcessResult run = RunCli(arguments);
        EXPECT_EQ(run.ExitStatus, 0) << shown << run.Stderr;
        const std::string expected = test::RunOn(Shapes, c.Options).Output;
        EXPECT_EQ(ReadFile(dir.Path("plan_fix.dxf")), expected) << shown;
        EXPECT_EQ(expected == byDefault, c.AsByDefault) << shown;
    }
}

// Removing closed polylines that are not circles may take a part's outline:
// the user is told so on standard error, whatever the report's form, and
// not when only circles went. The report counts the new kinds.
TEST(CliTest, ClosedPolylinesThatAreNoCirclesAreWarnedOf) {
    ScratchDir dir;
    WriteFile(dir.Path("shapes.dxf"), Shapes);
    WriteFile(dir.Path("circles.dxf"), test::Section(R12Circle + LwCircle));
    const std::string shapes = dir.Path("shapes.dxf");
    ProcessResult run = RunCli({"--r12-polylines", "2", "--blocks", shapes});
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, shapes + ": Завершено успешно\n" + shapes +
                              ": no values rounded, 5 closed polylines removed; entities: 2 "
                              "LWPOLYLINE, 1 LINE, 0 other, 2 POLYLINE, 2 in blocks\n");
    EXPECT_EQ(run.Stderr, shapes +
                              ": warning: 3 of 5 closed polylines removed are not circles: part "
                              "outlines may be gone (--delete-circles removes circles only)\n");

    const struct {
        std::vector<std::string> Arguments;
        std::string Counts; // as the JSON line has them
        bool Warned;
    } cases[] = {
        {{"--r12-polylines", "2", "--blocks", shapes},
         "\"closedRemoved\":5,\"closedRemovedCircles\":2,\"closedRemovedOther\":3,"
         "\"closedKept\":0,\"r12Polylines\":2,\"blockEntities\":2,",
         true},
        {{"--r12-polylines", "2", "--blocks", "--delete-circles", shapes},
         "\"closedRemoved\":2,\"closedRemovedCircles\":2,\"closedRemovedOther\":0,"
         "\"closedKept\":3,\"r12Polylines\":2,\"blockEntities\":2,",
         false},
        // Without the older form and the blocks, only the LWPOLYLINEs are seen.
        {{shapes},
         "\"closedRemoved\":2,\"closedRemovedCircles\":1,\"closedRemovedOther\":1,"
         "\"closedKept\":0,\"r12Polylines\":0,\"blockEntities\":0,",
         true},
        {{"--r12-polylines", "2", dir.Path("circles.dxf")},
         "\"closedRemoved\":2,\"closedRemovedCircles\":2,\"closedRemovedOther\":0,"
         "\"closedKept\":0,\"r12Polylines\":1,\"blockEntities\":0,",
         false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--report", "json"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        run = RunCli(arguments);
        const std::string& input = c.Arguments.back();
        EXPECT_EQ(run.ExitStatus, 0) << c.Counts << run.Stderr;
        EXPECT_NE(run.Stdout.find(c.Counts), std::string::npos) << run.Stdout;
        EXPECT_EQ(run.Stdout.find("warning"), std::string::npos) << run.Stdout;
        EXPECT_EQ(run.Stderr.rfind(input + ": warning: ", 0) == 0, c.Warned) << run.Stderr;
        EXPECT_EQ(run.Stderr.find("part outlines may be gone") != std::string::npos, c.Warned)
            << run.Stderr;
    }
}

TEST(CliTest, TheNewOptionsAreCheckedAndShown) {
    const std::string hint = "\nTry 'tarvilo-cli --help' for more information.\n";
    using Arguments = std::vector<std::string>;
    const struct {
        Arguments Given;
        std::string Message;
    } cases[] = {
        {{"--r12-polylines", "4", "a.dxf"}, "--r12-polylines takes 1, 2 or 3, not '4'"},
        {{"a.dxf", "--r12-polylines"}, "--r12-polylines needs a number of places"},
        {{"--r12-polylines=0", "a.dxf"}, "--r12-polylines takes 1, 2 or 3, not '0'"},
        {{"--r12-polylines", "a.dxf"}, "--r12-polylines takes 1, 2 or 3, not 'a.dxf'"},
        {{"--blocks=yes", "a.dxf"}, "option '--blocks' takes no value"},
        {{"--delete-circles=1", "a.dxf"}, "option '--delete-circles' takes no value"},
        {{"--no-r12-polylines=2", "a.dxf"}, "option '--no-r12-polylines' takes no value"},
    };
    for (const auto& c : cases) {
        ProcessResult run = RunCli(c.Given);
        EXPECT_EQ(run.ExitStatus, 2) << c.Message;
        EXPECT_EQ(run.Stdout, "") << c.Message;
        EXPECT_EQ(run.Stderr, "tarvilo-cli: " + c.Message + hint);
    }
    ProcessResult help = RunCli({"--help"});
    EXPECT_EQ(help.ExitStatus, 0);
    for (const char* option :
         {"--r12-polylines N", "--no-r12-polylines", "--delete-circles", "--blocks"})
        EXPECT_NE(help.Stdout.find(option), std::string::npos) << option;
}

} // namespace
} // namespace tarvilo
