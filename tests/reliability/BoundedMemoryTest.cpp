// Inputs that once made the tool hold everything it read: one line with no
// line feed, and a drawing whose group codes lack their blanks, so that the
// first polyline's head never met its end. Memory must stay small whatever
// the input, and an interrupted run must leave no trace of its copy.
#include "TestSupport.h"
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvilo::test {
namespace {

namespace fs = std::filesystem;

constexpr long MemoryLimitKiB = 64 * 1024;

// Writes `count` copies of `unit` after `start`, without holding them.
void WriteRepeated(const std::string& path, const std::string& start, const std::string& unit,
                   std::size_t count, const std::string& end = "") {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string block;
    std::fwrite(start.data(), 1, start.size(), f);
    for (std::size_t k = 0; k < count; ++k) {
        block += unit;
        if (block.size() >= (1 << 20) || k + 1 == count) {
            std::fwrite(block.data(), 1, block.size(), f);
            block.clear();
        }
    }
    std::fwrite(end.data(), 1, end.size(), f);
    ASSERT_EQ(std::fclose(f), 0);
}

TEST(BoundedMemory, OneLineOf200MegabytesPassesInPieces) {
    ScratchDir dir;
    const std::string input = dir / "line.dxf";
    WriteRepeated(input, "", std::string(1000, 'q'), 200 * 1000);
    const ProcessResult run = RunCli({"-q", "-o", dir / "out.dxf", input});
    EXPECT_EQ(run.Stderr, input + ": В файле нет секции ENTITIES\n");
    EXPECT_LT(run.PeakMemoryKiB, MemoryLimitKiB);
    // Copied whole: the line and the line end it gains.
    EXPECT_EQ(fs::file_size(dir / "out.dxf"), fs::file_size(input) + 2);
}

TEST(BoundedMemory, APolylineHeadThatNeverEndsIsWrittenAsItStands) {
    ScratchDir dir;
    const std::string input = dir / "bare.dxf";
    // Group codes without their blanks: nothing here ends the first head.
    WriteRepeated(input, "0\nSECTION\n2\nENTITIES\n  0\nLWPOLYLINE\n90\n2\n70\n1\n",
                  "0\nLINE\n8\n0\n10\n1.23456\n20\n2.5\n30\n0.0\n11\n9.87654\n21\n1.5\n31\n0.0\n",
                  2 * 1000 * 1000, "0\nENDSEC\n0\nEOF\n");
    const ProcessResult run = RunCli({"-q", "-o", dir / "out.dxf", input});
    EXPECT_NE(run.ExitStatus, 2) << run.Stderr;
    EXPECT_LT(run.ExitStatus, 128) << "the tool died";
    EXPECT_LT(run.PeakMemoryKiB, MemoryLimitKiB);
    EXPECT_GT(fs::file_size(dir / "out.dxf"), fs::file_size(input));
}

// Interrupted in the middle of its copy, the tool removes the copy and
// leaves the older output as it was.
TEST(Interrupt, LeavesTheOlderOutputAndNoPartialCopy) {
    ScratchDir dir;
    const std::string input = dir / "big.dxf";
    WriteRepeated(input, "  0\nSECTION\n  2\nENTITIES\n",
                  "  0\nLINE\n 10\n1.23456\n 20\n2.5\n 11\n9.87654\n 21\n1.5\n", 4 * 1000 * 1000,
                  "  0\nENDSEC\n  0\nEOF\n");
    const std::string output = dir / "big_fix.dxf";
    WriteFile(output, "older copy");

    for (int signal : {SIGINT, SIGTERM}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(TARVILO_CLI, TARVILO_CLI, "-q", "--lines", "3", input.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Wait for the copy to be under way: its new file shows in the folder.
        bool started = false;
        for (int k = 0; k < 5000 && !started; ++k) {
            started = FilesIn(dir.Path()) == 3;
            if (!started) usleep(1000);
        }
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(started) << "the copy did not start";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "the run ended before it was interrupted";
        EXPECT_EQ(ReadFile(output), "older copy");
        EXPECT_EQ(FilesIn(dir.Path()), 2u) << "the unfinished copy was left behind";
    }
}

} // namespace
} // namespace tarvilo::test
