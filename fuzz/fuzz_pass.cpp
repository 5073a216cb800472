// Fuzzes the whole correction pass. The first four bytes choose the
// options, the rest is the drawing. Besides crashes and hangs it checks
// properties that must hold for any input whatever:
//  - only a pass that read a whole drawing leaves an output file;
//  - every output line stands for one input line, so the output never
//    outgrows the input by more than a CR LF per line, plus, where values
//    may be rounded, the digits that rounding may add;
//  - with every fix off the output is a model copy of the input, computed
//    here independently of the engine;
//  - the header copy never depends on the options;
//  - the block-wise pass, the plain one and one told to a listener end,
//    count and write alike, and the listener hears each entity's groups
//    between its start and its end;
//  - the output and outcome equal those of a model of the whole pass, entity
//    rules included (POLYLINEs with their VERTEXes, circles kept apart from
//    other closed polylines, block definitions), written here from the rules
//    alone, for drawings read line by line, for those read as code/value
//    pairs and for those whose reading turns to pairs at a section;
//  - a completed pass counts the closed polylines removed, circles and
//    others, and those kept as the model does, which judges each by all
//    its vertices.
#include "common/Exception.h"
#include "engine/CorrectionPass.h"
#include "engine/DecimalRounding.h"
#include "engine/WatchedPass.h"
#include "engine/rules/PolylineShape.h"
#include "words/Report.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using tarvilo::FixOptions;
using tarvilo::FixOutcome;

// Places 0 and 4 must leave values untouched; the rest round.
int PlacesFrom(std::uint8_t byte) {
    // The digits '0' to '4' stand for themselves, so seeds stay readable.
    static constexpr std::array<int, 8> Table = {0, 1, 2, 3, 4, 1, 2, 3};
    return Table[byte & 7];
}

// The most a value line can grow when rounded: P zeros and a "." after a
// whole number, or up to 99 digits moved out of an exponent.
constexpr std::size_t MaxGrowthPerValue = 101 + 3;

// The fuzzer may run several processes at once; each keeps its own files,
// in memory where the machine offers it.
struct ScratchFiles {
    std::string In;
    std::string Out;
    std::string PlainOut;
    ScratchFiles() {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        const std::string stem = std::string(dir) + "/tarvilo-fuzz-" + std::to_string(getpid());
        In = stem + ".dxf";
        Out = stem + "_fix.dxf";
        PlainOut = stem + "_plain.dxf";
    }
    ~ScratchFiles() {
        unlink(In.c_str());
        unlink(Out.c_str());
        unlink(PlainOut.c_str());
    }
};

void Fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) Fail("cannot create the scratch input");
    if (size != 0 && std::fwrite(data, 1, size, f) != size) Fail("cannot write the scratch input");
    std::fclose(f);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) Fail("the output file is missing after a pass that opened it");
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.append(block, got);
    std::fclose(f);
    return bytes;
}

// Runs `pass` with an output that is one of this process's descriptors, as
// "/dev/fd/N", and gives what it wrote.
template <class Pass> std::string WrittenThrough(const std::string& path, Pass pass) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot create a scratch output");
    pass("/dev/fd/" + std::to_string(fd));
    close(fd);
    return ReadFile(path);
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The lines as the reader must see them: byte 26 ends the input, a CR right
// before a LF belongs to the line end, every other CR is data.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
    if (auto z = bytes.find('\x1a'); z != std::string_view::npos) bytes = bytes.substr(0, z);
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const auto nl = bytes.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back(bytes);
            break;
        }
        std::string_view line = bytes.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        bytes.remove_prefix(nl + 1);
    }
    return lines;
}

struct CopyModel {
    FixOutcome Outcome;
    std::size_t Lines;       // how many input lines the output holds, from the first
    std::size_t HeaderLines; // of these, the ones up to and including "ENTITIES"
};

// How a pass that changes no entity walks the lines: it copies the header up
// to "ENTITIES" (an "EOF" first means there is no entity section), takes two
// untested lines to start the first entity, copies each entity up to its
// "  0" line, looks for "ENDSEC" only in the line after that, and copies the
// tail up to the first "EOF". Running out of lines inside the entity section
// is reported as such, with every line read kept. With `blocks` the header
// ends at a "BLOCKS" as well, and only the header is this model's.
CopyModel ModelCopyOnly(const std::vector<std::string_view>& lines, bool blocks) {
    const std::size_t n = lines.size();
    std::size_t i = 0;
    for (; i < n; ++i) {
        if (lines[i] == "EOF") return {FixOutcome::NoEntitiesSection, i + 1, i + 1};
        if (lines[i] == "ENTITIES" || (blocks && lines[i] == "BLOCKS")) break;
    }
    if (i == n) return {FixOutcome::NoEntitiesSection, n, n};
    const std::size_t header = ++i;
    if (n - i < 2) return {FixOutcome::UnexpectedEnd, n, header};
    i += 2;
    // A section with no entities ends at once.
    const bool emptySection = lines[i - 2] == "  0" && lines[i - 1] == "ENDSEC";
    while (!emptySection) {
        while (i < n && lines[i] != "  0")
            ++i;
        if (i == n) return {FixOutcome::UnexpectedEnd, n, header};
        if (++i == n) return {FixOutcome::UnexpectedEnd, n, header};
        if (lines[i] == "ENDSEC") {
            ++i;
            break;
        }
        ++i; // the next entity's type line is never taken for its end
    }
    for (; i < n; ++i)
        if (lines[i] == "EOF") return {FixOutcome::Completed, i + 1, header};
    return {FixOutcome::Completed, n, header};
}

