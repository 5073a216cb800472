// The loops that take whole blocks of the input at once must do exactly what
// the plain line-by-line pass does: same bytes, same outcome, same counts.
// The inputs are large enough to cross the reader's buffers many times:
// real drawings, generated ones in every form, and drawings made to put
// line ends, "  0" lines and bare line feeds on every edge of a block.
#include "TestSupport.h"
#include "common/Exception.h"
#include "engine/CorrectionPass.h"
#include "engine/io/LineReader.h"
#include "gen/DxfGenerator.h"
#include "words/Report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace tarvilo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

struct PassRun {
    FixOutcome Outcome{};
    std::string Error; // the conversion error's message, if any
    std::string Output;
    std::string Summary;
};

PassRun RunWith(bool plain, const std::string& input, const std::string& output,
                FixOptions options) {
    // Without the joint check, which watches the start of every drawing,
    // the block-wise walk takes the drawing from its start.
    options.CheckJoints = false;
    PassRun run;
    FixReport report;
    std::error_code ignored;
    fs::remove(output, ignored);
    try {
        run.Outcome = plain ? RunPlainCorrectionPass(input, output, options, report)
                            : RunCorrectionPass(input, output, options, report);
    } catch (const EConvertError& error) {
        run.Error = error.Message;
    }
    if (fs::exists(output)) run.Output = ReadFile(output);
    run.Summary = words::SummaryText(report, words::Language::English) + " line " +
                  std::to_string(report.BadCodeLine);
    return run;
}

const FixOptions OptionSets[] = {
    {.FixLines = true}, // every fix on, the window's places
    {.FixPolylines = false},
    {.DeleteClosed = false, .PolylinePlaces = 1, .FixLines = true, .LinePlaces = 1},
    {.PolylinePlaces = 3, .FixLines = true, .LinePlaces = 2},
};

std::string Generated(std::uint64_t bytes, bool crLf, bool bareCodes, std::uint64_t seed) {
    std::string text;
    gen::StringSink sink(text);
    gen::DrawingOptions options;
    options.TargetBytes = bytes;
    options.CrLf = crLf;
    options.BareCodes = bareCodes;
    options.Seed = seed;
    gen::DrawingGenerator(options, sink).Run();
    return text;
}

// Entities whose lines have every length from 0 to a few hundred bytes, now
// and then one past the reader's buffer, ending in CR LF, LF or with a CR of
// their own, so that line ends, "  0" lines and bare line feeds fall on every
// offset of a block and across the buffers.
std::string Ragged(std::uint64_t seed) {
    gen::Rng rng(seed);
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    auto end = [&] {
        switch (rng.Next() % 6) {
        case 0:
            return std::string("\n");
        case 1:
            return std::string("\r\r\n");
        default:
            return std::string("\r\n");
        }
    };
    static const char* const Types[] = {"LWPOLYLINE", "LINE", "CIRCLE", "TEXT"};
    static const char* const Codes[] = {" 10",  " 20", " 30", " 11", " 43", " 70", "  8",
                                        "  0 ", "0",   " 90", "  5", " 21", " 31"};
    while (text.size() < 3'000'000) {
        text += "  0" + end() + Types[rng.Next() % 4] + end();
        for (std::uint32_t groups = rng.Between(0, 40); groups > 0; --groups) {
            text += Codes[rng.Next() % 13] + end();
            switch (rng.Next() % 8) {
            case 0:
                text += std::string(rng.Between(0, 300), 'x') + end();
                break;
            case 1:
                text += rng.Chance(50) ? "     1" : "     0";
                text += end();
                break;
            case 2:
                if (rng.Chance(3))
                    text += std::string(LineReader::BufferSize + rng.Between(0, 9), 'y') + end();
                else
                    text += "  0" + end();
                break;
            default:
                text += std::to_string(rng.Between(0, 99999)) + "." +
                        std::to_string(rng.Next() % 100000000) + end();
            }
        }
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

// Appends CR LF lines until `text` holds exactly `size` bytes.
void FillTo(std::string& text, std::size_t size) {
    while (text.size() + 16 <= size)
        text += "filler line\r\n";
    text += std::string(size - text.size() - 2, 'f') + "\r\n";
}

// A line feed at the very start of the reader's data, with no CR before it,
// while the byte in front of the data, left there by a line carried over
// earlier, is a CR: the line feed is bare all the same and gains its CR.
TEST(FastPathTest, ALineFeedAtTheStartOfABufferIsJudgedByItsOwnLine) {
    const std::size_t B = LineReader::BufferSize;
    std::string text = "ENTITIES\r\n  0\r\nCIRCLE\r\n";
    FillTo(text, B - 2);
    text += "x\r";       // carried over into the second buffer: ...
    text += "\n";        // ... a CR LF across the reads
    FillTo(text, 2 * B); // the next two reads end on whole lines
    FillTo(text, 3 * B);
    text += "\n"; // the fourth read starts with a bare LF
    text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    ScratchDir dir;
    WriteFile(dir / "in.dxf", text);
    const FixOptions off{.FixPolylines = false};
    const PassRun fast = RunWith(false, dir / "in.dxf", dir / "fast.dxf", off);
    const PassRun plain = RunWith(true, dir / "in.dxf", dir / "plain.dxf", off);
    EXPECT_EQ(fast.Outcome, FixOutcome::Completed);
    std::string expected = text;
    expected.insert(3 * B, "\r");
    EXPECT_TRUE(plain.Output == expected);
    EXPECT_TRUE(fast.Output == expected);
}

TEST(FastPathTest, AgreesWithThePlainPassByteForByte) {
    ScratchDir dir;
    std::vector<std::pair<std::string, std::string>> inputs; // name, path
    auto add = [&](const std::string& name, const std::string& bytes) {
        inputs.emplace_back(name, dir / (name + ".dxf"));
        WriteFile(inputs.back().second, bytes);
    };
    add("generated CR LF", Generated(3'000'000, true, false, 1));
    add("generated LF", Generated(3'000'000, false, false, 2));
    add("generated bare codes", Generated(3'000'000, true, true, 3));
    add("generated bare codes LF", Generated(3'000'000, false, true, 4));
    add("ragged 1", Ragged(5));
    add("ragged 2", Ragged(6));
    const fs::path corpus = TARVILO_CORPUS_DIR;
    ASSERT_TRUE(fs::is_directory(corpus)) << "no drawings at " << corpus;
    const std::size_t made = inputs.size();
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus))
        if (entry.path().extension() == ".dxf")
            inputs.emplace_back(entry.path().filename().string(), entry.path().string());
    ASSERT_GT(inputs.size(), made) << "the corpus folder holds no drawing";
    for (const auto& [name, path] : inputs) {
        for (const FixOptions& options : OptionSets) {
            SCOPED_TRACE(name + ": polylines " + std::to_string(options.FixPolylines) + "/" +
                         std::to_string(options.PolylinePlaces) + ", lines " +
                         std::to_string(options.FixLines) + "/" +
                         std::to_string(options.LinePlaces));
            const PassRun fast = RunWith(false, path, dir / "fast.dxf", options);
            const PassRun plain = RunWith(true, path, dir / "plain.dxf", options);
            EXPECT_EQ(fast.Outcome, plain.Outcome);
            EXPECT_EQ(fast.Error, plain.Error);
            EXPECT_EQ(fast.Summary, plain.Summary);
            EXPECT_TRUE(fast.Output == plain.Output) << "the outputs differ";
        }
    }
}

} // namespace
} // namespace tarvilo
