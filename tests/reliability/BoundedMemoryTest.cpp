// Inputs that once made the tool hold everything it read: one line with no
// line feed, and a drawing whose group codes lack their blanks, so that the
// first polyline's head never met its end. Memory must stay small whatever
// the input, and an interrupted run must leave no trace of its copy.
#include "TestSupport.h"
#include "gen/DxfGenerator.h"
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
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
    WriteRepeated(input, "", std::string(1000, 'q'), 200 * 1000, "\n  0\nEOF\n");
    const ProcessResult run = RunCli({"-q", "-o", dir / "out.dxf", input});
    EXPECT_EQ(run.Stderr, input + ": В файле нет секции ENTITIES\n");
    EXPECT_LT(run.PeakMemoryKiB, MemoryLimitKiB);
    // Copied whole: each of the three lines gains its CR.
    EXPECT_EQ(fs::file_size(dir / "out.dxf"), fs::file_size(input) + 3);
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

// A whole-number field of a JSON report line; -1 when it has none.
long long JsonNumber(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return -1;
    return std::stoll(json.substr(at + key.size()));
}

// The tool's own footprint: what it takes to start and correct a drawing
// of a few lines with `options`. What a large drawing adds to it is what
// the pass holds of the drawing.
long IdleMemoryKiB(const ScratchDir& dir, std::vector<std::string> options) {
    WriteFile(dir / "small.dxf", Section("  0\nLINE\n 10\n1.23456\n"));
    options.insert(options.end(), {"-q", "-o", dir / "small_fix.dxf", dir / "small.dxf"});
    const ProcessResult run = RunCli(options);
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    return run.PeakMemoryKiB;
}

// The most a drawing of any size may take the tool to. A sanitized build
// starts above it, so there only what the pass holds past the tool's own
// footprint is held to it.
constexpr long SmallLimitKiB = 10 * 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
constexpr bool Sanitized = __has_feature(address_sanitizer);
#else
constexpr bool Sanitized = false;
#endif

void ExpectSmall(const ProcessResult& run, long idle) {
    if (!Sanitized) {
        EXPECT_LE(run.PeakMemoryKiB, SmallLimitKiB);
    }
    EXPECT_LE(run.PeakMemoryKiB - idle, SmallLimitKiB) << "footprint " << idle << " KiB";
}

class FileSink final : public gen::ByteSink {
  public:
    explicit FileSink(std::FILE* file) : File_(file) {}
    bool Write(const char* data, std::size_t size) override {
        return std::fwrite(data, 1, size, File_) == size;
    }

  private:
    std::FILE* File_;
};

