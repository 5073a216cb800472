#include "engine/CorrectionPass.h"
#include "TestSupport.h"
#include "engine/io/LineReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarvilo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunOn;
using test::ScratchDir;
using test::WithCrLf;
using test::WriteFile;

const std::string Drawing =
    test::Section("  0\nCIRCLE\n  8\n0\n 10\n1.23456\n 40\n5.0\n"
                  "  0\nLWPOLYLINE\n 90\n        2\n 70\n     1\n 10\n1.2345\n 20\n2.3456\n",
                  test::HeaderSection("  9\n$ACADVER\n  1\nAC1015\n"));

TEST(CorrectionPassTest, OpeningFailuresAreReportedAndNeverHarmTheInput) {
    ScratchDir dir;
    std::string input = dir.Path("plan.dxf");
    std::string output = dir.Path("plan_fix.dxf");
    WriteFile(input, Drawing);

    // An input that cannot be opened creates and changes nothing, whatever
    // the output is.
    WriteFile(output, "older copy");
    fs::create_directory(dir.Path("folder.dxf"));
    for (const std::string& badInput :
         {dir.Path("missing.dxf"), dir.Path("folder.dxf"), std::string()}) {
        for (const std::string& anyOutput :
             {output, dir.Path("new_fix.dxf"), dir.Path("folder.dxf"), dir.Path("no/such.dxf")})
            EXPECT_EQ(RunCorrectionPass(badInput, anyOutput, {}), FixOutcome::InputOpenFailed)
                << badInput << " -> " << anyOutput;
    }
    EXPECT_EQ(ReadFile(output), "older copy");
    EXPECT_FALSE(fs::exists(dir.Path("new_fix.dxf")));

    // An output that is a folder, or whose folder is missing, is refused
    // before anything is read.
    for (const std::string& badOutput : {dir.Path("folder.dxf"), dir.Path("no/such/folder.dxf")})
        EXPECT_EQ(RunCorrectionPass(input, badOutput, {}), FixOutcome::OutputOpenFailed);

    // An output path that reaches the input through a link must not empty it.
    fs::create_hard_link(input, dir.Path("hardlink.dxf"));
    EXPECT_EQ(RunCorrectionPass(input, dir.Path("hardlink.dxf"), {}), FixOutcome::OutputOpenFailed);
    EXPECT_EQ(RunCorrectionPass(input, input, {}), FixOutcome::OutputOpenFailed);
    std::size_t made = 4; // the input, the older copy, the folder, the hard link
#ifndef _WIN32
    // Windows lets only administrators make symbolic links, and wine none.
    fs::create_symlink(input, dir.Path("symlink.dxf"));
    EXPECT_EQ(RunCorrectionPass(input, dir.Path("symlink.dxf"), {}), FixOutcome::OutputOpenFailed);
    ++made;
#endif
    EXPECT_EQ(ReadFile(input), Drawing);
    EXPECT_EQ(test::FilesIn(dir.Path()), made) << "a scratch file was left";
}

TEST(CorrectionPassTest, WithFixesOffTheCopyIsTheInputWithCrLfUpToEof) {
    // LF in, CR LF out; trailing bytes after "EOF" are not copied.
    std::string tail = "\n\nstray bytes\n";
    const FixOptions noFixes{.FixPolylines = false, .FixLines = false};
    auto [outcome, output] = RunOn(Drawing + tail, noFixes);
    EXPECT_EQ(outcome, FixOutcome::Completed);
    EXPECT_EQ(output, WithCrLf(Drawing));

    // A CR LF input comes out byte for byte; a lone CR stays in its line.
    std::string crlf = WithCrLf(Drawing);
    crlf.insert(crlf.find("AC1015"), "\r");
    EXPECT_EQ(RunOn(crlf, noFixes).Output, crlf);
}

