// What only Windows has: the many spellings of one path, files that other
// programs lock, names past 260 characters or outside the code page, file
// attributes, wildcards that cmd.exe leaves to the program, the console, and
// Ctrl-Break.
#include "TestSupport.h"
#include "engine/FileHandle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvilo {
namespace {

using test::ProcessResult;
using test::ReadFile;
using test::RunCli;
using test::ScratchDir;
using test::FilesystemPath;
using test::WithCrLf;
using test::WriteFile;

const std::string Drawing = "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n"
                            " 10\n1.2345\n  0\nENDSEC\n  0\nEOF\n";
const std::string Corrected = WithCrLf("  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 70\n"
                                       "     0\n 10\n1.23\n  0\nENDSEC\n  0\nEOF\n");

std::wstring Wide(const std::string& path) {
    return FilesystemPath(path).wstring();
}

// A scratch path as Windows writes it, with "\" alone.
std::string Backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

class Handle {
  public:
    explicit Handle(HANDLE handle) : Handle_(handle) {}
    ~Handle() {
        if (IsOpen()) CloseHandle(Handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool IsOpen() const { return Handle_ != INVALID_HANDLE_VALUE && Handle_ != nullptr; }
    HANDLE Get() const { return Handle_; }

  private:
    HANDLE Handle_;
};

// test::FilesIn for folders past MAX_PATH, which the C++ library's own
// listing does not reach.
std::size_t FilesIn(const std::string& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    std::size_t count = 0;
    do {
        const std::wstring_view name = found.cFileName;
        count += name != L"." && name != L"..";
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return count;
}

// Another program's hold on a file, with the sharing it grants others.
Handle Hold(const std::string& path, DWORD access, DWORD share) {
    return Handle(CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(WindowsFilesTest, EverySpellingOfTheInputIsRefusedAsItsOutput) {
    ScratchDir dir;
    const std::string folder = Backslashed(dir.Path());
    const std::string input = folder + "\\Plan of the hall.dxf";
    WriteFile(input, Drawing);
    ASSERT_TRUE(CreateHardLinkW(Wide(folder + "\\hard.dxf").c_str(), Wide(input).c_str(), nullptr));
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(Wide(input).c_str(), shortName, MAX_PATH), 0u);
    const std::u8string shortUtf8 = std::filesystem::path(shortName).u8string();
    const std::string shortSpelling(shortUtf8.begin(), shortUtf8.end());
    ASSERT_NE(shortSpelling, input) << "no short name to try";

    std::string slashed = input;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    std::string upper = input;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        const char* Name;
        std::string Input, Output;
    } cases[] = {
        {"a hard link", input, folder + "\\hard.dxf"},
        {"letters in upper case", input, upper},
        {"\"/\" for \"\\\"", input, slashed},
        {"the short name", input, shortSpelling},
        {"the short name read", shortSpelling, input},
        {"a way round through \"..\"", input, folder + "\\no such\\..\\Plan of the hall.dxf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunCorrectionPass(c.Input, c.Output, {}), FixOutcome::OutputOpenFailed) << c.Name;
        EXPECT_EQ(ReadFile(input), Drawing) << c.Name;
        EXPECT_EQ(test::FilesIn(folder), 2u) << c.Name << ": a file was left";
    }
}

TEST(WindowsFilesTest, FilesOtherProgramsHoldAreLeftAsTheyAre) {
    ScratchDir dir;
    const std::string input = dir / "plan.dxf", output = dir / "plan_fix.dxf";
    WriteFile(input, Drawing);
    {
        // Open without sharing: nothing else may read it.
        const Handle held = Hold(input, GENERIC_READ, 0);
        ASSERT_TRUE(held.IsOpen());
        EXPECT_EQ(RunCorrectionPass(input, output, {}), FixOutcome::InputOpenFailed);
        EXPECT_EQ(test::FilesIn(dir.Path()), 1u);
    }
    {
        // Open for writing by a program that lets others read and write:
        // the drawing is read as it stands.
        const Handle held = Hold(input, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.IsOpen());
        EXPECT_EQ(RunCorrectionPass(input, output, {}), FixOutcome::Completed);
        EXPECT_EQ(ReadFile(output), Corrected);
    }
    WriteFile(output, "older copy");
    {
        const Handle held = Hold(output, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(held.IsOpen());
        EXPECT_EQ(RunCorrectionPass(input, output, {}), FixOutcome::OutputOpenFailed);
    }
    EXPECT_EQ(ReadFile(output), "older copy");
    EXPECT_EQ(test::FilesIn(dir.Path()), 2u);
    {
        // A viewer that keeps the older output open, letting others read and
        // write it but not delete it: it cannot be replaced, so the finished
        // copy is written into it.
        const Handle held = Hold(output, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.IsOpen());
        EXPECT_EQ(RunCorrectionPass(input, output, {}), FixOutcome::Completed);
        EXPECT_EQ(ReadFile(output), Corrected);
        EXPECT_EQ(test::FilesIn(dir.Path()), 2u) << "the new file was left";
    }
}

// Windows sets case aside in names: PLAN.bak's copy is plan.dxf's copy,
// also while neither exists.
TEST(WindowsFilesTest, OutputsThatDifferOnlyInCaseAreOneOutput) {
    ScratchDir dir;
    const std::string folder = Backslashed(dir.Path());
    WriteFile(folder + "\\plan.dxf", Drawing);
    WriteFile(folder + "\\PLAN.bak", Drawing);
    WriteFile(folder + "\\bad.dxf",
              "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n");
    WriteFile(folder + "\\BAD.bak", Drawing);
    const struct {
        std::string First, Second, Stdout, FirstError;
    } cases[] = {
        {"plan.dxf", "PLAN.bak", "plan.dxf: Завершено успешно\n", ""},
        {"bad.dxf", "BAD.bak", "", "bad.dxf: '2.3' is not a valid integer value.\n"},
    };
    for (const auto& c : cases) {
        const std::string first = folder + "\\" + c.First, second = folder + "\\" + c.Second;
        const ProcessResult run = RunCli({"-q", first, second});
        EXPECT_EQ(run.ExitStatus, 1) << c.First;
        EXPECT_EQ(run.Stdout, c.Stdout.empty() ? "" : folder + "\\" + c.Stdout);
        EXPECT_EQ(run.Stderr, (c.FirstError.empty() ? "" : folder + "\\" + c.FirstError) + second +
                                  ": not corrected: its output " + MakeOutputFileName(second) +
                                  " is already that of " + first + "\n");
    }
    EXPECT_EQ(ReadFile(folder + "\\plan_fix.dxf"), Corrected);
    EXPECT_EQ(test::FilesIn(folder), 5u);
}

// What Windows keeps beside a file's bytes: an older output's attributes
// stay, and a read-only one is not replaced.
TEST(WindowsFilesTest, AnOlderOutputKeepsItsAttributesOrStaysWhenReadOnly) {
    ScratchDir dir;
    const std::string input = dir / "plan.dxf", output = dir / "plan_fix.dxf";
    WriteFile(input, Drawing);
    const struct {
        DWORD Attributes;
        FixOutcome Outcome;
    } cases[] = {
        {FILE_ATTRIBUTE_HIDDEN, FixOutcome::Completed},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FixOutcome::Completed},
        {FILE_ATTRIBUTE_READONLY, FixOutcome::OutputOpenFailed},
    };
    for (const auto& c : cases) {
        SetFileAttributesW(Wide(output).c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteFile(output, "older copy");
        ASSERT_TRUE(SetFileAttributesW(Wide(output).c_str(), c.Attributes));
        EXPECT_EQ(RunCorrectionPass(input, output, {}), c.Outcome) << c.Attributes;
        EXPECT_EQ(ReadFile(output),
                  c.Outcome == FixOutcome::Completed ? Corrected : std::string("older copy"));
        const DWORD now = GetFileAttributesW(Wide(output).c_str());
        EXPECT_EQ(now & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
                  c.Attributes);
        EXPECT_EQ(test::FilesIn(dir.Path()), 2u) << c.Attributes << ": a file was left";
    }
    SetFileAttributesW(Wide(output).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Names past MAX_PATH, and names in letters that the system's code page may
// lack, through the engine and through the command line.
TEST(WindowsFilesTest, LongAndCyrillicPathsAreCorrected) {
    ScratchDir dir;
    const std::string root = Backslashed(dir.Path());
    std::string longFolder = root;
    for (char part : {'a', 'b', 'c'}) {
        longFolder += "\\" + std::string(90, part);
        // Made with the prefix that lifts the limit for the test's own calls.
        ASSERT_TRUE(CreateDirectoryW(Wide("\\\\?\\" + longFolder).c_str(), nullptr)) << part;
    }
    const std::string cyrillicFolder = root + "\\чертежи";
    ASSERT_TRUE(CreateDirectoryW(Wide(cyrillicFolder).c_str(), nullptr));

    for (const std::string& folder : {longFolder, cyrillicFolder}) {
        const std::string input = folder + "\\чертёж.dxf";
        const std::string output = folder + "\\чертёж_fix.dxf";
        // The test's own reads and writes go through the prefix.
        auto own = [](const std::string& path) {
            return path.size() < MAX_PATH ? path : "\\\\?\\" + path;
        };
        WriteFile(own(input), Drawing);
        EXPECT_EQ(RunCorrectionPass(input, MakeOutputFileName(input), {}), FixOutcome::Completed)
            << input.size();
        EXPECT_EQ(ReadFile(own(output)), Corrected) << input.size();
        ASSERT_TRUE(DeleteFileW(Wide(own(output)).c_str()));

        const ProcessResult run = RunCli({"-q", input});
        EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
        EXPECT_EQ(run.Stdout, input + ": Завершено успешно\n");
        EXPECT_EQ(ReadFile(own(output)), Corrected) << input.size();
        EXPECT_EQ(FilesIn(own(folder)), 2u) << input.size();

        // Wine takes long paths as they come; Windows wants them with the
        // prefix, which the new file's name shows (for a new output: an
        // existing one is named as Windows names it, always with the prefix).
        ASSERT_TRUE(DeleteFileW(Wide(own(output)).c_str()));
        OutputFile file;
        ASSERT_TRUE(file.Open(output, FileHandle()));
        EXPECT_EQ(file.TemporaryPath().starts_with("\\\\?\\"), folder.size() > MAX_PATH)
            << file.TemporaryPath();
        file.Discard();
    }
    EXPECT_GT(longFolder.size(), 300u);
    std::error_code ignored;
    std::filesystem::remove_all(FilesystemPath("\\\\?\\" + root + "\\" + std::string(90, 'a')),
                                ignored);
}

// cmd.exe hands "*.dxf" to the program as it is: the tool finds the files,
// in name order, case aside, as a Linux shell would have.
TEST(WindowsFilesTest, WildcardsNameTheFilesTheyMatch) {
    ScratchDir dir;
    const std::string folder = Backslashed(dir.Path());
    for (const char* name : {"b.dxf", "A.dxf", "c.DXF", "план.dxf", "d.dxfx", "e.txt"})
        WriteFile(folder + "\\" + name, Drawing);
    auto statuses = [&](std::initializer_list<const char*> names) {
        std::string lines;
        for (const char* name : names)
            lines += folder + "\\" + name + ": Завершено успешно\n";
        return lines;
    };
    const struct {
        std::vector<std::string> Arguments;
        int ExitStatus;
        std::string Stdout, Stderr;
    } cases[] = {
        {{folder + "\\*.dxf"}, 0, statuses({"A.dxf", "b.dxf", "c.DXF", "план.dxf"}), ""},
        {{folder + "/?.dxf"}, 0, "", ""}, // filled below: "/" is kept as typed
        {{folder + "\\*.xyz"}, 1, "", folder + "\\*.xyz: Ошибка открытия файла DXF для чтения\n"},
        {{"-o", folder + "\\out.dxf", folder + "\\*.dxf"},
         2,
         "",
         "tarvilo-cli: -o can be used with exactly one input\n"
         "Try 'tarvilo-cli --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"-q"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const ProcessResult run = RunCli(arguments);
        std::string expected = c.Stdout;
        if (c.Arguments[0].ends_with("?.dxf"))
            for (const char* name : {"A.dxf", "b.dxf", "c.DXF"})
                expected += folder + "/" + name + ": Завершено успешно\n";
        EXPECT_EQ(run.ExitStatus, c.ExitStatus) << c.Arguments.back();
        EXPECT_EQ(run.Stdout, expected) << c.Arguments.back();
        EXPECT_EQ(run.Stderr, c.Stderr) << c.Arguments.back();
    }
    EXPECT_EQ(ReadFile(folder + "\\A_fix.dxf"), Corrected);
    EXPECT_EQ(ReadFile(folder + "\\план_fix.dxf"), Corrected);
    EXPECT_FALSE(std::filesystem::exists(FilesystemPath(folder + "\\d_fix.dxf")));
}

// The console that the tests run in, when they are given one: wine makes
// one of a terminal (ctest runs these tests a second time under `script`,
// which gives them one, with TARVILO_EXPECT_CONSOLE set).
class ConsoleTest : public testing::Test {
  protected:
    void SetUp() override {
        DWORD mode = 0;
        if (GetConsoleMode(Screen(), &mode)) return;
        if (std::getenv("TARVILO_EXPECT_CONSOLE") != nullptr) FAIL() << "no console";
        GTEST_SKIP() << "needs a console";
    }

    static HANDLE Screen() { return GetStdHandle(STD_OUTPUT_HANDLE); }

    // Starts the tool in `folder`, in the test's console. With `input` it
    // reads that pipe and writes into files of the folder; without, it
    // reads and writes the console.
    static PROCESS_INFORMATION Start(const std::wstring& arguments, const std::string& folder,
                                     HANDLE input = nullptr) {
        std::wstring commandLine = L"\"" + Wide(TARVILO_CLI) + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        Handle out(input == nullptr ? INVALID_HANDLE_VALUE
                                    : CreateFileW(Wide(folder + "\\streams.txt").c_str(),
                                                  GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (input != nullptr) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = input;
            startup.hStdOutput = startup.hStdError = out.Get();
        }
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, input != nullptr, 0,
                            nullptr, Wide(folder).c_str(), &startup, &process))
            ADD_FAILURE() << "cannot start " << TARVILO_CLI;
        return process;
    }

    // The screen's row just above the cursor, its trailing blanks dropped.
    static std::wstring LastRow() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(Screen(), &info);
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        const SHORT y = static_cast<SHORT>(info.dwCursorPosition.Y - 1);
        ReadConsoleOutputCharacterW(Screen(), row.data(), static_cast<DWORD>(row.size()),
                                    COORD{0, y}, &read);
        row.resize(row.find_last_not_of(L' ') + 1);
        return row;
    }
};

// In a console the status is shown as characters, so Cyrillic reads right
// whatever the console's code page.
TEST_F(ConsoleTest, StatusLinesReadRightInAConsole) {
    ScratchDir dir;
    WriteFile(dir / "чертёж.dxf", Drawing);
    std::fflush(stdout);
    const PROCESS_INFORMATION process = Start(L"-q чертёж.dxf", dir.Path());
    ASSERT_NE(process.hProcess, nullptr);
    const Handle running(process.hProcess), thread(process.hThread);
    ASSERT_EQ(WaitForSingleObject(running.Get(), 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(running.Get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(LastRow(), L"чертёж.dxf: Завершено успешно");
}

// Ctrl-C in the middle of a pass: the older output stays and the
// unfinished one goes with the program.
TEST_F(ConsoleTest, CtrlCLeavesNoUnfinishedOutput) {
    ScratchDir dir;
    WriteFile(dir / "plan_fix.dxf", "older copy");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    const Handle reader(readEnd), writer(writeEnd);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);

    const PROCESS_INFORMATION process = Start(L"-q -o plan_fix.dxf -", dir.Path(), readEnd);
    ASSERT_NE(process.hProcess, nullptr);
    const Handle running(process.hProcess), thread(process.hThread);
    DWORD written = 0;
    ::WriteFile(writeEnd, Drawing.data(), 40, &written, nullptr); // and no more for now

    // Waits until the unfinished copy is there, so that the interrupt meets it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (test::FilesIn(dir.Path()) < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(test::FilesIn(dir.Path()), 3u) << "the tool made no unfinished copy";

    // Every program in the console gets it. The test takes its own and keeps
    // its handler until it has: the event comes to each program in its time.
    static HANDLE seen = nullptr;
    seen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const Handle seenHere(seen);
    auto takeIt = [](DWORD) -> BOOL { return SetEvent(seen); };
    SetConsoleCtrlHandler(takeIt, TRUE);
    const BOOL sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    const HANDLE both[] = {running.Get(), seen};
    const DWORD waited = WaitForMultipleObjects(2, both, TRUE, 20000);
    SetConsoleCtrlHandler(takeIt, FALSE);
    ASSERT_TRUE(sent);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(ReadFile(dir / "plan_fix.dxf"), "older copy");
    EXPECT_EQ(test::FilesIn(dir.Path()), 2u) << "the unfinished copy was left";
}

} // namespace
} // namespace tarvilo
