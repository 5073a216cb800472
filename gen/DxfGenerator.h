// Deterministic synthetic drawings, the one source of generated drawings for
// the benchmarks and the tests.
//
// Header-only and free of project dependencies, so that it builds anywhere
// (`g++ -O2 -std=c++20 gen/gen_dxf.cpp`). The same seed gives the same bytes,
// and a larger target only appends entities, so a drawing is a prefix-stable
// function of (seed, line end) apart from its closing lines. The benchmark
// compares its figures across builds only while these bytes stay the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tarvilo::gen {

// Receives the drawing in large chunks; returns false to stop generation
// (a closed pipe or a full disk).
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual bool Write(const char* data, std::size_t size) = 0;
};

class StringSink final : public ByteSink {
  public:
    explicit StringSink(std::string& out) : Out_(out) {}
    bool Write(const char* data, std::size_t size) override {
        Out_.append(data, size);
        return true;
    }

  private:
    std::string& Out_;
};

struct DrawingOptions {
    std::uint64_t TargetBytes = 1'000'000;
    std::uint64_t Seed = 0x7A5F1D0C3B2E4A91ULL;
    bool CrLf = true;
    // Group codes without their blanks ("0", "10"), as some writers have them.
    bool BareCodes = false;
};

// splitmix64: tiny state, statistically good enough, and identical on every
// platform, which std::mt19937 distributions are not.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : State_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (State_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi]; the modulo bias is irrelevant at these ranges.
    std::uint32_t Between(std::uint32_t lo, std::uint32_t hi) {
        return lo + static_cast<std::uint32_t>(Next() % (hi - lo + 1));
    }
    bool Chance(std::uint32_t percent) { return Next() % 100 < percent; }

  private:
    std::uint64_t State_;
};

class DrawingGenerator {
  public:
    DrawingGenerator(const DrawingOptions& options, ByteSink& sink)
        : Options_(options), Sink_(sink), Rng_(options.Seed) {
        Buffer_.resize(ChunkSize + MaxEntityBytes);
        Eol_ = options.CrLf ? std::string_view("\r\n") : std::string_view("\n");
    }

    // Writes the whole drawing; returns false if the sink refused a chunk.
    bool Run() {
        WriteHeader();
        const std::uint64_t tail = TailBytes();
        std::uint64_t entities = 0;
        while (Ok_ && (entities == 0 || Written() + tail < Options_.TargetBytes)) {
            WriteEntity();
            ++entities;
            if (Pos_ >= ChunkSize) Flush();
        }
        WriteTail();
        Flush();
        return Ok_;
    }

    std::uint64_t BytesWritten() const { return Written(); }