TEST(CorrectionPassTest, TheFirstMarkersFoundDecide) {
    struct Case {
        const char* Name;
        std::string Input;
        FixOutcome Outcome;
        std::string Output; // as LF text; the pass writes it with CR LF
    } cases[] = {
        {"EOF before ENTITIES", "  0\nSECTION\n  2\nEOF\n  0\nENTITIES\n",
         FixOutcome::NoEntitiesSection, "  0\nSECTION\n  2\nEOF\n"},
        // (A file that ends in its header is no whole drawing and replaces
        // nothing: see ReadingSafetyTest.)
        {"near-markers are data", "ENTITIES \nentities\n  0 \n0\nEOF \nEOF\n",
         FixOutcome::NoEntitiesSection, "ENTITIES \nentities\n  0 \n0\nEOF \nEOF\n"},
        // A layer named ENTITIES starts the section early; the real one then
        // goes through the tail copy untouched.
        {"ENTITIES decoy",
         "  8\nENTITIES\n  0\nLAYER\n  0\nENDSEC\n  0\nLWPOLYLINE\n 70\n     1\n"
         " 10\n1.2345\n  0\nEOF\n",
         FixOutcome::Completed,
         "  8\nENTITIES\n  0\nLAYER\n  0\nENDSEC\n  0\nLWPOLYLINE\n 70\n     1\n 10\n1.2345\n  "
         "0\nEOF\n"},
        // A section with no entities ends at its ENDSEC; what follows is tail.
        {"empty section",
         "ENTITIES\n  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n  0\nLINE\n 10\n1.23456\n"
         "  0\nENDSEC\n  0\nEOF\n",
         FixOutcome::Completed,
         "ENTITIES\n  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n  0\nLINE\n 10\n1.23456\n  "
         "0\nENDSEC\n  0\nEOF\n"},
        {"empty section, nothing after it", "ENTITIES\n  0\nENDSEC\n  0\nEOF\n",
         FixOutcome::Completed, "ENTITIES\n  0\nENDSEC\n  0\nEOF\n"},
        // A value "  0" ends a copied entity; the next line is a type.
        {"value line reads '  0'",
         "ENTITIES\n  0\nTEXT\n  1\n  0\nLINE\n 10\n1.23456\n  0\nENDSEC\nEOF\n",
         FixOutcome::Completed,
         "ENTITIES\n  0\nTEXT\n  1\n  0\nLINE\n 10\n1.235\n  0\nENDSEC\nEOF\n"},
        {"no EOF after ENDSEC", "ENTITIES\n  0\nPOINT\n  0\nENDSEC\n  0\nSECTION",
         FixOutcome::Completed, "ENTITIES\n  0\nPOINT\n  0\nENDSEC\n  0\nSECTION\n"},
        {"byte 26 ends the input", std::string("ENTITIES\n  0\nPOINT\n  0\nENDSEC\n\x1a  0\nEOF\n"),
         FixOutcome::Completed, "ENTITIES\n  0\nPOINT\n  0\nENDSEC\n"},
    };
    for (const Case& c : cases) {
        auto [outcome, output] = RunOn(c.Input, FixOptions{.FixLines = true});
        EXPECT_EQ(outcome, c.Outcome) << c.Name;
        EXPECT_EQ(output, WithCrLf(c.Output)) << c.Name;
    }
}