// The drawings nesting programs and older CAD send: POLYLINEs with their
// VERTEXes, most of the drawing in block definitions, 400 MB of it. The
// tool streams it with every rule of those drawings on, circles judged
// one by one, within the small limit.
TEST(BoundedMemory, A400MegabyteDrawingOfPolylinesInBlocksPassesInLittleMemory) {
    ScratchDir dir;
    const std::string input = dir / "parts.dxf";
    std::FILE* file = std::fopen(input.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    FileSink sink(file);
    gen::DrawingOptions drawing;
    drawing.TargetBytes = 400'000'000;
    drawing.R12Polylines = true;
    drawing.Blocks = true;
    const bool written = gen::DrawingGenerator(drawing, sink).Run();
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_TRUE(written);
    const std::vector<std::string> options = {"--r12-polylines", "2", "--blocks",
                                              "--delete-circles"};
    const long idle = IdleMemoryKiB(dir, options);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--report", "json", "-o", dir / "out.dxf", input});
    const ProcessResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    EXPECT_NE(run.Stdout.find("\"outcome\":\"Completed\""), std::string::npos) << run.Stdout;
    // Its polylines, in and out of blocks, were all looked at.
    EXPECT_GT(JsonNumber(run.Stdout, "r12Polylines"), 100000) << run.Stdout;
    EXPECT_GT(JsonNumber(run.Stdout, "blockEntities"), 100000) << run.Stdout;
    EXPECT_GT(JsonNumber(run.Stdout, "closedRemovedCircles"), 10000) << run.Stdout;
    EXPECT_GT(JsonNumber(run.Stdout, "closedKept"), 10000) << run.Stdout;
    EXPECT_EQ(JsonNumber(run.Stdout, "closedRemovedOther"), 0) << run.Stdout;
    ExpectSmall(run, idle);
    // The copy is whole, through the drawing's last line.
    std::ifstream out(dir / "out.dxf", std::ios::binary | std::ios::ate);
    out.seekg(-10, std::ios::end);
    std::string tail(10, '\0');
    out.read(tail.data(), 10);
    EXPECT_EQ(tail, "  0\r\nEOF\r\n");
}

// One closed POLYLINE of a million VERTEXes, 50 MB: far more than is held
// to judge a shape. Only circles removed, it is kept and rounded whole; all
// closed ones removed, it goes whole, and the entities around it stay.
TEST(BoundedMemory, APolylineOfAMillionVerticesIsKeptOrRemovedWhole) {
    const std::string before = "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n 10\n1.23456\n";
    const std::string after = "  0\nLINE\n 10\n1.23456\n  0\nENDSEC\n  0\nEOF\n";
    const std::string head = "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0.0\n 20\n0.0\n"
                             " 30\n0.0\n 70\n     1\n";
    const std::string vertex = "  0\nVERTEX\n  8\n0\n 10\n1.23456\n 20\n-2.34567\n 30\n0.0\n";
    const std::string seqend = "  0\nSEQEND\n  8\n0\n";
    const std::string headRounded = "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0.00\n 20\n0.00\n"
                                    " 30\n0.00\n 70\n     1\n";
    const std::string vertexRounded = "  0\nVERTEX\n  8\n0\n 10\n1.23\n 20\n-2.35\n 30\n0.00\n";
    const std::size_t count = 1000 * 1000;
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare codes" : "codes right-justified");
        auto form = [bare](const std::string& text) { return bare ? BareCodes(text) : text; };
        ScratchDir dir;
        const std::string input = dir / "long.dxf";
        WriteRepeated(input, form(before + head), form(vertex), count, form(seqend + after));

        const long idle = IdleMemoryKiB(dir, {"--r12-polylines", "2", "--delete-circles"});
        ProcessResult run =
            RunCli({"--r12-polylines", "2", "--report", "json", "-o", dir / "removed.dxf", input});
        EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
        EXPECT_EQ(JsonNumber(run.Stdout, "closedRemoved"), 1) << run.Stdout;
        EXPECT_EQ(JsonNumber(run.Stdout, "closedRemovedOther"), 1) << run.Stdout;
        EXPECT_NE(run.Stderr.find("warning: the closed polyline removed is not a circle"),
                  std::string::npos)
            << run.Stderr;
        ExpectSmall(run, idle);
        EXPECT_EQ(ReadFile(dir / "removed.dxf"), WithCrLf(form(before + after)));

        run = RunCli({"--r12-polylines", "2", "--delete-circles", "--report", "json", "-o",
                      dir / "kept.dxf", input});
        EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
        EXPECT_EQ(JsonNumber(run.Stdout, "closedKept"), 1) << run.Stdout;
        EXPECT_EQ(JsonNumber(run.Stdout, "closedRemoved"), 0) << run.Stdout;
        EXPECT_EQ(run.Stderr, "");
        ExpectSmall(run, idle);
        // Made only now: a child's peak counts what it shared with this
        // process before it became the tool.
        std::string expected = form(before + headRounded);
        const std::string rounded = form(vertexRounded);
        expected.reserve(expected.size() + count * rounded.size() + 100);
        for (std::size_t k = 0; k < count; ++k)
            expected += rounded;
        expected += form(seqend + after);
        EXPECT_TRUE(ReadFile(dir / "kept.dxf") == WithCrLf(expected)) << "not kept rounded";
    }
}

// Interrupted in the middle of its copy, the tool removes the copy and
// leaves the older output as it was. The drawing comes through a named pipe,
// so the tool is surely still at work, waiting for the rest, when the
// signal comes.
TEST(Interrupt, LeavesTheOlderOutputAndNoPartialCopy) {
    ScratchDir dir;
    const std::string input = dir / "big.dxf";
    const std::string output = dir / "big_fix.dxf";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    WriteFile(output, "older copy");

    for (int signal : {SIGINT, SIGTERM}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(TARVILO_CLI, TARVILO_CLI, "-q", "--lines", "3", input.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const int pipe = ::open(input.c_str(), O_WRONLY);
        ASSERT_GE(pipe, 0);
        const std::string start = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.23456\n";
        ASSERT_EQ(::write(pipe, start.data(), start.size()), static_cast<ssize_t>(start.size()));
        // Wait for the copy to be under way: its new file shows in the folder.
        bool started = false;
        for (int k = 0; k < 10000 && !started; ++k) {
            started = FilesIn(dir.Path()) == 3;
            if (!started) usleep(1000);
        }
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ::close(pipe);
        ASSERT_TRUE(started) << "the copy did not start";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "the run ended before it was interrupted";
        EXPECT_EQ(ReadFile(output), "older copy");
        EXPECT_EQ(FilesIn(dir.Path()), 2u) << "the unfinished copy was left behind";
    }
}

} // namespace
} // namespace tarvilo::test
