// A pass that cannot open, read, write or replace a file keeps which file it
// was and the system's reason, for the user to be told what to do.
#include "TestSupport.h"
#include "common/Exception.h"
#include "engine/CorrectionPass.h"
#include "words/Report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <unistd.h>
#endif

namespace tarvilo {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::WriteFile;
using File = FixReport::File;

const std::string Drawing = test::Section("  0\nLINE\n 10\n1.23456\n");

struct Failed {
    FixOutcome Outcome;
    File Which;
    FileFault Kind;
};

Failed PassOn(const std::string& input, const std::string& output) {
    FixReport report;
    const FixOutcome outcome = RunCorrectionPass(PassFile(input), PassFile(output), {}, report);
    return {outcome, report.FailedFile, report.Failure.Kind};
}

void ExpectFailure(const Failed& got, const Failed& expected) {
    EXPECT_EQ(got.Outcome, expected.Outcome);
    EXPECT_EQ(got.Which, expected.Which);
    EXPECT_EQ(got.Kind, expected.Kind);
}

TEST(FailureCauseTest, EachFailureKeepsItsFileAndTheSystemsReason) {
    ScratchDir dir;
    const std::string input = dir.Path("plan.dxf");
    WriteFile(input, Drawing);
    fs::create_directory(dir.Path("folder.dxf"));
    const struct {
        const char* Name;
        std::string Input;
        std::string Output;
        Failed Expected;
    } cases[] = {
        {"no input",
         dir.Path("missing.dxf"),
         dir.Path("a.dxf"),
         {FixOutcome::InputOpenFailed, File::Input, FileFault::NotFound}},
        {"input a folder",
         dir.Path("folder.dxf"),
         dir.Path("a.dxf"),
         {FixOutcome::InputOpenFailed, File::Input, FileFault::IsFolder}},
        {"output a folder",
         input,
         dir.Path("folder.dxf"),
         {FixOutcome::OutputOpenFailed, File::Output, FileFault::IsFolder}},
        {"output's folder missing",
         input,
         dir.Path("no/such.dxf"),
         {FixOutcome::OutputOpenFailed, File::Output, FileFault::NotFound}},
        // Refused by the pass itself: the system has no reason to give.
        {"output the input",
         input,
         input,
         {FixOutcome::OutputOpenFailed, File::None, FileFault::None}},
        {"done", input, dir.Path("a.dxf"), {FixOutcome::Completed, File::None, FileFault::None}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectFailure(PassOn(c.Input, c.Output), c.Expected);
    }
}

// A second failure after one that had its reason: the reason is the new
// pass's own, never one left over.
TEST(FailureCauseTest, AReasonIsNeverOneLeftFromAnEarlierPass) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    ExpectFailure(PassOn(dir.Path("missing.dxf"), dir.Path("a.dxf")),
                  {FixOutcome::InputOpenFailed, File::Input, FileFault::NotFound});
    ExpectFailure(PassOn(dir.Path("plan.dxf"), dir.Path("plan.dxf")),
                  {FixOutcome::OutputOpenFailed, File::None, FileFault::None});
}

#ifdef _WIN32
// Another program holding the output open without sharing it.
TEST(FailureCauseTest, AnOutputHeldByAnotherProgramIsInUse) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    WriteFile(dir.Path("a.dxf"), "older copy");
    const std::wstring held = test::FilesystemPath(dir.Path("a.dxf")).wstring();
    HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const Failed got = PassOn(dir.Path("plan.dxf"), dir.Path("a.dxf"));
    CloseHandle(holder);
    ExpectFailure(got, {FixOutcome::OutputOpenFailed, File::Output, FileFault::InUse});
}