// Input that stops inside the entity section: the pass ends and says so. A
// drawing cut short is no copy to send to a machine: nothing takes the
// output's name. A stream, which cannot be taken back, has every line read
// (rounded where already decided), except those of a closed polyline being
// removed.
TEST(CorrectionPassTest, InputThatEndsInsideTheEntitySectionLeavesNoCopy) {
    struct Case {
        const char* Name;
        std::string Input;
        std::string Output;
    } cases[] = {
        {"right after ENTITIES", "ENTITIES\n", "ENTITIES\n"},
        {"at the entity start", "ENTITIES\n  0", "ENTITIES\n  0\n"},
        {"inside a copied entity", "ENTITIES\n  0\nCIRCLE\n 40\n1.23456",
         "ENTITIES\n  0\nCIRCLE\n 40\n1.23456\n"},
        {"polyline head with no 70 or '  0'", "ENTITIES\n  0\nLWPOLYLINE\n 10\n1.23456\n 20",
         "ENTITIES\n  0\nLWPOLYLINE\n 10\n1.23456\n 20\n"},
        {"polyline without its flag line", "ENTITIES\n  0\nLWPOLYLINE\n 70",
         "ENTITIES\n  0\nLWPOLYLINE\n 70\n"},
        {"inside a polyline body", "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23456\n 20",
         "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.23\n 20\n"},
        {"inside a closed polyline", "ENTITIES\n  0\nLWPOLYLINE\n 70\n     1\n 10\n1.23456",
         "ENTITIES\n  0\n"},
        {"after an entity", "ENTITIES\n  0\nPOINT\n  0\n", "ENTITIES\n  0\nPOINT\n  0\n"},
    };
    for (const Case& c : cases) {
        const test::Pass pass = test::RunPass(c.Input, {});
        EXPECT_EQ(pass.Outcome, FixOutcome::UnexpectedEnd) << c.Name;
        EXPECT_EQ(pass.Output, "") << c.Name << ": an output was left";
        const test::ProcessResult streamed = test::RunCli({"-q", "-o", "-", "-"}, c.Input);
        EXPECT_EQ(streamed.ExitStatus, 1) << c.Name;
        EXPECT_EQ(streamed.Stdout, WithCrLf(c.Output)) << c.Name;
    }
}

TEST(CorrectionPassTest, FailedWritesAndReadsAreNeverReportedAsSuccess) {
    if (!test::HasLinuxFailureFiles()) GTEST_SKIP() << "needs Linux's /dev/full and /proc/self/mem";

    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    // /dev/full takes the open and refuses every write with "no space"
    // (under wine too, as a full disk).
    EXPECT_EQ(RunCorrectionPass(dir.Path("plan.dxf"), "/dev/full", {}),
              FixOutcome::OutputWriteFailed);
    // Reading a process's memory from address 0 fails with an I/O error.
    EXPECT_EQ(RunCorrectionPass("/proc/self/mem", dir.Path("out.dxf"), {}),
              FixOutcome::InputReadFailed);
    EXPECT_EQ(ReadFile(dir.Path("plan.dxf")), Drawing);
}

