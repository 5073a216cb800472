// Micro-benchmarks of the engine's hot paths: rounding one value, and moving
// lines through LineReader and LineWriter. Whole-process timings against
// `cat` are in bench/run; these show where the per-line cost sits.
#include "engine/DecimalRounding.h"
#include "engine/io/LineReader.h"
#include "gen/DxfGenerator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using tarvilo::gen::DrawingGenerator;
using tarvilo::gen::DrawingOptions;
using tarvilo::gen::Rng;
using tarvilo::gen::StringSink;

// Values shaped like the drawings' coordinates, so branch prediction sees the
// same mix of lengths as in a real pass.
const std::vector<std::string>& CoordinatePool() {
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> values;
        Rng rng(42);
        char buf[64];
        for (int i = 0; i < 4096; ++i) {
            values.emplace_back(buf, DrawingGenerator::FormatValue(rng, buf));
        }
        return values;
    }();
    return pool;
}

// Values a fix leaves as they are: too few digits, or no fraction at all.
const std::vector<std::string>& ShortPool() {
    static const std::vector<std::string> pool = {"0.0", "12",   "-3.5",     "100.25",
                                                  "7",   "0.1",  "-250.0",   "42.75",
                                                  "1e3", "-0.5", "123456.7", "9.9"};
    return pool;
}

std::int64_t TotalBytes(const std::vector<std::string>& pool) {
    std::int64_t n = 0;
    for (const std::string& s : pool)
        n += static_cast<std::int64_t>(s.size());
    return n;
}

void BM_RoundDecimalText_Reused(benchmark::State& state) {
    const auto& pool = CoordinatePool();
    const int places = static_cast<int>(state.range(0));
    std::string out;
    for (auto _ : state) {
        for (const std::string& value : pool) {
            tarvilo::RoundDecimalText(value, places, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pool.size()));
    state.SetBytesProcessed(state.iterations() * TotalBytes(pool));
}
BENCHMARK(BM_RoundDecimalText_Reused)->ArgName("places")->Arg(1)->Arg(2)->Arg(3);

void BM_RoundDecimalText_Returned(benchmark::State& state) {
    const auto& pool = CoordinatePool();
    const int places = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const std::string& value : pool) {
            std::string out = tarvilo::RoundDecimalText(value, places);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pool.size()));
    state.SetBytesProcessed(state.iterations() * TotalBytes(pool));
}
BENCHMARK(BM_RoundDecimalText_Returned)->ArgName("places")->Arg(2);

void BM_RoundDecimalText_Unchanged(benchmark::State& state) {
    const auto& pool = ShortPool();
    std::string out;
    for (auto _ : state) {
        for (const std::string& value : pool) {
            tarvilo::RoundDecimalText(value, 3, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pool.size()));
}
BENCHMARK(BM_RoundDecimalText_Unchanged);

// A drawing file in the temporary folder, made once per line-end kind and
// removed at exit; large enough that the reader's buffer turns over often.
class DrawingFile {
  public:
    DrawingFile(bool crlf) {
        const char* dir = std::getenv("TMPDIR");
        Path_ =
            std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/tarvilo-micro-XXXXXX";
        const int fd = ::mkstemp(Path_.data());
        if (fd < 0) std::abort();
        ::close(fd);
        DrawingOptions options;
        options.TargetBytes = 32'000'000;
        options.CrLf = crlf;
        StringSink sink(Text_);
        DrawingGenerator(options, sink).Run();
        std::ofstream(Path_, std::ios::binary).write(Text_.data(), Text_.size());
    }
    ~DrawingFile() { std::remove(Path_.c_str()); }
    const std::string& Path() const { return Path_; }
    const std::string& Text() const { return Text_; }

  private:
    std::string Path_;
    std::string Text_;
};

const DrawingFile& Drawing(bool crlf) {
    static const DrawingFile crlfFile(true);
    static const DrawingFile lfFile(false);
    return crlf ? crlfFile : lfFile;
}

void BM_LineReader_ReadLine(benchmark::State& state) {
    const DrawingFile& file = Drawing(state.range(0) != 0);
    std::int64_t lines = 0;
    for (auto _ : state) {
        tarvilo::LineReader reader;
        if (!reader.Open(file.Path())) {
            state.SkipWithError("cannot open the drawing");
            return;
        }
        std::string_view line;
        while (reader.ReadLine(line)) {
            benchmark::DoNotOptimize(line.data());
            ++lines;
        }
        reader.Close();
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.Text().size()));
}
BENCHMARK(BM_LineReader_ReadLine)->ArgName("crlf")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Writing to /dev/null leaves out the page cache, so this is the writer's own
// cost: copying into its buffer and adding CR LF.
void BM_LineWriter_WriteLine(benchmark::State& state) {
    const DrawingFile& file = Drawing(true);
    std::vector<std::string_view> lines;
    {
        std::string_view text = file.Text();
        std::size_t start = 0;
        for (std::size_t nl; (nl = text.find("\r\n", start)) != std::string_view::npos;
             start = nl + 2) {
            lines.push_back(text.substr(start, nl - start));
        }
    }
    for (auto _ : state) {
        tarvilo::LineWriter writer;
        if (!writer.Open("/dev/null")) {
            state.SkipWithError("cannot open /dev/null");
            return;
        }
        for (std::string_view line : lines)
            writer.WriteLine(line);
        writer.Commit();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.Text().size()));
}
BENCHMARK(BM_LineWriter_WriteLine)->Unit(benchmark::kMillisecond);

// WriteText is how a kept entity's head goes out: a few lines ended by LF.
void BM_LineWriter_WriteText(benchmark::State& state) {
    const std::string head = "  0\nLWPOLYLINE\n  5\n2A\n330\n1F\n100\nAcDbEntity\n  8\n0\n"
                             "100\nAcDbPolyline\n 90\n        4\n 70\n     0\n";
    constexpr int Heads = 100'000;
    for (auto _ : state) {
        tarvilo::LineWriter writer;
        if (!writer.Open("/dev/null")) {
            state.SkipWithError("cannot open /dev/null");
            return;
        }
        for (int i = 0; i < Heads; ++i)
            writer.WriteText(head);
        writer.Commit();
    }
    state.SetItemsProcessed(state.iterations() * Heads);
    state.SetBytesProcessed(state.iterations() * Heads * static_cast<std::int64_t>(head.size()));
}
BENCHMARK(BM_LineWriter_WriteText)->Unit(benchmark::kMillisecond);

// Reader into writer with nothing in between: the floor under a pass with
// every fix off.
void BM_LineCopy(benchmark::State& state) {
    const DrawingFile& file = Drawing(state.range(0) != 0);
    for (auto _ : state) {
        tarvilo::LineReader reader;
        tarvilo::LineWriter writer;
        if (!reader.Open(file.Path()) || !writer.Open("/dev/null")) {
            state.SkipWithError("cannot open the files");
            return;
        }
        std::string_view line;
        while (reader.ReadLine(line))
            writer.WriteLine(line);
        writer.Commit();
        reader.Close();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.Text().size()));
}
BENCHMARK(BM_LineCopy)->ArgName("crlf")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