TEST(FailureCauseTest, AReadOnlyOutputIsToldSo) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    WriteFile(dir.Path("a.dxf"), "older copy");
    const std::wstring path = test::FilesystemPath(dir.Path("a.dxf")).wstring();
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    const Failed got = PassOn(dir.Path("plan.dxf"), dir.Path("a.dxf"));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ExpectFailure(got, {FixOutcome::OutputOpenFailed, File::Output, FileFault::ReadOnly});
}
#else
// The superuser writes past permission bits, not past an immutable file;
// a file system that has no such flag skips the test.
TEST(FailureCauseTest, AReadOnlyOutputIsToldSo) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    WriteFile(dir.Path("a.dxf"), "older copy");
    const std::string quiet = " 2>/dev/null";
    bool immutable = false;
    if (geteuid() == 0) {
        immutable = std::system(("chattr +i '" + dir.Path("a.dxf") + "'" + quiet).c_str()) == 0;
        if (!immutable) GTEST_SKIP() << "no chattr +i here, and root writes past permission bits";
    } else {
        fs::permissions(dir.Path("a.dxf"), fs::perms::owner_read);
    }
    const Failed got = PassOn(dir.Path("plan.dxf"), dir.Path("a.dxf"));
    if (immutable) std::system(("chattr -i '" + dir.Path("a.dxf") + "'" + quiet).c_str());
    ExpectFailure(got, {FixOutcome::OutputOpenFailed, File::Output, FileFault::ReadOnly});
}

TEST(FailureCauseTest, AFullDiskIsToldSo) {
    ScratchDir dir;
    WriteFile(dir.Path("plan.dxf"), Drawing);
    ExpectFailure(PassOn(dir.Path("plan.dxf"), "/dev/full"),
                  {FixOutcome::OutputWriteFailed, File::Output, FileFault::DiskFull});
}
#endif

// The lines under a red status: the file that failed, and the reason in
// the user's language.
TEST(FailureCauseTest, TheLinesNameTheFileThatFailedAndWhy) {
    FixReport report;
    report.FailedFile = File::Output;
    report.Failure = {FileFault::ReadOnly, 13};
    using words::Language;
    EXPECT_EQ(words::FailureLines(report, "in.dxf", "out.dxf", Language::Russian),
              (std::vector<std::string>{"Файл: out.dxf", "Причина: только для чтения"}));
    report.FailedFile = File::Input;
    report.Failure = {FileFault::NotFound, 2};
    EXPECT_EQ(words::FailureLines(report, "in.dxf", "out.dxf", Language::English),
              (std::vector<std::string>{"File: in.dxf", "Reason: no such file or folder"}));
    report.Failure = {FileFault::InUse, 32};
    EXPECT_EQ(words::FailureLines(report, "in.dxf", "out.dxf", Language::Russian)[1],
              "Причина: файл занят другой программой");
    report.Failure = {FileFault::Other, 5};
    EXPECT_EQ(words::FailureLines(report, "in.dxf", "out.dxf", Language::English)[1],
              "Reason: system error 5");
    report.FailedFile = File::None;
    EXPECT_TRUE(words::FailureLines(report, "in.dxf", "out.dxf", Language::English).empty());
}

// A value that is no number: the error keeps the engine's message and
// gains the whole value, its line and the drawing, whichever reading finds
// it (once, or the first of two with --keep-joints).
TEST(FailureCauseTest, AValueThatIsNoNumberIsNamedWithItsLineAndDrawing) {
    ScratchDir dir;
    const std::string input = dir.Path("plan.dxf");
    // The value stands on line 7.
    WriteFile(input, "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n  0\nENDSEC\n");
    for (const FixOptions& options : {FixOptions{}, FixOptions{.KeepJoints = true}}) {
        SCOPED_TRACE(options.KeepJoints ? "read twice" : "read once");
        try {
            RunCorrectionPass(input, dir.Path("a.dxf"), options);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message, "'2.3' is not a valid integer value");
            EXPECT_EQ(error.Value, "1.2.3");
            EXPECT_EQ(error.Line, 7u);
            EXPECT_EQ(error.File, input);
        }
    }
}

TEST(FailureCauseTest, TheErrorBoxKeepsItsFirstLineAndTellsTheRestInRussian) {
    EConvertError error("'2.3' is not a valid integer value");
    error.Value = "1.2.3";
    error.Line = 1234;
    error.File = "C:\\Чертежи\\plan.dxf";
    EXPECT_EQ(words::ConversionErrorBox(error),
              "'2.3' is not a valid integer value.\n"
              "Значение «1.2.3» в строке 1234 файла plan.dxf — не число. Копия не записана.");
    error.File = "/home/cnc/plan.dxf";
    EXPECT_EQ(words::NotANumber(error, words::Language::English),
              "The value \"1.2.3\" on line 1234 of plan.dxf is not a number. No copy was written.");
}

} // namespace
} // namespace tarvilo