    // A value as a drawing program writes it: an integer part, then 3 to 12
    // fraction digits without a trailing zero. Positions take either sign
    // and 1 to 6 integer digits (drawings in millimetres up to kilometres);
    // sizes (radii, widths) are positive and below `sizeLimit`.
    static std::size_t FormatValue(Rng& rng, char* out, std::uint32_t sizeLimit = 0) {
        char* p = out;
        const std::uint64_t bits = rng.Next();
        std::uint32_t range = sizeLimit;
        if (range == 0) {
            if (bits & 1) *p++ = '-';
            static constexpr std::uint32_t Ranges[] = {10, 1000, 100000, 1000000};
            range = Ranges[(bits >> 1) & 3];
        }
        p = AppendUnsigned(p, static_cast<std::uint32_t>((bits >> 8) % range));
        *p++ = '.';
        const int digits = 3 + static_cast<int>(rng.Next() % 10);
        std::uint64_t frac = rng.Next();
        for (int i = 0; i < digits - 1; ++i) {
            *p++ = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        *p++ = static_cast<char>('1' + frac % 9);
        return static_cast<std::size_t>(p - out);
    }

    static constexpr std::size_t ChunkSize = 1 << 20;
    // Generous bound on one entity, so the buffer never needs a bounds check
    // inside an entity.
    static constexpr std::size_t MaxEntityBytes = 4096;

  private:
    static char* AppendUnsigned(char* p, std::uint64_t v) {
        char tmp[20];
        int n = 0;
        do {
            tmp[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0)
            *p++ = tmp[--n];
        return p;
    }

    std::uint64_t Written() const { return Flushed_ + Pos_; }

    void Flush() {
        if (Ok_ && Pos_ > 0) Ok_ = Sink_.Write(Buffer_.data(), Pos_);
        Flushed_ += Pos_;
        Pos_ = 0;
    }

    void Raw(std::string_view s) {
        std::memcpy(Buffer_.data() + Pos_, s.data(), s.size());
        Pos_ += s.size();
    }
    void Line(std::string_view s) {
        Raw(s);
        Raw(Eol_);
    }
    void Code(std::string_view code) {
        if (Options_.BareCodes) code.remove_prefix(code.find_first_not_of(' '));
        Line(code);
    }
    void Pair(std::string_view code, std::string_view value) {
        Code(code);
        Line(value);
    }
    // Integers right-justified the way the group code's type asks for
    // (6 columns for 16-bit codes like 70, 9 for 32-bit codes like 90).
    void Int(std::string_view code, std::uint64_t v, int width) {
        Code(code);
        char tmp[24];
        const int n = static_cast<int>(AppendUnsigned(tmp, v) - tmp);
        for (int i = n; i < width; ++i)
            Buffer_[Pos_++] = ' ';
        Raw(std::string_view(tmp, static_cast<std::size_t>(n)));
        Raw(Eol_);
    }
    void Coord(std::string_view code, std::uint32_t sizeLimit = 0) {
        Code(code);
        Pos_ += FormatValue(Rng_, Buffer_.data() + Pos_, sizeLimit);
        Raw(Eol_);
    }
    void Handle() {
        Code("  5");
        char tmp[20];
        int n = 0;
        std::uint64_t v = NextHandle_++;
        do {
            tmp[n++] = "0123456789ABCDEF"[v & 15];
            v >>= 4;
        } while (v != 0);
        while (n > 0)
            Buffer_[Pos_++] = tmp[--n];
        Raw(Eol_);
    }

    static constexpr std::array<std::string_view, 5> Layers = {"0", "Стены", "Оси", "Размеры",
                                                               "A-WALL"};
    static constexpr std::array<std::string_view, 10> Words = {
        "Помещение", "Кухня",   "Санузел", "Ось",  "Отметка",
        "Лестница",  "Коридор", "Room",    "Door", "Ø200 мм"};

    void EntityHead(std::string_view type, std::string_view subclass) {
        Pair("  0", type);
        Handle();
        Pair("330", "1F");
        Pair("100", "AcDbEntity");
        Pair("  8", Layers[Rng_.Next() % Layers.size()]);
        Pair("100", subclass);
    }

    void WriteEntity() {
        const std::uint32_t kind = Rng_.Between(0, 99);
        if (kind < 40) {
            WritePolyline();
        } else if (kind < 75) {
            WriteLineEntity();
        } else if (kind < 90) {
            WriteCircle();
        } else {
            WriteText();
        }
    }

    void WritePolyline() {
        EntityHead("LWPOLYLINE", "AcDbPolyline");
        const std::uint32_t vertices = Rng_.Between(2, 12);
        Int(" 90", vertices, 9);
        Int(" 70", Rng_.Chance(30) ? 1 : 0, 6);
        if (Rng_.Chance(70)) {
            Pair(" 43", "0.0");
        } else {
            Coord(" 43", 10);
        }
        for (std::uint32_t i = 0; i < vertices; ++i) {
            Coord(" 10");
            Coord(" 20");
        }
    }

    void WriteLineEntity() {
        EntityHead("LINE", "AcDbLine");
        Coord(" 10");
        Coord(" 20");
        Pair(" 30", "0.0");
        Coord(" 11");
        Coord(" 21");
        Pair(" 31", "0.0");
    }

    void WriteCircle() {
        EntityHead("CIRCLE", "AcDbCircle");
        Coord(" 10");
        Coord(" 20");
        Pair(" 30", "0.0");
        Coord(" 40", 5000);
    }

    void WriteText() {
        EntityHead("TEXT", "AcDbText");
        Coord(" 10");
        Coord(" 20");
        Pair(" 30", "0.0");
        Pair(" 40", "2.5");
        Code("  1");
        Raw(Words[Rng_.Next() % Words.size()]);
        Raw(" ");
        char* p = AppendUnsigned(Buffer_.data() + Pos_, Rng_.Between(1, 999));
        Pos_ = static_cast<std::size_t>(p - Buffer_.data());
        Raw(Eol_);
        Pair("100", "AcDbText");
    }

    void WriteHeader() {
        Pair("  0", "SECTION");
        Pair("  2", "HEADER");
        Pair("  9", "$ACADVER");
        Pair("  1", "AC1015");
        Pair("  9", "$DWGCODEPAGE");
        Pair("  3", "ANSI_1251");
        Pair("  9", "$INSBASE");
        Pair(" 10", "0.0");
        Pair(" 20", "0.0");
        Pair(" 30", "0.0");
        Pair("  9", "$EXTMIN");
        Pair(" 10", "-1000000.0");
        Pair(" 20", "-1000000.0");
        Pair(" 30", "0.0");
        Pair("  9", "$EXTMAX");
        Pair(" 10", "1000000.0");
        Pair(" 20", "1000000.0");
        Pair(" 30", "0.0");
        Pair("  9", "$INSUNITS");
        Int(" 70", 4, 6);
        Pair("  9", "$HANDSEED");
        Pair("  5", "FFFFFFFF");
        Pair("  0", "ENDSEC");

        Pair("  0", "SECTION");
        Pair("  2", "TABLES");
        Pair("  0", "TABLE");
        Pair("  2", "LAYER");
        Pair("  5", "2");
        Pair("100", "AcDbSymbolTable");
        Int(" 70", Layers.size(), 6);
        for (std::size_t i = 0; i < Layers.size(); ++i) {
            Pair("  0", "LAYER");
            Handle();
            Pair("100", "AcDbSymbolTableRecord");
            Pair("100", "AcDbLayerTableRecord");
            Pair("  2", Layers[i]);
            Int(" 70", 0, 6);
            Int(" 62", 1 + i, 6);
            Pair("  6", "CONTINUOUS");
        }
        Pair("  0", "ENDTAB");
        Pair("  0", "ENDSEC");

        Pair("  0", "SECTION");
        Pair("  2", "ENTITIES");
    }

    // Everything after the last entity. Its length is fixed, so the size
    // check before each entity can count it in advance.
    static constexpr std::array<std::string_view, 18> Tail = {
        "  0", "ENDSEC", "  0", "SECTION",        "  2", "OBJECTS", "  0", "DICTIONARY", "  5", "C",
        "330", "0",      "100", "AcDbDictionary", "  0", "ENDSEC",  "  0", "EOF"};

    std::uint64_t TailBytes() const {
        std::uint64_t n = 0;
        for (std::string_view line : Tail)
            n += line.size() + Eol_.size();
        return n;
    }
    void WriteTail() {
        for (std::size_t i = 0; i < Tail.size(); i += 2)
            Pair(Tail[i], Tail[i + 1]);
    }

    DrawingOptions Options_;
    ByteSink& Sink_;
    Rng Rng_;
    std::vector<char> Buffer_;
    std::size_t Pos_ = 0;
    std::uint64_t Flushed_ = 0;
    std::uint64_t NextHandle_ = 0x20;
    std::string_view Eol_;
    bool Ok_ = true;
};

} // namespace tarvilo::gen
