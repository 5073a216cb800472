// Fuzzes the whole correction pass. The first three bytes choose the
// options, the rest is the drawing. Besides crashes and hangs it checks
// properties that must hold for any input whatever:
//  - only a pass that read a whole drawing leaves an output file;
//  - every output line stands for one input line, so the output never
//    outgrows the input by more than a CR LF per line, plus, where values
//    may be rounded, the digits that rounding may add;
//  - with both fixes off the output is a model copy of the input, computed
//    here independently of the engine;
//  - the header copy never depends on the options;
//  - the block-wise pass, the plain one and one told to an observer end,
//    count and write alike, and the observer hears each entity's groups
//    between its start and its end;
//  - the output and outcome equal those of a model of the whole pass, entity
//    rules included, written here from the rules alone, for drawings read
//    line by line and for those read as code/value pairs.
#include "engine/CorrectionPass.h"
#include "engine/DecimalRounding.h"
#include "engine/Exception.h"
#include "engine/PassObserver.h"

#include <algorithm>
#include <array>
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
// is reported as such, with every line read kept.
CopyModel ModelCopyOnly(const std::vector<std::string_view>& lines) {
    const std::size_t n = lines.size();
    std::size_t i = 0;
    for (; i < n; ++i) {
        if (lines[i] == "EOF") return {FixOutcome::NoEntitiesSection, i + 1, i + 1};
        if (lines[i] == "ENTITIES") break;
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

// What both models of the whole pass share: the lines as the reader gives
// them, the output as the writer makes it, and the walk over the entities,
// each through its handler (`Model` has Walk, and Polyline, Line and Copy,
// each returning false when the input ends before the entity does).
template <class Model> class ModelBase {
  public:
    ModelBase(const std::vector<std::string_view>& lines, const FixOptions& options)
        : Lines_(lines), Options_(options) {}

    std::string Output;
    bool ConversionError = false;

    // The outcome; `ConversionError` is set instead when a value fails.
    FixOutcome Run() {
        try {
            return static_cast<Model&>(*this).Walk();
        } catch (const tarvilo::EConvertError&) {
            ConversionError = true;
            return FixOutcome::Completed;
        } catch (BadCodeLine) {
            return FixOutcome::BadGroupCode;
        }
    }

  protected:
    using Head = std::vector<std::string_view>;

    bool Next(std::string_view& line) {
        if (Pos_ == Lines_.size()) return false;
        line = Lines_[Pos_++];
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

    // The entities from the first one's head on; true at the ENDSEC after
    // them, which is written, false when the input ends first.
    bool Entities(Head head) {
        auto& model = static_cast<Model&>(*this);
        std::string_view line;
        for (;;) {
            const std::string_view type = head.back();
            bool ended;
            if (type == "LWPOLYLINE" && Options_.FixPolylines)
                ended = model.Polyline(head);
            else if (type == "LINE" && Options_.FixLines)
                ended = model.Line(head);
            else
                ended = model.Copy(head);
            if (!ended || !Next(line)) return false;
            if (line == "ENDSEC") {
                Write(line);
                return true;
            }
            head = {line};
        }
    }

    const std::vector<std::string_view>& Lines_;
    const FixOptions& Options_;
    std::size_t Pos_ = 0;
};

// The whole pass, every entity rule included, written from the rules
// alone: lines are read one at a time and each is written, dropped or
// replaced by its rounded text where the rules say. Only the rounding of a
// single value is borrowed from the engine (fuzz_round checks that one).
class PassModel : public ModelBase<PassModel> {
    friend class ModelBase<PassModel>;

  public:
    using ModelBase::ModelBase;

  private:
    FixOutcome Walk() {
        std::string_view line;
        for (;;) {
            if (!Next(line)) return FixOutcome::NoEntitiesSection;
            Write(line);
            if (line == "EOF") return FixOutcome::NoEntitiesSection;
            if (line == "ENTITIES") break;
        }
        Head head;
        for (int k = 0; k < 2; ++k) {
            if (!Next(line)) {
                Write(head);
                return FixOutcome::UnexpectedEnd;
            }
            head.push_back(line);
        }
        if (head[0] == "  0" && head[1] == "ENDSEC") {
            Write(head); // a section with no entities
        } else if (!Entities(head)) {
            return FixOutcome::UnexpectedEnd;
        }
        while (Next(line)) {
            Write(line);
            if (line == "EOF") break;
        }
        return FixOutcome::Completed;
    }

    // Each handler returns false when the input ends before its "  0" line.
    bool Copy(const Head& head) {
        Write(head);
        std::string_view line;
        while (Next(line)) {
            Write(line);
            if (line == "  0") return true;
        }
        return false;
    }

    bool Line(const Head& head) {
        Write(head);
        static constexpr std::array<std::string_view, 6> Codes = {" 10", " 20", " 30",
                                                                  " 11", " 21", " 31"};
        return Body(Codes, Options_.LinePlaces);
    }

    bool Polyline(Head head) {
        const std::size_t typeEnd = head.size();
        std::string_view line;
        do {
            if (!Next(line)) {
                Write(head);
                return false;
            }
            head.push_back(line);
            if (line == "  0") {
                // No flag: an open polyline, whose lines get the body's rounding.
                for (std::size_t k = 0; k < head.size(); ++k) {
                    Write(head[k]);
                    if (k >= typeEnd && IsPolylineCode(head[k]) && k + 1 < head.size())
                        Write(tarvilo::RoundDecimalText(head[++k], Options_.PolylinePlaces));
                }
                return true;
            }
        } while (line != " 70");
        if (!Next(line)) {
            Write(head);
            return false;
        }
        head.push_back(line);
        if (line == "     1" && Options_.DeleteClosed) {
            if (head.front() == "  0") Write(head.front());
            while (Next(line))
                if (line == "  0") return true;
            return false;
        }
        Write(head);
        return Body(PolylineCodes, Options_.PolylinePlaces);
    }

    static constexpr std::array<std::string_view, 3> PolylineCodes = {" 10", " 20", " 43"};
    static bool IsPolylineCode(std::string_view line) {
        for (auto code : PolylineCodes)
            if (line == code) return true;
        return false;
    }

    template <std::size_t N> bool Body(const std::array<std::string_view, N>& codes, int places) {
        std::string_view line;
        while (Next(line)) {
            Write(line);
            bool isCode = false;
            for (auto code : codes)
                isCode = isCode || line == code;
            if (isCode) {
                if (!Next(line)) return false;
                Write(tarvilo::RoundDecimalText(line, places));
            }
            if (line == "  0") return true;
        }
        return false;
    }
};

// Checks only that what it is told nests: groups inside an entity, and no
// entity inside another. An entity a value error stopped is never ended.
class NestingWatcher final : public tarvilo::PassObserver {
  public:
    void BeginEntity(std::string_view) override {
        if (Open_) Fail("an observer was told an entity inside another");
        Open_ = true;
    }
    void Group(int, std::string_view, std::string_view) override {
        if (!Open_) Fail("an observer was told a group outside an entity");
    }
    void EndEntity(bool) override {
        if (!Open_) Fail("an observer was told the end of an entity that never began");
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

// Whether the drawing is read as pairs: the line before its first line
// "SECTION" is there and is not "  0".
bool WrittenAsPairs(const std::vector<std::string_view>& lines) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == "SECTION") return k > 0 && lines[k - 1] != "  0";
    return false;
}

// The whole pass for a drawing read as pairs, from the rules alone: every
// other line is a code line, which must be an integer; the line after it is
// its value and is never looked at as a code.
class PairPassModel : public ModelBase<PairPassModel> {
    friend class ModelBase<PairPassModel>;

  public:
    using ModelBase::ModelBase;

  private:
    // The next line as a code line.
    bool NextCode(std::string_view& line, int& code) {
        if (!Next(line)) return false;
        code = IntegerCode(line);
        if (code == NoInteger) throw BadCodeLine{};
        return true;
    }
    FixOutcome Walk() {
        std::string_view code, value;
        int number = 0;
        bool sectionOpened = false;
        for (;;) {
            if (!NextCode(code, number)) return FixOutcome::NoEntitiesSection;
            Write(code);
            if (!Next(value)) return FixOutcome::NoEntitiesSection;
            Write(value);
            if (number == 0 && value == "EOF") return FixOutcome::NoEntitiesSection;
            if (sectionOpened && number == 2 && value == "ENTITIES") break;
            sectionOpened = number == 0 && value == "SECTION";
        }
        Head head;
        std::string_view line;
        int first = 0;
        if (!NextCode(line, first)) return FixOutcome::UnexpectedEnd;
        head.push_back(line);
        if (!Next(line)) {
            Write(head);
            return FixOutcome::UnexpectedEnd;
        }
        head.push_back(line);
        if (first == 0 && line == "ENDSEC") {
            Write(head);
            return Tail();
        }
        if (!Entities(head)) return FixOutcome::UnexpectedEnd;
        return Tail();
    }

    FixOutcome Tail() {
        std::string_view code, value;
        int number = 0;
        while (NextCode(code, number)) {
            Write(code);
            if (!Next(value)) break;
            Write(value);
            if (number == 0 && value == "EOF") break;
        }
        return FixOutcome::Completed;
    }

    // Each handler returns false when the input ends before its code 0.
    bool Copy(const Head& head) {
        Write(head);
        std::string_view line;
        int code = 0;
        while (NextCode(line, code)) {
            Write(line);
            if (code == 0) return true;
            if (!Next(line)) return false;
            Write(line);
        }
        return false;
    }

    bool Line(const Head& head) {
        Write(head);
        return Body({10, 20, 30, 11, 21, 31}, Options_.LinePlaces);
    }

    bool Polyline(Head head) {
        const std::size_t typeEnd = head.size();
        std::string_view line;
        int code = 0;
        for (;;) {
            if (!NextCode(line, code)) {
                Write(head);
                return false;
            }
            head.push_back(line);
            if (code == 0) {
                // No flag: an open polyline, rounded after its type.
                for (std::size_t k = 0; k < head.size(); ++k) {
                    Write(head[k]);
                    if (k >= typeEnd && (k - typeEnd) % 2 == 0 && IsPolylineCode(head[k]) &&
                        k + 1 < head.size())
                        Write(tarvilo::RoundDecimalText(head[++k], Options_.PolylinePlaces));
                }
                return true;
            }
            if (!Next(line)) {
                Write(head);
                return false;
            }
            head.push_back(line);
            if (code == 70) break;
        }
        if (Trimmed(head.back()) == "1" && Options_.DeleteClosed) {
            if (IntegerCode(head.front()) == 0) Write(head.front());
            while (NextCode(line, code)) {
                if (code == 0) return true;
                if (!Next(line)) return false;
            }
            return false;
        }
        Write(head);
        return Body({10, 20, 43}, Options_.PolylinePlaces);
    }

    bool Body(std::initializer_list<int> codes, int places) {
        std::string_view line;
        int code = 0;
        while (NextCode(line, code)) {
            Write(line);
            if (code == 0) return true;
            if (!Next(line)) return false;
            bool round = false;
            for (int c : codes)
                round = round || c == code;
            Write(round ? tarvilo::RoundDecimalText(line, places) : std::string(line));
        }
        return false;
    }

    static bool IsPolylineCode(std::string_view line) {
        const int code = IntegerCode(line);
        return code == 10 || code == 20 || code == 43;
    }
    static std::string_view Trimmed(std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }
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
           (o.FixLines && effective(o.LinePlaces));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    FixOptions options;
    options.FixPolylines = (data[0] & 1) != 0;
    options.FixLines = (data[0] & 2) != 0;
    options.DeleteClosed = (data[0] & 4) != 0;
    options.PolylinePlaces = PlacesFrom(data[1]);
    options.LinePlaces = PlacesFrom(data[2]);
    data += 3;
    size -= 3;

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
    if (named != (converted && tarvilo::OutputWritten(outcome)))
        Fail(named ? "a pass that stopped early left an output" : "a whole pass left no output");

    // What the passes write is compared through a descriptor, which takes
    // every line read, also of a drawing cut short. The loops that look at
    // whole blocks must do what the line-by-line ones do, to the byte and to
    // the count; and a pass with an observer, which takes its lines one by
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
        if (converted && (tarvilo::SummaryText(report) != tarvilo::SummaryText(otherReport) ||
                          report.BadCodeLine != otherReport.BadCodeLine))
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
            return tarvilo::RunCorrectionPass(files.In, out, options, r, &watcher);
        },
        "a watched pass ends otherwise than one nobody watches",
        "a watched pass counts otherwise than one nobody watches",
        "a watched pass writes otherwise than one nobody watches");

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

    FixOutcome modelled;
    bool modelConversionError;
    std::string modelOutput;
    if (WrittenAsPairs(lines)) {
        PairPassModel full(lines, options);
        modelled = full.Run();
        modelConversionError = full.ConversionError;
        modelOutput = full.Output;
    } else {
        const CopyModel model = ModelCopyOnly(lines);
        // The header copy knows nothing of the options.
        const std::string header = JoinCrLf(lines, model.HeaderLines);
        if (readToEnd && body.compare(0, header.size(), header) != 0)
            Fail("the header was not copied as read");
        if (model.Outcome == FixOutcome::NoEntitiesSection) {
            if (!converted || outcome != FixOutcome::NoEntitiesSection)
                Fail("a drawing without an entity section was not reported so");
            if (body != header) Fail("the output of a drawing without entities differs");
        }
        if (!options.FixPolylines && !options.FixLines) {
            if (!converted) Fail("a conversion error with both fixes off");
            if (outcome != model.Outcome) Fail("with both fixes off: unexpected outcome");
            if (body != JoinCrLf(lines, model.Lines)) Fail("with both fixes off: output differs");
        }
        PassModel full(lines, options);
        modelled = full.Run();
        modelConversionError = full.ConversionError;
        modelOutput = full.Output;
    }
    if (modelConversionError != !converted)
        Fail("the conversion error is not where the rules put it");
    if (converted && outcome != modelled) Fail("the outcome differs from the model of the rules");
    if (readToEnd && body != modelOutput) Fail("the output differs from the model of the rules");
    return 0;
}