// A code line of a drawing read as pairs that is not an integer.
struct BadCodeLine {};

// Checks only that what it is told nests: groups inside an entity, and no
// entity inside another. An entity a value error stopped is never ended.
class NestingWatcher final : public tarvilo::GroupListener {
  public:
    void BeginEntity(std::string_view) override {
        if (Open_) Fail("a listener was told an entity inside another");
        Open_ = true;
    }
    void Group(int, std::string_view, std::string_view) override {
        if (!Open_) Fail("a listener was told a group outside an entity");
    }
    void EndEntity(bool) override {
        if (!Open_) Fail("a listener was told the end of an entity that never began");
        Open_ = false;
    }

  private:
    bool Open_ = false;
};

// A group code line as drawings that do not right-justify their codes
// write it: an integer among blanks. -1000000 when it is none.
constexpr int NoInteger = -1000000;
int IntegerCode(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    bool negative = false;
    if (!line.empty() && (line[0] == '-' || line[0] == '+')) {
        negative = line[0] == '-';
        line.remove_prefix(1);
    }
    if (line.empty() || line.size() > 9) return NoInteger;
    int value = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return NoInteger;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// A group code line as the line reading takes it: right-justified in
// exactly three characters, " 5", "10" or "100" behind blanks. NoInteger
// when it is none.
int LineCode(std::string_view line) {
    if (line.size() != 3 || line[0] != ' ' || line[2] < '0' || line[2] > '9') return NoInteger;
    if (line[1] == ' ') return line[2] - '0';
    if (line[1] < '1' || line[1] > '9') return NoInteger;
    return (line[1] - '0') * 10 + (line[2] - '0');
}

// A code line (an integer among blanks) right-justified in three
// characters: blanks before it, none after, no leading zero; a code of four
// or more digits as it stands.
bool RightJustified(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    const std::string_view number = line.substr(start);
    if (number.find_first_of(" \t") != std::string_view::npos) return false;
    if (number.size() > 1 && number[0] == '0') return false;
    return line.size() == std::max<std::size_t>(3, number.size());
}

// Whether the drawing is read as pairs from its start: its lines read as
// pairs, the code lines from the first through those of the first entity of
// ENTITIES are not all right-justified, and a (0, SECTION) is among them.
// A code line that is no integer ends the look; those before it decide.
bool ReadFromStartAsPairs(const std::vector<std::string_view>& lines) {
    bool otherForm = false;
    bool sawSection = false;
    bool opened = false;   // the pair before was (0, SECTION)
    int entityStarts = -1; // code 0 lines since (2, ENTITIES); -1 before it
    for (std::size_t k = 0; k < lines.size(); k += 2) {
        const int code = IntegerCode(lines[k]);
        if (code == NoInteger) break;
        // The second entity's code 0 is the first line not looked at.
        if (code == 0 && entityStarts >= 0 && ++entityStarts == 2) break;
        otherForm = otherForm || !RightJustified(lines[k]);
        if (k + 1 == lines.size()) break;
        const std::string_view value = lines[k + 1];
        if (opened && code == 2 && value == "ENTITIES") entityStarts = 0;
        opened = code == 0 && value == "SECTION";
        sawSection = sawSection || opened;
    }
    return otherForm && sawSection;
}

// Group codes below 64 as a set of bits.
constexpr std::uint64_t CodeBits(std::initializer_list<int> codes) {
    std::uint64_t bits = 0;
    for (int code : codes)
        bits |= std::uint64_t{1} << code;
    return bits;
}
constexpr bool Has(std::uint64_t bits, int code) {
    return code >= 0 && code < 64 && ((bits >> code) & 1) != 0;
}
constexpr std::uint64_t PolylineCodes = CodeBits({10, 20, 43});
constexpr std::uint64_t LineCodes = CodeBits({10, 20, 30, 11, 21, 31});
constexpr std::uint64_t R12Codes = CodeBits({10, 20, 30});
constexpr std::uint64_t ShapeCodes = CodeBits({0, 10, 20, 42});
// The vertex count, which the shape reads too (a count of four to seven rules
// a circle out), past the codes CodeBits holds.
constexpr int VertexCountCode = 90;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A POLYLINE's flags close an outline: a whole number of at most six digits
// among blanks, bit 1 set, the mesh bits 16 and 64 clear.
bool ClosesOutline(std::string_view flags) {
    flags = Trimmed(flags);
    if (flags.empty() || flags.size() > 6) return false;
    int value = 0;
    for (char c : flags) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return (value & 1) != 0 && (value & (16 | 64)) == 0;
}

// The whole pass, every entity rule included, written from the rules
// alone: lines are read one at a time and each is written, dropped or
// replaced by its rounded text where the rules say. Only the rounding of a
// single value and the judgement whether vertices make a circle are
// borrowed from the engine (fuzz_round checks the first). It reads lines as
// the line reading does (every line may be a code, "  0" ends an entity)
// until a corrected section starts with a code 0 written otherwise, or as
// pairs from the start when the drawing is written so; pairs alternate a
// code line, which must be an integer, and a value line, never a code.
class PassModel {
  public:
    PassModel(const std::vector<std::string_view>& lines, const FixOptions& options, bool pairs)
        : Lines_(lines), Options_(options), Pairs_(pairs) {}

    std::string Output;
    bool ConversionError = false;
    // The line reading turned to pairs at a section's start.
    bool Switched = false;
    // The closed polylines removed, of them the circles, and those kept as
    // no circles.
    std::uint64_t ClosedRemoved = 0;
    std::uint64_t ClosedRemovedCircles = 0;
    std::uint64_t ClosedKept = 0;

    // The outcome; `ConversionError` is set instead when a value fails.
    FixOutcome Run() {
        try {
            return Walk();
        } catch (const tarvilo::EConvertError&) {
            ConversionError = true;
            return FixOutcome::Completed;
        } catch (BadCodeLine) {
            return FixOutcome::BadGroupCode;
        }
    }

  private:
    using Head = std::vector<std::string_view>;
    enum class Section { None, Entities, Blocks };
    // How holding lines ended: at the wanted code's value, at the code 0
    // that ends the entity, or at the end of the input (the lines held then
    // written as read).
    enum class Held { Value, AtEnd, Stopped };
    static constexpr int NeverACode = INT_MIN;

    bool Next(std::string_view& line) {
        if (Pos_ == Lines_.size()) return false;
        line = Lines_[Pos_++];
        return true;
    }
    // The next line as a code line of the pair reading.
    bool NextCode(std::string_view& line, int& code) {
        if (!Next(line)) return false;
        code = IntegerCode(line);
        if (code == NoInteger) throw BadCodeLine{};
        return true;
    }
    void Write(std::string_view line) {
        Output += line;
        Output += "\r\n";
    }
    void Write(const Head& head) {
        for (auto line : head)
            Write(line);
    }
    // In the line reading a value "  0" is the code 0 that ends the entity,
    // standing where a value was cut off: it is written as read.
    void WriteRounded(std::string_view value, int places) {
        Write(!Pairs_ && value == "  0" ? std::string(value)
                                        : tarvilo::RoundDecimalText(value, places));
    }
    bool IsEnd(std::string_view line) const {
        return Pairs_ ? IntegerCode(line) == 0 : line == "  0";
    }

    FixOutcome Walk() {
        bool entities = true;
        bool blocks = Options_.FixBlocks;
        for (;;) {
            if (!entities && !blocks) return Tail();
            const Section kind = ToSection(entities, blocks);
            if (kind == Section::None) {
                return entities ? FixOutcome::NoEntitiesSection : FixOutcome::Completed;
            }
            (kind == Section::Entities ? entities : blocks) = false;
            std::string_view line;
            if (!Next(line)) return FixOutcome::UnexpectedEnd;
            if (!Pairs_ && line != "  0" && IntegerCode(line) == 0) Pairs_ = Switched = true;
            if (Pairs_ && IntegerCode(line) == NoInteger) throw BadCodeLine{};
            InBlocks_ = kind == Section::Blocks;
            // The first entity starts with two lines taken as they come.
            Head head{line};
            if (!Next(line)) {
                Write(head);
                return FixOutcome::UnexpectedEnd;
            }
            head.push_back(line);
            if (IsEnd(head[0]) && line == "ENDSEC") {
                Write(head); // a section with no entities
                EndSection();
            } else if (!Entities(head)) {
                return FixOutcome::UnexpectedEnd;
            }
        }
    }

    // Copies lines through the name of the next section left to correct;
    // None at "EOF" or the input's end.
    Section ToSection(bool entities, bool blocks) {
        auto kindOf = [&](std::string_view name) {
            if (entities && name == "ENTITIES") return Section::Entities;
            if (blocks && name == "BLOCKS") return Section::Blocks;
            return Section::None;
        };
        std::string_view line;
        if (!Pairs_) {
            while (Next(line)) {
                Write(line);
                if (line == "EOF") return Section::None;
                if (kindOf(line) != Section::None) return kindOf(line);
            }
            return Section::None;
        }
        bool opened = false;
        int code = 0;
        while (NextCode(line, code)) {
            Write(line);
            if (!Next(line)) break;
            Write(line);
            if (code == 0 && line == "EOF") break;
            if (opened && code == 2 && kindOf(line) != Section::None) return kindOf(line);
            opened = code == 0 && line == "SECTION";
        }
        return Section::None;
    }

    // The tail ends after "EOF" or wherever the input does.
    FixOutcome Tail() {
        std::string_view line;
        if (!Pairs_) {
            while (Next(line)) {
                Write(line);
                if (line == "EOF") break;
            }
            return FixOutcome::Completed;
        }
        int code = 0;
        while (NextCode(line, code)) {
            Write(line);
            if (!Next(line)) break;
            Write(line);
            if (code == 0 && line == "EOF") break;
        }
        return FixOutcome::Completed;
    }

    void EndSection() {
        EndVertices();
        InBlocks_ = InBlock_ = false;
    }

    // The entities from the first one's head on; true at the ENDSEC after
    // them, which is written, false when the input ends first.
    bool Entities(Head head) {
        std::string_view line;
        for (;;) {
            if (!Entity(head) || !Next(line)) return false;
            if (line == "ENDSEC") {
                EndSection();
                Write(line);
                return true;
            }
            head = {line};
        }
    }

    // One entity by its type, the last line of `head`. Each handler returns
    // false when the input ends before the code 0 that ends the entity.
    bool Entity(const Head& head) {
        const std::string_view type = head.back();
        if (Vertices_ != Vertices::None) {
            if (type == "VERTEX" || type == "SEQEND") return FollowPolyline(head, type);
            EndVertices(); // its SEQEND is missing
        }
        if (InBlocks_) {
            // Only what stands between a BLOCK and its ENDBLK is corrected.
            if (type == "BLOCK" || type == "ENDBLK") InBlock_ = type == "BLOCK";
            if (!InBlock_ || type == "BLOCK") return Copy(head);
        }
        if (type == "LWPOLYLINE" && Options_.FixPolylines) return Polyline(head);
        if (type == "LINE" && Options_.FixLines) {
            Write(head);
            return CopyRoundingToEnd(LineCodes, Options_.LinePlaces);
        }
        if (type == "POLYLINE" && Options_.FixR12Polylines) return OldPolyline(head);
        return Copy(head);
    }

    bool Copy(const Head& head) {
        Write(head);
        std::string_view line;
        if (!Pairs_) {
            while (Next(line)) {
                Write(line);
                if (line == "  0") return true;
            }
            return false;
        }
        int code = 0;
        while (NextCode(line, code)) {
            Write(line);
            if (code == 0) return true;
            if (!Next(line)) return false;
            Write(line);
        }
        return false;
    }

    // The rest of the entity, the value after each of `codes` rounded. In
    // the line reading a value "  0" ends the entity too.
    bool CopyRoundingToEnd(std::uint64_t codes, int places) {
        std::string_view line;
        if (!Pairs_) {
            while (Next(line)) {
                Write(line);
                if (Has(codes, LineCode(line))) {
                    if (!Next(line)) return false;
                    WriteRounded(line, places);
                }
                if (line == "  0") return true;
            }
            return false;
        }
        int code = 0;
        while (NextCode(line, code)) {
            Write(line);
            if (code == 0) return true;
            if (!Next(line)) return false;
            if (Has(codes, code)) {
                WriteRounded(line, places);
            } else {
                Write(line);
            }
        }
        return false;
    }

    // Holds the lines after those held up to the value of `wanted` or to
    // the code 0 that ends the entity. In the line reading every line is
    // tested as a code; in the pair reading every other line.
    Held HoldThrough(Head& head, int wanted) {
        std::string_view line;
        for (;;) {
            int code = 0;
            if (!Pairs_) {
                if (!Next(line)) break;
                code = LineCode(line);
            } else if (!NextCode(line, code)) {
                break;
            }
            head.push_back(line);
            if (code == 0) return Held::AtEnd;
            if (code == wanted || Pairs_) {
                if (!Next(line)) break;
                head.push_back(line);
                if (code == wanted) return Held::Value;
            }
        }
        Write(head);
        return Held::Stopped;
    }

    // The held lines, the value after each of `codes` rounded from `from`
    // on; the type and what comes before it as read. Of the entities held
    // after the first, a SEQEND has nothing to round.
    void WriteHeadRounding(const Head& head, std::size_t typeEnd, std::size_t from,
                           std::uint64_t codes, int places) {
        for (std::size_t k = 0; k < typeEnd; ++k)
            Write(head[k]);
        bool atCode = true;
        bool round = false;
        bool type = false; // the line is the type of an entity held after the first
        bool sequenceEnd = false;
        for (std::size_t k = typeEnd; k < head.size(); ++k) {
            if (round) {
                WriteRounded(head[k], places);
                round = false;
                atCode = true;
                continue;
            }
            Write(head[k]);
            if (type) sequenceEnd = head[k] == "SEQEND";
            const int code =
                Pairs_ ? (atCode ? IntegerCode(head[k]) : NoInteger) : LineCode(head[k]);
            atCode = !atCode;
            type = code == 0;
            round = k >= from && Has(codes, code) && !sequenceEnd;
        }
    }

    // Drops the held lines and the rest of the entity (unless `atEnd`, when
    // all of it is held), the lines after the type going to `dropped` when
    // given. A section's first entity brought its code 0 along, which
    // stays: what follows keeps exactly one before it.
    bool Drop(const Head& head, bool atEnd, std::size_t typeEnd = 0, Head* dropped = nullptr) {
        if (IsEnd(head.front())) Write(head.front());
        if (dropped != nullptr)
            dropped->assign(head.begin() + static_cast<std::ptrdiff_t>(typeEnd), head.end());
        if (atEnd) return true;
        std::string_view line;
        if (!Pairs_) {
            while (Next(line)) {
                if (dropped != nullptr) dropped->push_back(line);
                if (line == "  0") return true;
            }
            return false;
        }
        int code = 0;
        while (NextCode(line, code)) {
            if (dropped != nullptr) dropped->push_back(line);
            if (code == 0) return true;
            if (!Next(line)) return false;
            if (dropped != nullptr) dropped->push_back(line);
        }
        return false;
    }

    // Gives `shape` the 10, 20, 42 and 90 groups of `lines`, which start at a
    // code line: all of them, or (`vertexesOnly`) those of the VERTEXes
    // among them.
    void Feed(tarvilo::PolylineShape& shape, const Head& lines, std::size_t from,
              bool vertexesOnly) const {
        bool taking = !vertexesOnly;
        std::size_t k = from;
        while (k < lines.size()) {
            const int code = Pairs_ ? IntegerCode(lines[k]) : LineCode(lines[k]);
            if (++k == lines.size()) break;
            const bool read = Has(ShapeCodes, code) || code == VertexCountCode;
            if (!Pairs_ && !read) continue;
            const std::string_view value = lines[k++];
            if (code == 0) {
                taking = value == "VERTEX";
            } else if (taking && read) {
                shape.Group(code, value);
            }
        }
    }

    void CountRemoved(const tarvilo::PolylineShape& shape) {
        ++ClosedRemoved;
        ClosedRemovedCircles += shape.IsCircle();
    }

    // The VERTEXes after a POLYLINE end: a removed one is judged by them.
    void EndVertices() {
        if (Vertices_ == Vertices::Dropped) CountRemoved(Shape_);
        Vertices_ = Vertices::None;
    }

    // LWPOLYLINE: the values after its flag rounded; closed ("     1", or
    // "1" among blanks when read as pairs) and to be deleted, removed.
    // Without a flag it is open and rounded after its type.
    bool Polyline(Head head) {
        const std::size_t typeEnd = head.size();
        const int places = Options_.PolylinePlaces;
        switch (HoldThrough(head, 70)) {
        case Held::Stopped:
            return false;
        case Held::AtEnd:
            WriteHeadRounding(head, typeEnd, typeEnd, PolylineCodes, places);
            return true;
        case Held::Value:
            break;
        }
        const bool closed = Pairs_ ? Trimmed(head.back()) == "1" : head.back() == "     1";
        if (closed && Options_.DeleteClosed) return RemoveClosed(head, typeEnd, false);
        Write(head);
        return CopyRoundingToEnd(PolylineCodes, places);
    }

    // POLYLINE: its own point rounded, and its VERTEXes after it (see
    // FollowPolyline); closed and to be deleted, removed with them.
    bool OldPolyline(Head head) {
        const std::size_t typeEnd = head.size();
        const int places = Options_.R12Places;
        Vertices_ = Vertices::Kept;
        switch (HoldThrough(head, 70)) {
        case Held::Stopped:
            return false;
        case Held::AtEnd:
            WriteHeadRounding(head, typeEnd, typeEnd, R12Codes, places);
            return true;
        case Held::Value:
            break;
        }
        if (ClosesOutline(head.back()) && Options_.DeleteClosed) {
            Vertices_ = Vertices::None;
            return RemoveClosed(head, typeEnd, true);
        }
        WriteHeadRounding(head, typeEnd, typeEnd, R12Codes, places);
        return CopyRoundingToEnd(R12Codes, places);
    }

    // A closed polyline to be deleted: removed, its VERTEXes after it with
    // it; or, when only circles go, held whole with them and judged. One
    // that is no circle is written with its values rounded (an LWPOLYLINE's
    // after its flag).
    bool RemoveClosed(Head& head, std::size_t typeEnd, bool r12) {
        if (!Options_.CirclesOnly) {
            if (r12) {
                // Judged by the VERTEXes that follow, when they end.
                Vertices_ = Vertices::Dropped;
                Shape_.Reset();
                return Drop(head, false);
            }
            Head dropped;
            const bool ended = Drop(head, false, typeEnd, &dropped);
            tarvilo::PolylineShape shape;
            Feed(shape, dropped, 0, false);
            CountRemoved(shape);
            return ended;
        }
        const std::size_t from = r12 ? typeEnd : head.size();
        if ((r12 ? HoldVertices(head) : HoldThrough(head, NeverACode)) == Held::Stopped)
            return false;
        tarvilo::PolylineShape shape;
        Feed(shape, head, typeEnd, r12);
        if (shape.IsCircle()) {
            CountRemoved(shape);
            return Drop(head, true);
        }
        ++ClosedKept;
        WriteHeadRounding(head, typeEnd, from, r12 ? R12Codes : PolylineCodes,
                          r12 ? Options_.R12Places : Options_.PolylinePlaces);
        return true;
    }

    // Holds the rest of a POLYLINE, then each VERTEX and the SEQEND after
    // it. Another type ends the run: it is left to be read as the next
    // entity's, and what is held ends at the code 0 before it.
    Held HoldVertices(Head& head) {
        Held held = HoldThrough(head, NeverACode);
        while (held == Held::AtEnd) {
            std::string_view type;
            if (!Next(type)) {
                Write(head);
                return Held::Stopped;
            }
            if (type != "VERTEX" && type != "SEQEND") {
                --Pos_;
                return Held::AtEnd;
            }
            head.push_back(type);
            held = HoldThrough(head, NeverACode);
            if (type == "SEQEND") break;
        }
        return held;
    }

    // A VERTEX or SEQEND after a POLYLINE: kept, a VERTEX rounded, or
    // dropped with the POLYLINE.
    bool FollowPolyline(const Head& head, std::string_view type) {
        const bool dropped = Vertices_ == Vertices::Dropped;
        if (type == "SEQEND") EndVertices();
        if (dropped && type == "VERTEX") {
            Head lines;
            const bool ended = Drop(head, false, head.size(), &lines);
            Feed(Shape_, lines, 0, false);
            return ended;
        }
        if (dropped) return Drop(head, false);
        if (type == "SEQEND") return Copy(head);
        Write(head);
        return CopyRoundingToEnd(R12Codes, Options_.R12Places);
    }

    const std::vector<std::string_view>& Lines_;
    const FixOptions& Options_;
    bool Pairs_;
    std::size_t Pos_ = 0;
    // What becomes of the VERTEXes and SEQEND after a POLYLINE.
    enum class Vertices { None, Kept, Dropped };
    Vertices Vertices_ = Vertices::None;
    tarvilo::PolylineShape Shape_; // of the POLYLINE whose VERTEXes are dropped
    bool InBlocks_ = false;        // walking the BLOCKS section
    bool InBlock_ = false;         // between a BLOCK and its ENDBLK
};

std::string JoinCrLf(const std::vector<std::string_view>& lines, std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        text += lines[k];
        text += "\r\n";
    }
    return text;
}