// Lines longer than the reader's buffer go through in pieces wherever they
// cannot matter, and stop the pass only where a number was expected. CR LF
// input comes out byte for byte, whichever byte the buffer ends on.
TEST(CorrectionPassTest, LinesLongerThanTheBufferPassInPieces) {
    const std::size_t B = LineReader::BufferSize;
    const std::string longText(3 * B + 5, 'h');
    const std::string crAtCut = std::string(B - 1, 'x') + "\r";      // its CR LF straddles the cut
    const std::string dataCrAtCut = std::string(B - 1, 'x') + "\ry"; // a CR of its own there
    struct Case {
        const char* Name;
        std::string Input; // with CR LF line ends
        FixOutcome Outcome;
        std::string Output; // empty: the input itself
    } cases[] = {
        {"in the header", WithCrLf("  0\n999\n" + longText + "\nENTITIES\n  0\nENDSEC\n  0\nEOF\n"),
         FixOutcome::Completed, ""},
        {"a CR LF split by the cut", WithCrLf("999\n" + crAtCut + "\nENTITIES\n  0\nENDSEC\nEOF\n"),
         FixOutcome::Completed, ""},
        {"a CR of its own at the cut",
         WithCrLf("999\n" + dataCrAtCut + "\nENTITIES\n  0\nENDSEC\nEOF\n"), FixOutcome::Completed,
         ""},
        {"in a copied entity and a LINE",
         WithCrLf("ENTITIES\n  0\nTEXT\n  1\n" + longText + "\n  0\nLINE\n  1\n" + longText +
                  "\n 10\n1.5\n  0\nENDSEC\nEOF\n"),
         FixOutcome::Completed,
         WithCrLf("ENTITIES\n  0\nTEXT\n  1\n" + longText + "\n  0\nLINE\n  1\n" + longText +
                  "\n 10\n1.500\n  0\nENDSEC\nEOF\n")},
        // The head is written as it stands and the entity copied on: its
        // closed flag and its values are left alone.
        {"in a polyline's head",
         WithCrLf("ENTITIES\n  0\nLWPOLYLINE\n  1\n" + longText +
                  "\n 70\n     1\n 10\n1.2345\n  0\nENDSEC\nEOF\n"),
         FixOutcome::Completed, ""},
        {"in a removed polyline",
         WithCrLf("ENTITIES\n  0\nLWPOLYLINE\n 70\n     1\n  1\n" + longText +
                  "\n  0\nENDSEC\nEOF\n"),
         FixOutcome::Completed, WithCrLf("ENTITIES\n  0\nENDSEC\nEOF\n")},
        {"a last line with its CR and no LF", WithCrLf("ENTITIES\n  0\nENDSEC\n") + crAtCut,
         FixOutcome::Completed, WithCrLf("ENTITIES\n  0\nENDSEC\n") + crAtCut + "\r\n"},
        {"a value to round", WithCrLf("ENTITIES\n  0\nLINE\n 10\n1." + longText + "\n  0\n"),
         FixOutcome::ValueTooLong, ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        WriteFile(dir / "in.dxf", c.Input);
        FixOutcome outcome =
            RunCorrectionPass(dir / "in.dxf", dir / "out.dxf", FixOptions{.FixLines = true});
        EXPECT_EQ(outcome, c.Outcome) << c.Name;
        if (c.Outcome == FixOutcome::ValueTooLong) {
            EXPECT_FALSE(fs::exists(dir / "out.dxf")) << c.Name;
            continue;
        }
        EXPECT_TRUE(ReadFile(dir / "out.dxf") == (c.Output.empty() ? c.Input : c.Output)) << c.Name;
    }
}

// The copy is written beside the output and takes its name only when the
// input was read to its end; until then an older output stays whole, and
// no scratch file outlives the pass.
TEST(CorrectionPassTest, TheOutputIsReplacedOnlyByAWholeCopy) {
    ScratchDir dir;
    const std::string output = dir / "out.dxf";
    struct Case {
        const char* Name;
        std::string Input;
        bool Replaced;
    } cases[] = {
        {"completed", Drawing, true},
        {"no entity section", "  0\nEOF\n", true},
        {"ends inside the section", "ENTITIES\n  0\nLINE\n", false},
        {"a value too long to be a number",
         "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1." +
             std::string(LineReader::BufferSize + 1, '5') + "\n",
         false},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "in.dxf", c.Input);
        WriteFile(output, "older copy");
#ifndef _WIN32
        ASSERT_EQ(::chmod(output.c_str(), 0640), 0);
#endif
        RunCorrectionPass(dir / "in.dxf", output, {});
        EXPECT_EQ(ReadFile(output) != "older copy", c.Replaced) << c.Name;
#ifndef _WIN32
        struct stat st {};
        ASSERT_EQ(::stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.Name << ": the permission bits changed";
#endif
        EXPECT_EQ(test::FilesIn(dir.Path()), 2u) << c.Name << ": a scratch file was left";
    }
    // A failed read leaves the older output too.
    if (test::HasLinuxFailureFiles()) {
        WriteFile(output, "older copy");
        EXPECT_EQ(RunCorrectionPass("/proc/self/mem", output, {}), FixOutcome::InputReadFailed);
        EXPECT_EQ(ReadFile(output), "older copy");
    }
}

#ifndef _WIN32
// A symbolic link keeps pointing where it did, also where nothing is yet:
// what it points to is replaced, or made. A loop of links takes nothing.
TEST(CorrectionPassTest, ALinkAsTheOutputKeepsPointingWhereItDid) {
    ScratchDir dir;
    WriteFile(dir / "in.dxf", Drawing);
    WriteFile(dir / "older.dxf", "older copy");
    fs::create_symlink(dir / "older.dxf", dir / "to-a-file.dxf");
    fs::create_symlink("new.dxf", dir / "to-nothing-yet.dxf");
    fs::create_symlink("middle.dxf", dir / "chain.dxf");
    fs::create_symlink(dir / "end.dxf", dir / "middle.dxf");
    fs::create_symlink("nowhere/new.dxf", dir / "to-a-missing-folder.dxf");
    fs::create_symlink("loop-b.dxf", dir / "loop-a.dxf");
    fs::create_symlink("loop-a.dxf", dir / "loop-b.dxf");
    const struct {
        const char* Link;
        const char* Target; // null: refused
    } cases[] = {
        {"to-a-file.dxf", "older.dxf"}, {"to-nothing-yet.dxf", "new.dxf"},
        {"chain.dxf", "end.dxf"},       {"to-a-missing-folder.dxf", nullptr},
        {"loop-a.dxf", nullptr},
    };
    const std::string corrected = RunOn(Drawing).Output;
    std::size_t files = test::FilesIn(dir.Path());
    for (const auto& c : cases) {
        EXPECT_EQ(RunCorrectionPass(dir / "in.dxf", dir / c.Link, {}),
                  c.Target ? FixOutcome::Completed : FixOutcome::OutputOpenFailed)
            << c.Link;
        EXPECT_TRUE(fs::is_symlink(dir / c.Link)) << c.Link;
        if (c.Target) {
            EXPECT_EQ(ReadFile(dir / c.Target), corrected) << c.Link;
            if (std::string_view(c.Target) != "older.dxf") ++files;
        }
        EXPECT_EQ(test::FilesIn(dir.Path()), files) << c.Link << ": a file was left or lost";
    }
}

// The process's own open files by their names in /dev: written through the
// descriptor, as standard output is, never replaced by a new file. Standard
// output appended to a log keeps the log's text.
TEST(CorrectionPassTest, TheProcesssOwnFilesAreWrittenThroughTheirDescriptors) {
    ScratchDir dir;
    WriteFile(dir / "in.dxf", Drawing);
    WriteFile(dir / "log.txt", "earlier text\n");
    const struct stat before = [&] {
        struct stat st {};
        ::stat((dir / "log.txt").c_str(), &st);
        return st;
    }();
    const int fd = ::open((dir / "log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const FixOutcome outcome =
        RunCorrectionPass(dir / "in.dxf", "/dev/fd/" + std::to_string(fd), {});
    ::close(fd);
    EXPECT_EQ(outcome, FixOutcome::Completed);
    struct stat after {};
    ASSERT_EQ(::stat((dir / "log.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the log was replaced";
    EXPECT_EQ(ReadFile(dir / "log.txt"), "earlier text\n" + RunOn(Drawing).Output);
    // A descriptor that is not open, or open for reading only, takes nothing.
    const int reading = ::open((dir / "in.dxf").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(RunCorrectionPass(dir / "in.dxf", "/dev/fd/" + std::to_string(reading), {}),
              FixOutcome::OutputOpenFailed);
    ::close(reading);
    EXPECT_EQ(RunCorrectionPass(dir / "in.dxf", "/dev/fd/" + std::to_string(reading), {}),
              FixOutcome::OutputOpenFailed);
    EXPECT_EQ(test::FilesIn(dir.Path()), 2u);
}
#endif

// What each outcome tells the user and leaves behind, written out here so
// that a changed text or a changed promise fails. Every outcome of the
// engine's table must have its row.
TEST(StatusTextTest, EveryOutcomeHasItsOwnTextAndConsequences) {
    const struct Row {
        FixOutcome Outcome;
        std::string_view Name;
        std::string_view Text;
        bool OutputWritten;
        bool InputReadToEnd;
    } rows[] = {
        {FixOutcome::InputOpenFailed, "InputOpenFailed", "Ошибка открытия файла DXF для чтения",
         false, false},
        {FixOutcome::OutputOpenFailed, "OutputOpenFailed", "Ошибка открытия файла DXF для записи",
         false, false},
        {FixOutcome::NoEntitiesSection, "NoEntitiesSection", "В файле нет секции ENTITIES", true,
         true},
        {FixOutcome::Completed, "Completed", "Завершено успешно", true, true},
        // Read to its end, but a drawing cut short is no copy to send on.
        {FixOutcome::UnexpectedEnd, "UnexpectedEnd", "Файл DXF обрывается до конца секции ENTITIES",
         false, true},
        {FixOutcome::OutputWriteFailed, "OutputWriteFailed", "Ошибка записи в файл DXF", false,
         false},
        {FixOutcome::InputReadFailed, "InputReadFailed", "Ошибка чтения файла DXF", false, false},
        {FixOutcome::ValueTooLong, "ValueTooLong",
         "Слишком длинное значение координаты в файле DXF", false, false},
        {FixOutcome::BadGroupCode, "BadGroupCode", "Неверный код группы в файле DXF", false, false},
        {FixOutcome::BinaryDxf, "BinaryDxf", "Двоичный файл DXF не поддерживается", false, false},
        {FixOutcome::InputChanged, "InputChanged", "Файл DXF изменился во время чтения", false,
         false},
    };
    FixReport withLine;
    withLine.BadCodeLine = 7;
    for (const OutcomeFacts& facts : Outcomes) {
        SCOPED_TRACE(facts.Name);
        const Row* row = std::find_if(std::begin(rows), std::end(rows),
                                      [&](const Row& r) { return r.Outcome == facts.Outcome; });
        ASSERT_NE(row, std::end(rows)) << "an outcome without its row here";
        EXPECT_EQ(StatusText(facts.Outcome), row->Text);
        EXPECT_EQ(OutcomeName(facts.Outcome), row->Name);
        EXPECT_EQ(OutputWritten(facts.Outcome), row->OutputWritten);
        EXPECT_EQ(InputReadToEnd(facts.Outcome), row->InputReadToEnd);
        // Only a bad group code names its line; a report without one keeps
        // the plain text.
        EXPECT_EQ(StatusText(facts.Outcome, FixReport{}), row->Text);
        const std::string named = facts.Outcome == FixOutcome::BadGroupCode
                                      ? "Неверный код группы в строке 7 файла DXF"
                                      : std::string(row->Text);
        EXPECT_EQ(StatusText(facts.Outcome, withLine), named);
        for (const Row& other : rows) {
            if (other.Outcome == row->Outcome) continue;
            EXPECT_NE(StatusText(facts.Outcome), other.Text) << "shared with " << other.Name;
        }
    }
}

TEST(MakeOutputFileNameTest, DropsFourCharactersAndKeepsTheFolder) {
    struct Case {
        const char* Input;
        const char* Output;
    } cases[] = {
        {"C:\\Work\\plan.dxf", "C:\\Work\\plan_fix.dxf"},
        {"C:\\Work\\PLAN.DXF", "C:\\Work\\PLAN_fix.dxf"},
        {"C:\\Work\\plan.old.dxf", "C:\\Work\\plan.old_fix.dxf"},
        {"C:\\Work\\drawing", "C:\\Work\\dra_fix.dxf"},
        {"C:\\Work\\a.d", "C:\\Work\\a.d_fix.dxf"},
        {"C:\\Work\\ab.d", "C:\\Work\\_fix.dxf"},
        {"C:plan.dxf", "C:plan_fix.dxf"},
        {"plan.dxf", "plan_fix.dxf"},
        {"", "_fix.dxf"},
        {"/home/user/plan.dxf", "/home/user/plan_fix.dxf"},
        {"/home/user.d/ab", "/home/user.d/ab_fix.dxf"},
        {"/tmp/a\\b/c.dxf", "/tmp/a\\b/c_fix.dxf"},
        {"/srv/чертёж.dxf", "/srv/чертёж_fix.dxf"},
        {"/srv/чертёж", "/srv/че_fix.dxf"}, // whole characters, never half of one
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeOutputFileName(c.Input), c.Output) << c.Input;
}

} // namespace
} // namespace tarvilo
