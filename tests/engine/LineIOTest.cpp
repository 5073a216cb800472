#include "engine/io/LineReader.h"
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

TEST(LineReaderTest, LinesAcrossTheBufferStayWholeAndLongerOnesAreCut) {
    // A CR LF split by the end of the first read, then a line longer than
    // the buffer.
    std::string first(LineReader::BufferSize - 3, 'a');
    std::string longLine(LineReader::BufferSize * 3 + 7, 'b');
    ScratchDir dir;
    WriteFile(dir.Path("in"), "x\n" + first + "\r\n" + longLine + "\r\nend");
    LineReader reader;
    ASSERT_TRUE(reader.Open(dir.Path("in")));
    std::string_view line;
    ASSERT_TRUE(reader.ReadLine(line));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, first);
    EXPECT_FALSE(reader.LineIsCut());

    // The long one comes as a piece no longer than the reader's two buffer
    // halves; the rest follows on request, so memory never grows with a line.
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_TRUE(reader.LineIsCut());
    EXPECT_LE(line.size(), 2 * LineReader::BufferSize);
    std::string copied(line);
    LineWriter writer;
    ASSERT_TRUE(writer.Open(dir.Path("rest")));
    EXPECT_TRUE(reader.CopyRestOfLine(writer));
    EXPECT_TRUE(writer.Commit());
    EXPECT_FALSE(reader.LineIsCut());
    EXPECT_EQ(copied + ReadFile(dir.Path("rest")), longLine + "\r\n");

    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "end");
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
        EXPECT_TRUE(writer.WriteLine("a"));
        EXPECT_TRUE(writer.WriteLine(""));
        EXPECT_TRUE(writer.WriteLine("b\r"));
        EXPECT_TRUE(writer.WriteText("  0\nLINE\n"));
        EXPECT_TRUE(writer.WriteLine(longLine));
        EXPECT_TRUE(writer.WriteLine("last"));
        EXPECT_TRUE(writer.Commit());
    }
    EXPECT_EQ(ReadFile(dir.Path("out")),
              "a\r\n\r\nb\r\r\n  0\r\nLINE\r\n" + longLine + "\r\nlast\r\n");
}

// Full buffers are written in the background: a failure shows at the next
// buffer or at the commit, and from then on every write is refused.
TEST(LineWriterTest, AFailedWriteRefusesEverythingAfterIt) {
    if (!test::HasLinuxFailureFiles()) GTEST_SKIP() << "needs Linux's /dev/full and /proc/self/mem";

    LineWriter writer;
    ASSERT_TRUE(writer.Open("/dev/full"));
    std::string block(LineWriter::BufferSize, 'x');
    for (int k = 0; k < 4 && !writer.Failed(); ++k)
        writer.WriteLine(block);
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.WriteLine("small"));
    EXPECT_FALSE(writer.WriteText("a\n"));
    EXPECT_FALSE(writer.Commit());
}

TEST(LineWriterTest, AFailureAtTheFinalFlushIsReported) {
    if (!test::HasLinuxFailureFiles()) GTEST_SKIP() << "needs Linux's /dev/full and /proc/self/mem";

    LineWriter writer;
    ASSERT_TRUE(writer.Open("/dev/full"));
    EXPECT_TRUE(writer.WriteLine("buffered"));
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(writer.Failed());
}

} // namespace
} // namespace tarvilo
