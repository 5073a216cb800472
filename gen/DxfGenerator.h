// Deterministic synthetic drawings, the one source of generated drawings for
// the benchmarks and the tests.
//
// Header-only and free of project dependencies, so that it builds anywhere
// (`g++ -O2 -std=c++20 gen/gen_dxf.cpp`). The same seed gives the same bytes,
// and a larger target only appends entities, so a drawing is a prefix-stable
// function of (seed, line end) apart from its closing lines. The benchmark
// compares its figures across builds only while these bytes stay the same,
// so every other kind of drawing hangs on an option of its own and leaves the
// default drawing's bytes alone. With Blocks a drawing is no longer
// prefix-stable: the blocks section takes a share of the target.
#pragma once

#include <array>
#include <cmath>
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
    // Polylines as POLYLINE, one VERTEX per vertex and SEQEND instead of
    // LWPOLYLINE, the form older CAD and many nesting programs still write;
    // with meshes, circles made of two bulged vertices and regular polygons.
    bool R12Polylines = false;
    // Most of the drawing in block definitions and an ENTITIES section of
    // INSERTs, the way parts reach a laser shop.
    bool Blocks = false;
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
        if (Options_.Blocks) WriteBlocks();
        Pair("  0", "SECTION");
        Pair("  2", "ENTITIES");
        const std::uint64_t tail = TailBytes();
        std::uint64_t entities = 0;
        while (Ok_ && (entities == 0 || Written() + tail < Options_.TargetBytes)) {
            if (Options_.Blocks && Rng_.Chance(90)) {
                WriteInsert();
            } else {
                WriteEntity();
            }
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

    // cos and sin of numerator/denominator of a full turn (numerator below
    // denominator) from plain arithmetic: the library's cos and sin may differ
    // in the last bit from one platform to the next, and a drawing must not.
    static void TurnCosSin(std::uint32_t numerator, std::uint32_t denominator, double& c,
                           double& s) {
        const std::uint32_t quarter = 4 * numerator / denominator;
        const std::uint32_t rest = 4 * numerator - quarter * denominator;
        const double x =
            1.5707963267948966 * static_cast<double>(rest) / static_cast<double>(denominator);
        const double x2 = x * x;
        // Taylor series: below a quarter turn, twelve terms leave an error far
        // below a double's last bit.
        double cosTerm = 1.0;
        double sinTerm = x;
        double cosSum = 1.0;
        double sinSum = x;
        for (int i = 1; i <= 12; ++i) {
            cosTerm *= -x2 / static_cast<double>((2 * i - 1) * (2 * i));
            cosSum += cosTerm;
            sinTerm *= -x2 / static_cast<double>((2 * i) * (2 * i + 1));
            sinSum += sinTerm;
        }
        switch (quarter) {
        case 0:
            c = cosSum;
            s = sinSum;
            break;
        case 1:
            c = -sinSum;
            s = cosSum;
            break;
        case 2:
            c = -cosSum;
            s = -sinSum;
            break;
        default:
            c = sinSum;
            s = -cosSum;
            break;
        }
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
    // Positions inside a block definition stay within the part's extent, as
    // a part is drawn beside its base point.
    void Coord(std::string_view code, std::uint32_t sizeLimit = 0) {
        Code(code);
        Pos_ += FormatValue(Rng_, Buffer_.data() + Pos_, sizeLimit != 0 ? sizeLimit : PartExtent_);
        Raw(Eol_);
    }
    // A value computed rather than drawn (a point on a circle): a count of
    // 10^-digits units, written with its trailing zeros dropped.
    void Fixed(std::string_view code, std::int64_t units, int digits) {
        Code(code);
        std::uint64_t magnitude = static_cast<std::uint64_t>(units);
        if (units < 0) {
            Buffer_[Pos_++] = '-';
            magnitude = 0 - magnitude;
        }
        const std::uint64_t scale = Power10(digits);
        char* p = AppendUnsigned(Buffer_.data() + Pos_, magnitude / scale);
        *p++ = '.';
        std::uint64_t fraction = magnitude % scale;
        int kept = digits;
        while (kept > 1 && fraction % 10 == 0) {
            fraction /= 10;
            --kept;
        }
        for (int i = kept - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        Pos_ = static_cast<std::size_t>(p + kept - Buffer_.data());
        Raw(Eol_);
    }
    static std::uint64_t Power10(int digits) {
        std::uint64_t scale = 1;
        for (int i = 0; i < digits; ++i)
            scale *= 10;
        return scale;
    }
    // Entities of unbounded length (a polyline's vertices, a block's
    // entities) hand the buffer over between their parts, so that only a part
    // has to fit in MaxEntityBytes.
    void Room() {
        if (Pos_ >= ChunkSize) Flush();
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
            if (Options_.R12Polylines) {
                WriteOldPolyline();
            } else {
                WritePolyline();
            }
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
    }

    std::string_view PickLayer() { return Layers[Rng_.Next() % Layers.size()]; }

    // --- polylines of the old form --------------------------------------

    void OldPolylineHead(std::string_view layer, std::uint64_t flags) {
        Pair("  0", "POLYLINE");
        Pair("  8", layer);
        Int(" 66", 1, 6);
        // A dummy point: only its 30 (the elevation) means anything.
        Pair(" 10", "0.0");
        Pair(" 20", "0.0");
        Pair(" 30", "0.0");
        Int(" 70", flags, 6);
    }
    void VertexHead(std::string_view layer) {
        Room();
        Pair("  0", "VERTEX");
        Pair("  8", layer);
    }
    void SeqEnd(std::string_view layer) {
        Room();
        Pair("  0", "SEQEND");
        Pair("  8", layer);
    }
    void Bulge() {
        Code(" 42");
        if (Rng_.Chance(50)) Buffer_[Pos_++] = '-';
        Pos_ += FormatValue(Rng_, Buffer_.data() + Pos_, 2);
        Raw(Eol_);
    }

    void WriteOldPolyline() {
        const std::uint32_t kind = Rng_.Between(0, 99);
        if (kind < 15) {
            WriteOldCircle();
            return;
        }
        if (kind < 30) {
            WriteOldPolygon();
            return;
        }
        if (kind < 32) {
            WritePolygonMesh();
            return;
        }
        if (kind < 34) {
            WritePolyfaceMesh();
            return;
        }
        // Bit 1 closes the polyline whatever else is set: 128 asks for the
        // linetype to run on across vertices, 8 makes it a 3D polyline.
        std::uint64_t flags = 0;
        if (kind < 64) {
            flags = 0;
        } else if (kind < 89) {
            flags = 1;
        } else if (kind < 92) {
            flags = 128;
        } else if (kind < 96) {
            flags = 129;
        } else if (kind < 98) {
            flags = 8;
        } else {
            flags = 9;
        }
        const bool threeD = (flags & 8) != 0;
        const std::string_view layer = PickLayer();
        OldPolylineHead(layer, flags);
        const std::uint32_t vertices = Rng_.Between(2, 12);
        for (std::uint32_t i = 0; i < vertices; ++i) {
            VertexHead(layer);
            Coord(" 10");
            Coord(" 20");
            Coord(" 30");
            // A 3D polyline has no arcs; its vertices say what they are.
            if (threeD) {
                Int(" 70", 32, 6);
            } else if (Rng_.Chance(15)) {
                Bulge();
            }
        }
        SeqEnd(layer);
    }

    // A circle or regular polygon whose vertices are computed, so that they lie
    // on one true circle in the text as written.
    struct Round {
        std::int64_t X = 0;
        std::int64_t Y = 0;
        std::int64_t Radius = 0;
        int Digits = 0;
    };
    Round PickRound() {
        Round r;
        r.Digits = static_cast<int>(Rng_.Between(3, 6));
        const std::uint32_t scale = static_cast<std::uint32_t>(Power10(r.Digits));
        auto position = [&] {
            if (PartExtent_ != 0) {
                return static_cast<std::int64_t>(Rng_.Between(0, PartExtent_ - 1)) * scale +
                       Rng_.Between(0, scale - 1);
            }
            const std::int64_t v = static_cast<std::int64_t>(Rng_.Between(0, 100000)) * scale +
                                   Rng_.Between(0, scale - 1);
            return Rng_.Chance(50) ? -v : v;
        };
        r.X = position();
        r.Y = position();
        // A hole stays smaller than its part.
        const std::uint32_t radiusLimit = PartExtent_ != 0 ? PartExtent_ / 4 : 2500;
        r.Radius = static_cast<std::int64_t>(Rng_.Between(1, radiusLimit * scale));
        return r;
    }

    // Two vertices at the ends of a diameter, each the start of a half
    // circle: bulge 1 turns counter-clockwise, -1 clockwise.
    void WriteOldCircle() {
        const std::string_view layer = PickLayer();
        const Round r = PickRound();
        const bool alongX = Rng_.Chance(50);
        const std::int64_t side = Rng_.Chance(50) ? r.Radius : -r.Radius;
        const std::string_view bulge = Rng_.Chance(70) ? "1.0" : "-1.0";
        OldPolylineHead(layer, 1);
        for (const std::int64_t offset : {side, -side}) {
            VertexHead(layer);
            Fixed(" 10", alongX ? r.X + offset : r.X, r.Digits);
            Fixed(" 20", alongX ? r.Y : r.Y + offset, r.Digits);
            Pair(" 30", "0.0");
            Pair(" 42", bulge);
        }
        SeqEnd(layer);
    }

    // Holes and outlines cut as polygons by programs that cannot write arcs;
    // some repeat the first vertex at the end although the polyline is closed.
    void WriteOldPolygon() {
        const std::string_view layer = PickLayer();
        const Round r = PickRound();
        const std::uint32_t sides = Rng_.Between(8, 32);
        // Sixteenths of a side turn the polygon away from the axes.
        const std::uint32_t steps = 16;
        const std::uint32_t start = Rng_.Between(0, steps - 1);
        const bool clockwise = Rng_.Chance(30);
        const bool repeatFirst = Rng_.Chance(25);
        OldPolylineHead(layer, 1);
        for (std::uint32_t i = 0; i < sides + (repeatFirst ? 1 : 0); ++i) {
            const std::uint32_t k = i % sides;
            const std::uint32_t turn = sides * steps;
            std::uint32_t numerator = (start + k * steps) % turn;
            if (clockwise) numerator = (turn - numerator) % turn;
            double c = 0;
            double s = 0;
            TurnCosSin(numerator, turn, c, s);
            const double radius = static_cast<double>(r.Radius);
            VertexHead(layer);
            Fixed(" 10", r.X + std::llround(radius * c), r.Digits);
            Fixed(" 20", r.Y + std::llround(radius * s), r.Digits);
            Pair(" 30", "0.0");
        }
        SeqEnd(layer);
    }

    // An M by N grid of vertices (flag 16): a surface, not a closed outline.
    void WritePolygonMesh() {
        const std::string_view layer = PickLayer();
        const std::uint32_t m = Rng_.Between(2, 4);
        const std::uint32_t n = Rng_.Between(2, 4);
        OldPolylineHead(layer, 16);
        Int(" 71", m, 6);
        Int(" 72", n, 6);
        for (std::uint32_t i = 0; i < m * n; ++i) {
            VertexHead(layer);
            Coord(" 10");
            Coord(" 20");
            Coord(" 30");
            Int(" 70", 64, 6);
        }
        SeqEnd(layer);
    }

    // A polyface mesh (flag 64): its vertices, then a face record for each
    // triangle of a fan, which names its corners by their 1-based number.
    void WritePolyfaceMesh() {
        const std::string_view layer = PickLayer();
        const std::uint32_t vertices = Rng_.Between(3, 8);
        const std::uint32_t faces = vertices - 2;
        OldPolylineHead(layer, 64);
        Int(" 71", vertices, 6);
        Int(" 72", faces, 6);
        for (std::uint32_t i = 0; i < vertices; ++i) {
            VertexHead(layer);
            Coord(" 10");
            Coord(" 20");
            Coord(" 30");
            Int(" 70", 192, 6);
        }
        for (std::uint32_t i = 0; i < faces; ++i) {
            VertexHead(layer);
            Pair(" 10", "0.0");
            Pair(" 20", "0.0");
            Pair(" 30", "0.0");
            Int(" 70", 128, 6);
            Int(" 71", 1, 6);
            Int(" 72", i + 2, 6);
            Int(" 73", i + 3, 6);
        }
        SeqEnd(layer);
    }

    // The circle of WriteOldCircle as a LWPOLYLINE.
    void WriteLwCircle() {
        EntityHead("LWPOLYLINE", "AcDbPolyline");
        const Round r = PickRound();
        const bool alongX = Rng_.Chance(50);
        const std::int64_t side = Rng_.Chance(50) ? r.Radius : -r.Radius;
        const std::string_view bulge = Rng_.Chance(70) ? "1.0" : "-1.0";
        Int(" 90", 2, 9);
        Int(" 70", 1, 6);
        Pair(" 43", "0.0");
        for (const std::int64_t offset : {side, -side}) {
            Fixed(" 10", alongX ? r.X + offset : r.X, r.Digits);
            Fixed(" 20", alongX ? r.Y : r.Y + offset, r.Digits);
            Pair(" 42", bulge);
        }
    }

    // --- blocks ---------------------------------------------------------

    static constexpr std::array<std::string_view, 3> BlockPrefixes = {"PART-", "Деталь ", "PLATE_"};
    void BlockName(std::string_view code, std::uint64_t index) {
        Code(code);
        Raw(BlockPrefixes[index % BlockPrefixes.size()]);
        char* p = AppendUnsigned(Buffer_.data() + Pos_, index / BlockPrefixes.size() + 1);
        Pos_ = static_cast<std::size_t>(p - Buffer_.data());
        Raw(Eol_);
    }

    // Block definitions until four fifths of the target, each of a bounded
    // number of entities, so that the section streams like the entities do
    // and the INSERTs need nothing of it but the count of blocks.
    void WriteBlocks() {
        Pair("  0", "SECTION");
        Pair("  2", "BLOCKS");
        const std::uint64_t share = Options_.TargetBytes / 5 * 4;
        while (Ok_ && (Blocks_ == 0 || Written() < share)) {
            WriteBlock(Blocks_++);
        }
        Room();
        Pair("  0", "ENDSEC");
    }

    void WriteBlock(std::uint64_t index) {
        Room();
        Pair("  0", "BLOCK");
        Pair("  8", "0");
        BlockName("  2", index);
        Int(" 70", 0, 6);
        PartExtent_ = Rng_.Between(100, 3000);
        if (Rng_.Chance(70)) {
            Pair(" 10", "0.0");
            Pair(" 20", "0.0");
        } else {
            Coord(" 10");
            Coord(" 20");
        }
        Pair(" 30", "0.0");
        BlockName("  3", index);
        const std::uint32_t entities = Rng_.Between(3, 40);
        for (std::uint32_t i = 0; i < entities; ++i) {
            Room();
            WriteBlockEntity();
        }
        PartExtent_ = 0;
        Room();
        Pair("  0", "ENDBLK");
        Pair("  8", "0");
    }

    // A part: outlines, holes (many of them circles), a few lines and now and
    // then a label to engrave.
    void WriteBlockEntity() {
        const std::uint32_t kind = Rng_.Between(0, 99);
        if (kind < 45) {
            if (Options_.R12Polylines) {
                WriteOldPolyline();
            } else {
                WritePolyline();
            }
        } else if (kind < 60) {
            if (Options_.R12Polylines) {
                WriteOldCircle();
            } else {
                WriteLwCircle();
            }
        } else if (kind < 70) {
            WriteCircle();
        } else if (kind < 97) {
            WriteLineEntity();
        } else {
            WriteText();
        }
    }

    // A part placed on the sheet: mostly as drawn, some mirrored or scaled,
    // turned by right angles or by any angle.
    void WriteInsert() {
        EntityHead("INSERT", "AcDbBlockReference");
        BlockName("  2", Rng_.Next() % Blocks_);
        Coord(" 10");
        Coord(" 20");
        Pair(" 30", "0.0");
        const std::uint32_t scale = Rng_.Between(0, 99);
        if (scale < 80) {
            Pair(" 41", "1.0");
            Pair(" 42", "1.0");
        } else if (scale < 90) {
            Pair(" 41", "-1.0");
            Pair(" 42", "1.0");
        } else {
            char value[32];
            const std::size_t n = FormatValue(Rng_, value, 4);
            Pair(" 41", std::string_view(value, n));
            Pair(" 42", std::string_view(value, n));
        }
        static constexpr std::array<std::string_view, 4> RightAngles = {"0.0", "90.0", "180.0",
                                                                        "270.0"};
        if (Rng_.Chance(85)) {
            Pair(" 50", RightAngles[Rng_.Next() % RightAngles.size()]);
        } else {
            Coord(" 50", 360);
        }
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
    std::uint64_t Blocks_ = 0;
    // Nonzero inside a block definition: the bound of positions in it.
    std::uint32_t PartExtent_ = 0;
    std::string_view Eol_;
    bool Ok_ = true;
};

} // namespace tarvilo::gen
