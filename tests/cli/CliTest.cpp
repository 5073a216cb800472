#include "TestSupport.h"
#include "common/Text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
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

// Sets or removes a variable of this process's environment, which the tool
// started by RunCli inherits.
void PutVariable(const std::string& name, const char* value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value != nullptr ? value : ""); // "" removes it
#else
    if (value != nullptr)
        setenv(name.c_str(), value, 1);
    else
        unsetenv(name.c_str());
#endif
}

// The cases below check English words unless they say otherwise, whatever
// the language of the machine that runs them.
class EnglishMessages : public ::testing::Environment {
  public:
    void SetUp() override { PutVariable("TARVILO_LANG", "en"); }
};
[[maybe_unused]] ::testing::Environment* const English =
    ::testing::AddGlobalTestEnvironment(new EnglishMessages);

// Variables set for one case, put back as they were when it ends.
class Variables {
  public:
    Variables() = default;
    Variables(const Variables&) = delete;
    Variables& operator=(const Variables&) = delete;
    ~Variables() {
        for (const auto& [name, value] : Saved_)
            PutVariable(name, value ? value->c_str() : nullptr);
    }
    void Set(const std::string& name, const char* value) {
        if (!Saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            Saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        PutVariable(name, value);
    }

  private:
    std::map<std::string, std::optional<std::string>> Saved_;
};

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
    EXPECT_EQ(run.Stderr, dir.Path("plan.dxf") + ": not corrected: its output " +
                              dir.Path("plan.dxf") + " is the input " + dir.Path("plan.dxf") +
                              "\n");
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
                  "\"leftR12Polylines\":0,\"leftBlockEntities\":0,"
                  "\"polylinesWithoutFlag\":0,\"jointsOpened\":0,\"largestGap\":null,"
                  "\"zeroLengthMade\":0,\"jointsChecked\":true,"
                  "\"jointsKept\":0,\"zeroLengthDropped\":0,"
                  "\"units\":\"inches\",\"unitsCode\":1,"
                  "\"reading\":\"lines\"}\n"
                  "{\"input\":\"" +
                  json("missing.dxf") + "\",\"output\":\"" + json("missing_fix.dxf") +
                  "\",\"outcome\":\"InputOpenFailed\",\"status\":\"Ошибка открытия файла "
                  "DXF для чтения\",\"systemReason\":{\"file\":\"input\",\"path\":\"" +
                  json("missing.dxf") + "\",\"kind\":\"notFound\",\"code\":2}}\n");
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
        // Without the older form and the blocks, only the LWPOLYLINEs are
        // corrected; the others are counted all the same.
        {{shapes},
         "\"closedRemoved\":2,\"closedRemovedCircles\":1,\"closedRemovedOther\":1,"
         "\"closedKept\":0,\"r12Polylines\":2,\"blockEntities\":2,",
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

// Two example drawings of the README, told in either language: the
// status lines stay the system's, the summary and the warnings are the
// user's, a Russian decimal has its comma.
TEST(CliTest, TheExamplesAreToldInEitherLanguage) {
    ScratchDir dir;
    for (const char* name : {"plate.dxf", "slot.dxf"})
        WriteFile(dir.Path(name), ReadFile(std::string(TARVILO_EXAMPLES_DIR) + "/" + name));
    const std::string plate = dir.Path("plate.dxf"), slot = dir.Path("slot.dxf");
    const struct {
        const char* Language;
        std::vector<std::string> Arguments;
        std::string Summary, Warning; // after "<input>: "
    } cases[] = {
        {"en",
         {plate},
         "no values rounded, 3 closed polylines removed; entities: 3 LWPOLYLINE, 0 LINE, 0 other",
         "warning: 1 of 3 closed polylines removed is not a circle: part outlines may be gone "
         "(--delete-circles removes circles only)"},
        {"ru",
         {plate},
         "округлено значений:\u00A00, удалено замкнутых полилиний:\u00A03; объекты: "
         "LWPOLYLINE\u00A03, LINE\u00A00, прочие\u00A00",
         "внимание: 1\u00A0из\u00A03\u00A0удалённых замкнутых полилиний — не окружность: "
         "возможно, это контур детали (--delete-circles удаляет только окружности)"},
        {"en",
         {"--lines", "2", slot},
         "4 values rounded (largest change 0.00345), 12 already exact, 0 closed polylines "
         "removed; entities: 0 LWPOLYLINE, 4 LINE, 1 other",
         "warning: rounding opened 2 joints between entities that met (largest gap 0.00345) and "
         "made 1 segment of zero length: cutting may stop there"},
        {"ru",
         {"--lines", "2", slot},
         "округлено значений:\u00A04 (наибольшее изменение\u00A00,00345), уже точных:\u00A012, "
         "удалено замкнутых полилиний:\u00A00; объекты: LWPOLYLINE\u00A00, LINE\u00A04, "
         "прочие\u00A01",
         "внимание: разомкнуто стыков при округлении:\u00A02 (наибольший зазор\u00A00,00345); "
         "отрезков нулевой длины:\u00A01 — резка может на них остановиться"},
    };
    for (const auto& c : cases) {
        const ProcessResult run = test::RunCliIn(c.Language, c.Arguments);
        const std::string& input = c.Arguments.back();
        EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
        EXPECT_EQ(run.Stdout, input + ": Завершено успешно\n" + input + ": " + c.Summary + "\n");
        EXPECT_EQ(run.Stderr, input + ": " + c.Warning + "\n");
    }
}

// Usage errors and the lines of inputs left out or refused are the user's
// language too; the JSON report keeps its English for scripts.
TEST(CliTest, UsageErrorsAndRefusalsInRussian) {
    const std::string hint = "\nПодробности: «tarvilo-cli --help».\n";
    using Arguments = std::vector<std::string>;
    const struct {
        Arguments Given;
        std::string Message;
    } usage[] = {
        {{}, "не указан чертёж"},
        {{"--polylines", "4", "a.dxf"}, "--polylines: нужно 1, 2 или 3, а не «4»"},
        {{"--frobnicate", "a.dxf"}, "неизвестный параметр «--frobnicate»"},
        {{"--blocks=yes", "a.dxf"}, "параметр «--blocks» не принимает значения"},
        {{"--keep-joints", "-"},
         "--keep-joints читает чертёж дважды, а стандартный ввод так не прочитать: укажите файл"},
    };
    for (const auto& c : usage) {
        const ProcessResult run = test::RunCliIn("ru", c.Given);
        EXPECT_EQ(run.ExitStatus, 2) << c.Message;
        EXPECT_EQ(run.Stdout, "") << c.Message;
        EXPECT_EQ(run.Stderr, "tarvilo-cli: " + c.Message + hint);
    }

    ScratchDir dir;
    WriteFile(dir.Path("a.dxf"), Drawing);
    WriteFile(dir.Path("a.bak"), Drawing);
    WriteFile(dir.Path("a_fix.dxf"), Drawing);
    const std::string a = dir.Path("a.dxf"), copy = dir.Path("a_fix.dxf");
    ProcessResult run = test::RunCliIn("ru", {"-q", copy, a, dir.Path("a.bak")});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stdout, copy + ": пропущен: это исправленная копия " + a + "\n" + a +
                              ": Завершено успешно\n");
    EXPECT_EQ(run.Stderr, dir.Path("a.bak") + ": не исправлен: его копия " +
                              MakeOutputFileName(dir.Path("a.bak")) + " — уже копия " + a + "\n");
    run = test::RunCliIn("ru", {"--report", "json", copy, a});
    EXPECT_NE(run.Stdout.find("\"outcome\":\"Skipped\",\"status\":\"skipped: it is the corrected "
                              "copy of "),
              std::string::npos)
        << run.Stdout;
}

