// A drawing larger than 4 GiB goes through the command-line tool whole: a
// 32-bit size, offset or counter anywhere would cut, wrap or misplace it.
// The drawing is generated here block by block together with the copy the
// tool must make of it, so the whole output is checked byte for byte
// without holding either file in memory.
#include "TestSupport.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tarvilo::test {
namespace {

constexpr std::uint64_t FourGiB = 1ULL << 32;
constexpr std::uint64_t TargetInputBytes = FourGiB + (FourGiB >> 3); // 4.5 GiB
constexpr std::size_t Chunk = 8 << 20;

// Everything before the first entity, and after the last.
const std::string Header =
    HeaderSection("  9\n$ACADVER\n  1\nAC1015\n") + std::string(SectionStart);
constexpr std::string_view Tail = SectionEnd;
const char* const AfterEof = "left over after the end\n";

// Block k of the entity section in `in`, and what the tool run with
// "--polylines 2 --lines 3 --delete-closed" makes of it in `out`. Every
// fourth block is a closed LWPOLYLINE, which is removed together with the
// "  0" line before it; the first block never is, as the first entity keeps
// that line.
void AppendBlock(std::uint64_t k, std::string& in, std::string& out) {
    const std::string n = std::to_string(k);
    const std::string m = std::to_string(k % 1000);
    switch (k % 4) {
    case 0:
        in += "  0\nLINE\n  8\n0\n 10\n" + n + ".12345\n 20\n-" + m +
              ".5\n 30\n0.0\n 11\n1.0005\n 21\n2.675\n 31\n-0.04\n";
        out += WithCrLf("  0\nLINE\n  8\n0\n 10\n" + n + ".123\n 20\n-" + m +
                        ".500\n 30\n0.000\n 11\n1.001\n 21\n2.675\n 31\n-0.040\n");
        break;
    case 1:
        in += "  0\nLWPOLYLINE\n  8\n0\n 90\n        2\n 70\n     0\n 43\n0.005\n 10\n" + n +
              ".125\n 20\n0.5\n 10\n3.14159\n 20\n-2.005\n";
        out += WithCrLf("  0\nLWPOLYLINE\n  8\n0\n 90\n        2\n 70\n     0\n 43\n0.01\n 10\n" +
                        n + ".13\n 20\n0.50\n 10\n3.14\n 20\n-2.01\n");
        break;
    case 2: {
        const std::string circle =
            "  0\nCIRCLE\n  8\n0\n 10\n" + n + ".12345\n 20\n1.5\n 40\n2.25\n";
        in += circle;
        out += WithCrLf(circle);
        break;
    }
    default:
        in += "  0\nLWPOLYLINE\n  8\n0\n 90\n        1\n 70\n     1\n 10\n" + n + ".5\n 20\n1.5\n";
        break;
    }
}

// Writes the drawing, returning its size and how many blocks it holds.
std::uint64_t WriteDrawing(const std::string& path, std::uint64_t& blocks,
                           std::uint64_t& expectedOutputBytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::string in = Header, out;
    std::uint64_t written = 0;
    expectedOutputBytes = 0;
    for (blocks = 0; written + in.size() < TargetInputBytes; ++blocks) {
        AppendBlock(blocks, in, out);
        if (in.size() >= Chunk) {
            written += std::fwrite(in.data(), 1, in.size(), f);
            in.clear();
        }
        expectedOutputBytes += out.size();
        out.clear();
    }
    in += Tail;
    in += AfterEof;
    written += std::fwrite(in.data(), 1, in.size(), f);
    if (std::fclose(f) != 0) return 0;
    std::string frame;
    frame += WithCrLf(Header);
    frame += WithCrLf(Tail);
    expectedOutputBytes += frame.size();
    return written;
}

TEST(HugeFile, ADrawingPastFourGiBIsCorrectedWhole) {
    const std::string parent = std::getenv("TARVILO_HUGE_DIR") != nullptr
                                   ? std::getenv("TARVILO_HUGE_DIR")
                                   : std::filesystem::current_path().string();
    if (FreeBytes(parent) < 2 * TargetInputBytes + (1ULL << 30))
        GTEST_SKIP() << "needs about 10 GB free under " << parent
                     << " (set TARVILO_HUGE_DIR to use another folder)";
    ScratchDir dir(parent);
    const std::string input = dir / "huge.dxf";
    const std::string output = dir / "huge_fix.dxf";

    std::uint64_t blocks = 0, expectedBytes = 0;
    const std::uint64_t inputBytes = WriteDrawing(input, blocks, expectedBytes);
    ASSERT_GT(inputBytes, FourGiB) << "could not write the drawing";
    ASSERT_GT(expectedBytes, FourGiB);

    const ProcessResult run =
        RunCli({"-q", "--polylines", "2", "--lines", "3", "--delete-closed", "-o", output, input});
    ASSERT_EQ(run.ExitStatus, 0) << run.Stderr;
    EXPECT_EQ(run.Stdout, input + ": Завершено успешно\n");
    // Streaming: memory follows the longest entity, not the file.
    EXPECT_LT(run.PeakMemoryKiB, 256 * 1024);
    ASSERT_EQ(std::filesystem::file_size(output), expectedBytes);
    std::filesystem::remove(input);

    FILE* f = std::fopen(output.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string expected, actual(Chunk * 2, '\0'), unused;
    expected += WithCrLf(Header);
    std::uint64_t offset = 0;
    bool same = true;
    auto compare = [&] {
        const std::size_t got = std::fread(actual.data(), 1, expected.size(), f);
        same = got == expected.size() && actual.compare(0, got, expected) == 0;
        if (!same)
            ADD_FAILURE() << "the output differs within the " << expected.size()
                          << " bytes from offset " << offset;
        offset += expected.size();
        expected.clear();
    };
    for (std::uint64_t k = 0; k < blocks && same; ++k) {
        AppendBlock(k, unused, expected);
        unused.clear();
        if (expected.size() >= Chunk) compare();
    }
    if (same) {
        expected += WithCrLf(Tail);
        compare();
    }
    EXPECT_EQ(std::fgetc(f), EOF) << "the output goes on after its EOF line";
    std::fclose(f);
    EXPECT_GT(offset, FourGiB);
}

} // namespace
} // namespace tarvilo::test