// Whether a line may be the code of a value that gets rounded, in either
// reading.
bool IsRoundingCode(std::string_view line) {
    const int code = IntegerCode(line);
    return code == 10 || code == 20 || code == 30 || code == 11 || code == 21 || code == 31 ||
           code == 43;
}

bool RoundsAnything(const FixOptions& o) {
    auto effective = [](int places) { return places >= 1 && places <= 3; };
    return (o.FixPolylines && effective(o.PolylinePlaces)) ||
           (o.FixLines && effective(o.LinePlaces)) || (o.FixR12Polylines && effective(o.R12Places));
}

// Dropping what rounding makes a point holds whole entities: the block-wise
// walk, the one that takes lines one by one and one watched by the joint
// check must still write the same. Keeping joints reads the drawing twice and changes values,
// and never leaves out an end it keeps: it ends as the pass without it and writes as many
// lines, or more.
void CheckDropsAndKeeps(const ScratchFiles& files, FixOptions options) {
    options.DropZeroLength = true;
    auto run = [&](const FixOptions& o, bool plain, FixOutcome& outcome, bool& converted) {
        converted = true;
        return WrittenThrough(files.PlainOut, [&](const std::string& out) {
            tarvilo::FixReport report;
            try {
                outcome = plain ? tarvilo::RunPlainCorrectionPass(files.In, out, o, report)
                                : tarvilo::RunCorrectionPass(files.In, out, o, report);
            } catch (const tarvilo::EConvertError&) {
                converted = false;
            }
        });
    };
    FixOutcome outcome{}, other{};
    bool converted = true, otherConverted = true;
    const std::string written = run(options, false, outcome, converted);
    const bool readToEnd = converted && tarvilo::InputReadToEnd(outcome);
    auto same = [&](const std::string& text, const char* what) {
        if (otherConverted != converted || (converted && other != outcome) ||
            (readToEnd && text != written))
            Fail(what);
    };
    same(run(options, true, other, otherConverted),
         "dropping zero-length segments, the block-wise pass differs from the plain one");
    FixOptions checking = options;
    checking.CheckJoints = true;
    const std::string checked = run(checking, false, other, otherConverted);
    same(checked, "dropping zero-length segments, a pass checking joints differs");
    checking.KeepJoints = true;
    const std::string kept = run(checking, false, other, otherConverted);
    if (otherConverted != converted || (converted && other != outcome))
        Fail("a pass keeping joints ends otherwise");
    if (readToEnd && std::count(kept.begin(), kept.end(), '\n') <
                         std::count(checked.begin(), checked.end(), '\n'))
        Fail("a pass keeping joints writes fewer lines");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    FixOptions options;
    options.FixPolylines = (data[0] & 1) != 0;
    options.FixLines = (data[0] & 2) != 0;
    options.DeleteClosed = (data[0] & 4) != 0;
    options.PolylinePlaces = PlacesFrom(data[1]);
    options.LinePlaces = PlacesFrom(data[2]);
    // The digits '0' to '7' choose these three by their low bits and leave
    // POLYLINEs 2 places; other bytes give other places.
    options.FixR12Polylines = (data[3] & 1) != 0;
    options.CirclesOnly = (data[3] & 2) != 0;
    options.FixBlocks = (data[3] & 4) != 0;
    options.R12Places = PlacesFrom(data[3] >> 3);
    // The block-wise walk from the first entity on; the joint check, which
    // watches the start of a drawing, is compared with it below.
    options.CheckJoints = false;
    const bool dropsAndKeeps = (data[0] & 8) != 0;
    data += 4;
    size -= 4;

    static ScratchFiles files;
    WriteFile(files.In, data, size);
    unlink(files.Out.c_str());

    // Only a pass that read a whole drawing leaves an output under its name.
    bool converted = true;
    FixOutcome outcome{};
    tarvilo::FixReport report;
    try {
        outcome = tarvilo::RunCorrectionPass(files.In, files.Out, options, report);
    } catch (const tarvilo::EConvertError&) {
        converted = false;
    }
    const bool named = access(files.Out.c_str(), F_OK) == 0;
    if (named != (converted && tarvilo::CopyWritten(outcome, report)))
        Fail(named ? "a pass that stopped early left an output" : "a whole pass left no output");

    // What the passes write is compared through a descriptor, which takes
    // every line read, also of a drawing cut short. The loops that look at
    // whole blocks must do what the line-by-line ones do, to the byte and to
    // the count; and a pass with a listener, which takes its lines one by
    // one too, must do the same.
    const bool readToEnd = converted && tarvilo::InputReadToEnd(outcome);
    const std::string output =
        readToEnd
            ? WrittenThrough(
                  files.Out,
                  [&](const std::string& out) {
                      tarvilo::FixReport again;
                      if (tarvilo::RunCorrectionPass(files.In, out, options, again) != outcome)
                          Fail("a pass into a descriptor ends otherwise than one into a file");
                  })
            : std::string();
    auto agrees = [&](auto run, const char* ends, const char* counts, const char* writes) {
        bool otherConverted = true;
        FixOutcome otherOutcome{};
        tarvilo::FixReport otherReport;
        const std::string written = WrittenThrough(files.PlainOut, [&](const std::string& out) {
            try {
                otherOutcome = run(out, otherReport);
            } catch (const tarvilo::EConvertError&) {
                otherConverted = false;
            }
        });
        if (converted != otherConverted || (converted && outcome != otherOutcome)) Fail(ends);
        using tarvilo::words::Language;
        if (converted && (tarvilo::words::SummaryText(report, Language::English) !=
                              tarvilo::words::SummaryText(otherReport, Language::English) ||
                          report.BadCodeLine != otherReport.BadCodeLine ||
                          report.ClosedRemovedCircles != otherReport.ClosedRemovedCircles ||
                          report.ClosedRemovedOther != otherReport.ClosedRemovedOther))
            Fail(counts);
        if (readToEnd && written != output) Fail(writes);
    };
    agrees(
        [&](const std::string& out, tarvilo::FixReport& r) {
            return tarvilo::RunPlainCorrectionPass(files.In, out, options, r);
        },
        "the block-wise pass ends otherwise than the plain one",
        "the block-wise pass counts otherwise than the plain one",
        "the block-wise pass writes otherwise than the plain one");
    NestingWatcher watcher;
    agrees(
        [&](const std::string& out, tarvilo::FixReport& r) {
            return tarvilo::RunWatchedPass(files.In, out, options, r, watcher);
        },
        "a watched pass ends otherwise than one nobody watches",
        "a watched pass counts otherwise than one nobody watches",
        "a watched pass writes otherwise than one nobody watches");
    // Checking the joints changes nothing written.
    FixOptions checking = options;
    checking.CheckJoints = true;
    bool checkedConverted = true;
    FixOutcome checkedOutcome{};
    const std::string checkedOutput = WrittenThrough(files.PlainOut, [&](const std::string& out) {
        tarvilo::FixReport checked;
        try {
            checkedOutcome = tarvilo::RunCorrectionPass(files.In, out, checking, checked);
        } catch (const tarvilo::EConvertError&) {
            checkedConverted = false;
        }
    });
    if (checkedConverted != converted || (converted && checkedOutcome != outcome))
        Fail("a pass checking joints ends otherwise than one that does not");
    if (readToEnd && checkedOutput != output) Fail("a pass checking joints writes otherwise");
    if (dropsAndKeeps) CheckDropsAndKeeps(files, options);

    // A binary drawing is told as one, and nothing is written.
    std::string_view first(reinterpret_cast<const char*>(data), size);
    if (first.starts_with(ByteOrderMark)) first.remove_prefix(ByteOrderMark.size());
    const std::size_t feed = first.find('\n');
    const bool binary = feed != std::string_view::npos && feed + 2 < first.size() &&
                        first.substr(0, feed + 1).ends_with("Binary DXF\r\n") &&
                        first[feed + 1] == 26 && first[feed + 2] == 0;
    if (binary != (converted && outcome == FixOutcome::BinaryDxf))
        Fail("a binary drawing is not told as one, or another is");
    if (binary) return 0;

    // A byte-order mark at the start is set aside before anything is read
    // and copied as it was; the rules see the drawing after it.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view body = output;
    if (input.starts_with(ByteOrderMark)) {
        input.remove_prefix(ByteOrderMark.size());
        if (readToEnd && !body.starts_with(ByteOrderMark)) Fail("the byte-order mark was lost");
        body.remove_prefix(std::min(body.size(), ByteOrderMark.size()));
    }
    const auto lines = SplitLines(input);

    // Every output line ends in CR LF and none comes from nowhere.
    std::size_t outputLines = 0;
    for (std::size_t k = 0; k < body.size(); ++k) {
        if (body[k] != '\n') continue;
        if (k == 0 || body[k - 1] != '\r') Fail("a line feed without its carriage return");
        ++outputLines;
    }
    if (!body.empty() && body.back() != '\n') Fail("the output ends inside a line");
    if (outputLines > lines.size()) Fail("more output lines than input lines");

    std::size_t bound = 0;
    std::size_t values = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        bound += lines[k].size() + 2;
        if (k > 0 && IsRoundingCode(lines[k - 1])) ++values;
    }
    if (RoundsAnything(options)) bound += values * MaxGrowthPerValue;
    if (body.size() > bound) Fail("the output outgrew the input");

    const bool pairs = ReadFromStartAsPairs(lines);
    PassModel full(lines, options, pairs);
    const FixOutcome modelled = full.Run();
    if (!pairs) {
        const CopyModel model = ModelCopyOnly(lines, options.FixBlocks);
        // The header copy knows nothing of the options.
        const std::string header = JoinCrLf(lines, model.HeaderLines);
        if (readToEnd && body.compare(0, header.size(), header) != 0)
            Fail("the header was not copied as read");
        if (model.Outcome == FixOutcome::NoEntitiesSection) {
            if (!converted || outcome != FixOutcome::NoEntitiesSection)
                Fail("a drawing without an entity section was not reported so");
            if (body != header) Fail("the output of a drawing without entities differs");
        }
        if (!options.FixPolylines && !options.FixLines && !options.FixR12Polylines &&
            !options.FixBlocks && !full.Switched) {
            if (!converted) Fail("a conversion error with every fix off");
            if (outcome != model.Outcome) Fail("with every fix off: unexpected outcome");
            if (body != JoinCrLf(lines, model.Lines)) Fail("with every fix off: output differs");
        }
    }
    if (full.ConversionError != !converted)
        Fail("the conversion error is not where the rules put it");
    if (converted && outcome != modelled) Fail("the outcome differs from the model of the rules");
    if (readToEnd && body != full.Output) Fail("the output differs from the model of the rules");
    // Each closed polyline is judged by all its vertices, whichever way it goes.
    if (converted && outcome == FixOutcome::Completed &&
        (report.ClosedRemoved != full.ClosedRemoved ||
         report.ClosedRemovedCircles != full.ClosedRemovedCircles ||
         report.ClosedRemovedOther != full.ClosedRemoved - full.ClosedRemovedCircles ||
         report.ClosedKept != full.ClosedKept))
        Fail("the closed polylines are counted otherwise than the rules say");
    return 0;
}
