#include "engine/LineIO.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvilo {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

std::vector<std::string> ReadAllLines(std::string_view bytes) {
    ScratchDir dir;
    WriteFile(dir.Path("in"), bytes);
    LineReader reader;
    EXPECT_TRUE(reader.Open(dir.Path("in")));
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.ReadLine(line))
        lines.emplace_back(line);
    EXPECT_FALSE(reader.ReadLine(line)) << "an exhausted reader must stay exhausted";
    EXPECT_FALSE(reader.Failed());
    return lines;
}

TEST(LineReaderTest, ReadsLinesByTheLineFormRules) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string Bytes;
        Lines Expected;
    } cases[] = {
        {"", {}},
        {"a\r\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\n\nb\n", {"a", "", "", "b"}},
        {"a\rb\r\n", {"a\rb"}}, // a CR inside a line is data
        {"a\r\r\n", {"a\r"}},   // only the CR right before the LF goes
        {"a\r", {"a\r"}},       // a last CR has no LF after it: kept
        {"\r\n", {""}},
        {std::string("a\nb\x1a\nc\n"), {"a", "b"}}, // byte 26 ends the input
        {std::string("\x1a"
                     "abc"),
         {}},
        {std::string("EOF\r\n\x1a"), {"EOF"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAllLines(c.Bytes), c.Expected) << c.Bytes;
}

TEST(LineReaderTest, LinesAcrossAndBeyondTheBufferStayWhole) {
    // A CR LF split by the block boundary, then a line longer than the buffer.
    std::string first(LineReader::BufferSize - 1, 'a');
    std::string longLine(LineReader::BufferSize * 3 + 7, 'b');
    std::vector<std::string> lines = ReadAllLines(first + "\r\n" + longLine + "\r\nend");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "end");
}

TEST(LineReaderTest, RefusesMissingFilesAndFolders) {
    ScratchDir dir;
    LineReader reader;
    EXPECT_FALSE(reader.Open(dir.Path("missing.dxf")));
    EXPECT_FALSE(reader.Open(dir.Path("")));
    EXPECT_FALSE(reader.Open(""));
}

TEST(LineReaderTest, AFailedReadIsReportedNotTakenForTheEnd) {
    if (!test::HasLinuxFailureFiles()) GTEST_SKIP() << "needs Linux's /dev/full and /proc/self/mem";

    // Reading a process's memory from address 0 fails with an I/O error.
    LineReader reader;
    ASSERT_TRUE(reader.Open("/proc/self/mem"));
    std::string_view line;
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(reader.Failed());
}

TEST(LineWriterTest, EveryLineEndsInCrLf) {
    ScratchDir dir;
    std::string longLine(LineWriter::BufferSize + 3, 'z');
    {
        LineWriter writer;
        ASSERT_TRUE(writer.Open(dir.Path("out")));
        ASSERT_TRUE(writer.Truncate());
        EXPECT_TRUE(writer.WriteLine("a"));
        EXPECT_TRUE(writer.WriteLine(""));
        EXPECT_TRUE(writer.WriteLine("b\r"));
        EXPECT_TRUE(writer.WriteText("  0\nLINE\n"));
        EXPECT_TRUE(writer.WriteLine(longLine));
        EXPECT_TRUE(writer.WriteLine("last"));
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(ReadFile(dir.Path("out")),
              "a\r\n\r\nb\r\r\n  0\r\nLINE\r\n" + longLine + "\r\nlast\r\n");
}

TEST(LineWriterTest, AFailedWriteRefusesEverythingAfterIt) {
    if (!test::HasLinuxFailureFiles()) GTEST_SKIP() << "needs Linux's /dev/full and /proc/self/mem";

    LineWriter writer;
    ASSERT_TRUE(writer.Open("/dev/full"));
    std::string block(LineWriter::BufferSize, 'x');
    EXPECT_FALSE(writer.WriteLine(block)); // no room: reaches the device at once
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.WriteLine("small"));
    EXPECT_FALSE(writer.WriteText("a\n"));
    EXPECT_FALSE(writer.Close());
}

TEST(LineWriterTest, AFailureAtTheFinalFlushIsReported) {
    if (!test::HasLinuxFailureFiles()) GTEST_SKIP() << "needs Linux's /dev/full and /proc/self/mem";

    LineWriter writer;
    ASSERT_TRUE(writer.Open("/dev/full"));
    EXPECT_TRUE(writer.WriteLine("buffered"));
    EXPECT_FALSE(writer.Close());
    EXPECT_TRUE(writer.Failed());
}

} // namespace
} // namespace tarvilo
