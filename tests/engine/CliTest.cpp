/*
 * Runs the built command-line program through the shell and checks what a user would see: exit
 * status, both output streams and the files left behind. RunCli sends the streams to files in the
 * scratch folder and reads them back before it returns, so one folder can serve several runs in
 * turn. The tests expect status 0 for success, 1 when an input fails and 2 for a usage error. The
 * wait macros tie this code to POSIX systems.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

namespace tarvilo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;
using test::WithCrLf;
using test::WriteFile;

struct CliRun {
    // The exit code, or -1 when the command did not exit normally; a real exit code is 0 to 255,
    // so the two cannot be confused.
    int Status;
    std::string Out;
    std::string Err;
};

// Between single quotes the shell takes each character as it stands, except the quote itself. That
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The arguments reach the shell as they are, so that it splits the options; callers must pass
// paths through Quote. Input comes from /dev/null, so a program that reads standard input meets
// its end instead of waiting.
CliRun RunCli(const ScratchDir& dir, const std::string& arguments) {
    std::string command = Quote(TARVILO_CLI) + " " + arguments + " >" + Quote(dir.Path("stdout")) +
                          " 2>" + Quote(dir.Path("stderr")) + " </dev/null";
    // This is a wait status and not the exit code, which has to be unpacked by the macros below.
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir.Path("stdout")),
            ReadFile(dir.Path("stderr"))};
}

// The open polyline and the LINE hold the same 1.23456, so the output shows which places were
// applied to which kind. The first polyline is closed (flag 1) and shows whether removal took
// place.
const std::string Drawing = "ENTITIES\n  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n  0\n"
                            "LWPOLYLINE\n 70\n     0\n 10\n1.23456\n  0\nLINE\n 10\n1.23456\n"
                            "  0\nENDSEC\n  0\nEOF\n";

// With no options the closed polyline goes, 1.23456 becomes 1.23 in the open one and the LINE
// stays. The second row takes a value after a space and after an equals sign: one place gives 1.2,
// three give 1.235. In the last row --delete-closed removes nothing, because --no-polylines leaves
// polylines alone.
TEST(CliTest, OptionsReachThePass) {
    struct Case {
        const char* Arguments;
        std::string Expected;
    } cases[] = {
        {"", "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23\n  0\nLINE\n 10\n1.23456\n"
             "  0\nENDSEC\n  0\nEOF\n"},
        {"--polylines 1 --lines=3 --keep-closed",
         "ENTITIES\n  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n  0\n"
         "LWPOLYLINE\n 70\n     0\n 10\n1.2\n  0\nLINE\n 10\n1.235\n  0\nENDSEC\n  0\nEOF\n"},
        {"--no-polylines --no-lines --delete-closed", Drawing},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so a plan_fix.dxf from an earlier row cannot pass for this
        // one's output.
        ScratchDir dir;
        WriteFile(dir.Path("plan.dxf"), Drawing);
        CliRun run = RunCli(dir, std::string(c.Arguments) + " " + Quote(dir.Path("plan.dxf")));
        EXPECT_EQ(run.Status, 0) << c.Arguments << run.Err;
        EXPECT_EQ(run.Out, dir.Path("plan.dxf") + ": Завершено успешно\n");
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(ReadFile(dir.Path("plan_fix.dxf")), WithCrLf(c.Expected)) << c.Arguments;
    }
}

// The good drawing comes last, after three different failures, so its copy proves that the run
// went on. One failed input is enough for status 1.
TEST(CliTest, EachInputIsReportedAndAFailureDoesNotStopTheRest) {
    ScratchDir dir;
    WriteFile(dir.Path("good.dxf"), Drawing);
    WriteFile(dir.Path("bad.dxf"), "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n  0\n");
    WriteFile(dir.Path("header.dxf"), "  0\nEOF\n");
    CliRun run =
        RunCli(dir, Quote(dir.Path("bad.dxf")) + " " + Quote(dir.Path("missing.dxf")) + " " +
                        Quote(dir.Path("header.dxf")) + " " + Quote(dir.Path("good.dxf")));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, dir.Path("good.dxf") + ": Завершено успешно\n");
    // The messages follow the order of the arguments. For 1.2.3 the text quoted is 2.3, what
    // stands after the first point.
    EXPECT_EQ(run.Err, dir.Path("bad.dxf") + ": '2.3' is not a valid integer value.\n" +
                           dir.Path("missing.dxf") + ": Ошибка открытия файла DXF для чтения\n" +
                           dir.Path("header.dxf") + ": В файле нет секции ENTITIES\n");
    EXPECT_TRUE(fs::exists(dir.Path("good_fix.dxf")));
}

TEST(CliTest, OutputOptionWritesWhereItIsTold) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    CliRun run =
        RunCli(dir, "-o " + Quote(dir.Path("elsewhere.dxf")) + " " + Quote(dir.Path("plan.dxf")));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(fs::exists(dir.Path("elsewhere.dxf")));
    // With -o the name made from the input is not used as well.
    EXPECT_FALSE(fs::exists(dir.Path("plan_fix.dxf")));
    // The output is never the input, however it is reached.
    run = RunCli(dir, "-o " + Quote(dir.Path("plan.dxf")) + " " + Quote(dir.Path("plan.dxf")));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, dir.Path("plan.dxf") + ": Ошибка открытия файла DXF для записи\n");
    // The refusal must come before the file is opened for writing, or the drawing would already be
    // emptied.
    EXPECT_EQ(ReadFile(dir.Path("plan.dxf")), Drawing);
}

// No a.dxf exists in these runs. If the arguments were accepted, the missing file would give
// status 1, so 2 shows that they were refused first.
TEST(CliTest, UsageErrorsExitWithTwoAndAHint) {
    ScratchDir dir;
    for (const char* arguments :
         {"", "--frobnicate a.dxf", "--polylines 4 a.dxf", "--lines 0 a.dxf", "--polylines",
          "-o out.dxf a.dxf b.dxf", "--keep-closed=1 a.dxf"}) {
        CliRun run = RunCli(dir, arguments);
        EXPECT_EQ(run.Status, 2) << arguments;
        EXPECT_EQ(run.Out, "") << arguments;
        EXPECT_NE(run.Err.find("Try 'tarvilo-cli --help'"), std::string::npos) << arguments;
    }
    CliRun help = RunCli(dir, "--help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("--polylines N"), std::string::npos);
    EXPECT_NE(help.Out.find("(default: 2)"), std::string::npos);
    CliRun version = RunCli(dir, "--version");
    EXPECT_EQ(version.Status, 0);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the program's name.
    EXPECT_EQ(version.Out.rfind("tarvilo-cli ", 0), 0u);
}

// Real drawings with every fix off: the copy is the drawing with CR LF line
// ends, up to its final EOF line. A drawing whose group codes are not
// right-justified has no "  0" line to end an entity, and is reported as
// ending inside its entity section, still copied whole.
TEST(CliTest, CorpusDrawingsPassThroughUnchangedWithFixesOff) {
    fs::path corpus = TARVILO_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no drawings at " << corpus;
    int seen = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
        // The comparison is case-sensitive: a name ending in .DXF is passed over and not counted
        // in seen.
        if (entry.path().extension() != ".dxf") continue;
        ++seen;
        ScratchDir dir;
        std::string original = ReadFile(entry.path().string());
        std::string expected;
        bool inEntities = false, entityEndSeen = false;
        std::string_view rest = original;
        for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos;
             rest.remove_prefix(nl + 1)) {
            std::string_view line = rest.substr(0, nl);
            // One CR is dropped before CR LF is added, so drawings with either line end give the
            // same expected text and no doubled CR.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            expected.append(line);
            expected += "\r\n";
            // Only a "  0" line after the ENTITIES line counts; those in the header or in earlier
            // sections do not.
            entityEndSeen = entityEndSeen || (inEntities && line == "  0");
            inEntities = inEntities || line == "ENTITIES";
        }
        std::string input = entry.path().string();
        // The output is sent to the scratch folder; without -o the copy would be made beside the
        // drawing, in the corpus itself.
        CliRun run = RunCli(dir, "--no-polylines --no-lines -o " + Quote(dir.Path("out.dxf")) +
                                     " " + Quote(input));
        if (entityEndSeen) {
            EXPECT_EQ(run.Status, 0) << input << run.Err;
        } else {
            EXPECT_EQ(run.Err, input + ": Файл DXF обрывается до конца секции ENTITIES\n");
        }
        EXPECT_EQ(ReadFile(dir.Path("out.dxf")), expected) << input;
    }
    // Without this an existing folder that holds no drawing would pass with nothing checked.
    EXPECT_GT(seen, 0) << "the corpus folder holds no drawing";
}

} // namespace
} // namespace tarvilo
