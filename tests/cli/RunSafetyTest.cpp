// What a run of tarvilo-cli must never do, however its paths are laid out:
// write over a drawing it reads, or replace a good copy with a failed one.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <string>
#include <vector>

namespace tarvilo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunCli;
using test::ScratchDir;
using test::WriteFile;

// Two drawings the default options change, and differently.
const std::string DrawingA = test::MarkedSection("  0\nLWPOLYLINE\n 70\n     0\n 10\n1.234\n");
const std::string DrawingB = test::MarkedSection("  0\nLWPOLYLINE\n 70\n     0\n 10\n5.678\n");

// An output that leads, through a link, onto an input of the run is refused
// before anything is written; the other inputs run as ever. A copy under the
// output's own name is still left out as the copy it is.
TEST(RunSafetyTest, AnOutputThatLeadsToAnInputIsRefused) {
    ScratchDir dir;
    const std::string a = dir / "a.dxf", b = dir / "b.dxf";
    const struct {
        const char* Name;
        const char* Link;   // made a link to Target
        const char* Target; // an input
        std::vector<std::string> Arguments;
        std::string Refused; // the input refused
        std::string Output, Input;
        std::string Corrected; // the other input, corrected
    } cases[] = {
        {"b's copy is a link to a", "b_fix.dxf", "a.dxf", {a, b}, b, dir / "b_fix.dxf", a, a},
        {"a's copy is a link to b", "a_fix.dxf", "b.dxf", {a, b}, a, dir / "a_fix.dxf", b, b},
        {"its own copy is a link to it", "a_fix.dxf", "a.dxf", {a}, a, dir / "a_fix.dxf", a, ""},
        {"-o names the input itself", nullptr, nullptr, {"-o", a, a}, a, a, a, ""},
    };
    for (const auto& c : cases) {
        for (const char* name : {"a.dxf", "b.dxf", "a_fix.dxf", "b_fix.dxf"})
            fs::remove(dir / name);
        WriteFile(a, DrawingA);
        WriteFile(b, DrawingB);
        if (c.Link != nullptr) {
            std::error_code error;
            fs::create_symlink(c.Target, test::FilesystemPath(dir / c.Link), error);
            // Wine and the C++ library of the cross build make none; the
            // rows without a link still run there.
            if (error) continue;
        }
        std::vector<std::string> arguments = {"-q"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const test::ProcessResult run = RunCli(arguments);
        EXPECT_EQ(run.ExitStatus, 1) << c.Name;
        EXPECT_EQ(run.Stderr, c.Refused + ": not corrected: its output " + c.Output +
                                  " is the input " + c.Input + "\n")
            << c.Name;
        EXPECT_EQ(ReadFile(a), DrawingA) << c.Name;
        EXPECT_EQ(ReadFile(b), DrawingB) << c.Name;
        if (!c.Corrected.empty()) {
            EXPECT_EQ(run.Stdout, c.Corrected + ": Завершено успешно\n") << c.Name;
        }
    }
}

// A file that is no ASCII drawing replaces no older copy, and the user is
// told what to do about a binary one, in either report.
TEST(RunSafetyTest, ABinaryDrawingIsToldAndWritesNothing) {
    ScratchDir dir;
    const std::string input = dir / "plan.dxf", output = dir / "plan_fix.dxf";
    WriteFile(input, std::string("Drawing Binary DXF\r\n\x1a\0", 22) + "SECTION");
    WriteFile(output, DrawingA);
    const test::ProcessResult lines = RunCli({input});
    EXPECT_EQ(lines.ExitStatus, 1);
    EXPECT_EQ(lines.Stderr, input + ": Двоичный файл DXF не поддерживается\n" + input +
                                ": binary DXF: save the drawing as ASCII DXF\n");
    const test::ProcessResult json = RunCli({"--report", "json", input});
    EXPECT_NE(json.Stdout.find("\"outcome\":\"BinaryDxf\""), std::string::npos) << json.Stdout;
    EXPECT_NE(json.Stdout.find("\"reason\":\"binary DXF: save the drawing as ASCII DXF\""),
              std::string::npos)
        << json.Stdout;
    EXPECT_EQ(ReadFile(output), DrawingA);
}

#ifndef _WIN32
// --keep-joints reads a drawing twice: a pipe named by a path (as a shell's
// <(...) names one) or a FIFO is refused as standard input is, before
// anything is opened, so nothing waits on a pipe and no older copy goes.
TEST(RunSafetyTest, KeepingJointsRefusesWhatCanBeReadOnlyOnce) {
    ScratchDir dir;
    const std::string output = dir / "out.dxf", fifo = dir / "pipe.dxf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::fcntl(pipe[1], F_SETFD, FD_CLOEXEC); // the tool gets the reading end only
    ASSERT_EQ(::write(pipe[1], DrawingB.data(), DrawingB.size()),
              static_cast<ssize_t>(DrawingB.size()));
    ::close(pipe[1]);
    for (const std::string& input : {"/dev/fd/" + std::to_string(pipe[0]), fifo}) {
        SCOPED_TRACE(input);
        WriteFile(output, DrawingA);
        const test::ProcessResult run = RunCli({"--keep-joints", "-o", output, input});
        EXPECT_EQ(run.ExitStatus, 2);
        EXPECT_EQ(run.Stderr.rfind("tarvilo-cli: --keep-joints reads a drawing twice", 0), 0u)
            << run.Stderr;
        EXPECT_EQ(ReadFile(output), DrawingA);
    }
    ::close(pipe[0]);
}
#endif

} // namespace
} // namespace tarvilo