// A help line wider than 79 characters wraps in an 80-column console, where
// the cursor takes the last column. Both helps show every option.
TEST(CliTest, HelpFitsTheConsoleInBothLanguages) {
    std::map<std::string, std::string> helps;
    for (const char* language : {"en", "ru"}) {
        const ProcessResult run = test::RunCliIn(language, {"--help"});
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_TRUE(IsUtf8(run.Stdout));
        std::size_t start = 0;
        for (std::size_t end; (end = run.Stdout.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = run.Stdout.substr(start, end - start);
            std::size_t characters = 0;
            for (unsigned char c : line)
                characters += (c & 0xC0) != 0x80;
            EXPECT_LE(characters, 79u) << language << ": " << line;
        }
        EXPECT_EQ(start, run.Stdout.size()) << "the help ends in a line end";
        helps[language] = run.Stdout;
    }
    EXPECT_EQ(helps["en"].rfind("Usage: tarvilo-cli ", 0), 0u);
    EXPECT_EQ(helps["ru"].rfind("Использование: tarvilo-cli ", 0), 0u);
    const std::regex option("--[a-z0-9-]+|-[a-z]\\b");
    std::set<std::string> options;
    for (auto i = std::sregex_iterator(helps["en"].begin(), helps["en"].end(), option);
         i != std::sregex_iterator(); ++i)
        options.insert(i->str());
    EXPECT_GE(options.size(), 20u);
    for (const std::string& name : options)
        EXPECT_NE(helps["ru"].find(name), std::string::npos) << name;
}

// TARVILO_LANG forces a language; else on Linux the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, Russian when it starts
// with "ru". Windows asks the user's language of the system instead, so
// there only the cases that force one are run.
TEST(CliTest, TheLanguageComesFromTheEnvironment) {
    const struct {
        const char* TarviloLang;
        const char* LcAll;
        const char* LcMessages;
        const char* Lang;
        bool Russian;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", true},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, "ru_RU.UTF-8", "en_US.UTF-8", true},
        {nullptr, nullptr, "", "ru_RU.UTF-8", true},
        {nullptr, "C", "ru_RU.UTF-8", "ru_RU.UTF-8", false},
        {nullptr, "ru_UA.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", true},
        {nullptr, "", "", "ru", true},
        {"de", nullptr, nullptr, "ru_RU.UTF-8", true},
        {"", "C", nullptr, nullptr, false},
        {"en", "ru_RU.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", false},
        {"ru", "C", "C", "C", true},
        {"RU", nullptr, nullptr, nullptr, true},
        {"En", nullptr, nullptr, "ru_RU.UTF-8", false},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        std::string forced = c.TarviloLang != nullptr ? c.TarviloLang : "";
        for (char& letter : forced)
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        if (forced != "ru" && forced != "en") continue;
#endif
        std::string shown;
        for (const char* value : {c.TarviloLang, c.LcAll, c.LcMessages, c.Lang})
            shown += value != nullptr ? "'" + std::string(value) + "' " : "unset ";
        Variables variables;
        variables.Set("TARVILO_LANG", c.TarviloLang);
        variables.Set("LC_ALL", c.LcAll);
        variables.Set("LC_MESSAGES", c.LcMessages);
        variables.Set("LANG", c.Lang);
        const ProcessResult run = RunCli({});
        EXPECT_EQ(run.Stderr.rfind(c.Russian ? "tarvilo-cli: не указан чертёж\n"
                                             : "tarvilo-cli: no input file\n",
                                   0),
                  0u)
            << shown << run.Stderr;
    }
}

// A picture's path the tool joins of the folder given and a name takes the
// system's separator; the folder keeps the one it was typed with.
TEST(CliTest, APreviewFolderIsJoinedWithTheSystemsSeparator) {
#ifdef _WIN32
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    ScratchDir dir;
    fs::create_directory(test::FilesystemPath(dir.Path("svg")));
    WriteFile(dir.Path("a.dxf"), Drawing);
    WriteFile(dir.Path("b.dxf"), Drawing);
    const std::string a = dir.Path("a.dxf"), b = dir.Path("b.dxf"), folder = dir.Path("svg");
    for (const std::string& typed : {folder, folder + "/"}) {
        const std::string picture = (typed == folder ? folder + separator : typed) + "a_fix.svg";
        ProcessResult run = RunCli({"--preview", typed, a, b});
        EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
        EXPECT_NE(run.Stdout.find(a + ": preview " + picture + ": "), std::string::npos)
            << run.Stdout;
        EXPECT_TRUE(fs::exists(test::FilesystemPath(picture))) << picture;
        run = RunCli({"--report", "json", "--preview", typed, a, b});
        EXPECT_NE(run.Stdout.find("\"preview\":{\"path\":" + JsonText(picture)), std::string::npos)
            << run.Stdout;
    }
}

} // namespace
} // namespace tarvilo
