#include "engine/CorrectionPass.h"

#include "engine/EntityRules.h"
#include "engine/Reading.h"

namespace tarvilo {

namespace {

// The only lines the pass compares with, byte for byte.
constexpr std::string_view EntitiesMarker = "ENTITIES";
constexpr std::string_view EofMarker = "EOF";
constexpr std::string_view PolylineType = "LWPOLYLINE";
constexpr std::string_view LineType = "LINE";
constexpr std::string_view SectionEnd = "ENDSEC";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Read for the change report only; it changes nothing in the copy.
constexpr std::string_view UnitsVariable = "$INSUNITS";

// How much of a drawing's start is looked at to tell how it writes its group
// codes; a "SECTION" comes within the first few lines of any drawing.
constexpr std::size_t FormLookahead = 64 * 1024;

constexpr int NameCode = 2;     // the name of a section
constexpr int VariableCode = 9; // the name of a header variable

// An observer is told the groups of the two corrected kinds, their fix on or
// off, and no others.
template <class Reading, bool Observed>
bool DispatchEntity(std::string_view type, EntityContext& context) {
    if (type == PolylineType) {
        ++context.Report.Polylines;
        if (context.Options.FixPolylines) return FixPolylineEntity<Reading, Observed>(context);
        if constexpr (Observed) return CopyEntity<Reading, true>(context);
    } else if (type == LineType) {
        ++context.Report.Lines;
        if (context.Options.FixLines) return FixLineEntity<Reading, Observed>(context);
        if constexpr (Observed) return CopyEntity<Reading, true>(context);
    } else {
        ++context.Report.OtherEntities;
    }
    return CopyEntity<Reading>(context);
}

// One entity told to the observer. Out of line: a copy of the dispatch
// inlined here would take the compiler's budget for inlining from the walk.
template <class Reading>
[[gnu::noinline]] bool CorrectWatchedEntity(std::string_view type, EntityContext& context) {
    context.Observer->BeginEntity(type);
    const std::uint64_t removedBefore = context.Report.ClosedRemoved;
    const bool complete = DispatchEntity<Reading, true>(type, context);
    context.Observer->EndEntity(context.Report.ClosedRemoved != removedBefore);
    return complete;
}

// One entity, told to the observer when there is one: a test an entity,
// none a line.
template <class Reading> bool CorrectEntity(std::string_view type, EntityContext& context) {
    if (context.Observer == nullptr) return DispatchEntity<Reading, false>(type, context);
    return CorrectWatchedEntity<Reading>(type, context);
}

// "     4" and the like: the value is a whole number among blanks.
void ReadUnits(std::string_view value, int& units) {
    std::size_t first = value.find_first_not_of(' ');
    std::size_t last = value.find_last_not_of(' ');
    if (first == std::string_view::npos) return;
    int n = 0;
    for (char c : value.substr(first, last - first + 1)) {
        if (c < '0' || c > '9' || n > 1000) return;
        n = n * 10 + (c - '0');
    }
    units = n;
}

// Copies the lines before the entity section. Returns true when the line
// "ENTITIES" was copied, false at "EOF", at the end of the input, on a
// failed write or on a bad code line. On the way it notes the units the
// header declares.
bool CopyHeader(LineReading, EntityContext& context) {
    LineReader& reader = context.Reader;
    auto isMarker = [](std::string_view l) { return l == EntitiesMarker || l == EofMarker; };
    std::string_view line;
    for (;;) {
        if (!reader.CopyLinesThrough(
                context.Writer,
                [&](std::string_view l) { return isMarker(l) || l == UnitsVariable; }, line))
            return false;
        if (isMarker(line)) return line == EntitiesMarker;
        // The units stand two lines on, after their group code.
        int left = 2;
        if (!reader.CopyLinesThrough(
                context.Writer, [&](std::string_view l) { return isMarker(l) || --left == 0; },
                line))
            return false;
        if (isMarker(line)) return line == EntitiesMarker;
        if (context.Report.Units < 0) ReadUnits(line, context.Report.Units);
    }
}

// The same for a drawing read as pairs: the section starts at the pair
// (2, ENTITIES) right after (0, SECTION), and (0, EOF) ends the drawing.
bool CopyHeader(PairReading, EntityContext& context) {
    bool atCode = true;
    int code = NotACode;
    bool sectionOpened = false; // the pair before was (0, SECTION)
    bool unitsNext = false;     // the pair before named $INSUNITS
    bool entities = false;
    std::string_view line;
    auto isStop = [&](std::string_view l) {
        if (atCode) {
            atCode = false;
            code = PairReading::CodeOf(l);
            if (code != BadCode) return false;
            context.StopAtBadCode();
            return true;
        }
        atCode = true;
        if (unitsNext && context.Report.Units < 0) ReadUnits(l, context.Report.Units);
        unitsNext = code == VariableCode && l == UnitsVariable;
        entities = sectionOpened && code == NameCode && l == EntitiesMarker;
        sectionOpened = code == EndCode && l == "SECTION";
        return entities || (code == EndCode && l == EofMarker);
    };
    return context.Reader.CopyLinesThrough(context.Writer, isStop, line) && entities;
}

// The tail ends after "EOF" or wherever the input does: both complete it.
template <class Reading> FixOutcome CopyTail(EntityContext& context) {
    std::string_view line;
    if constexpr (Reading::Pairs) {
        bool atCode = true;
        int code = NotACode;
        context.Reader.CopyLinesThrough(
            context.Writer,
            [&](std::string_view l) {
                if (atCode) {
                    atCode = false;
                    code = PairReading::CodeOf(l);
                    if (code == BadCode) context.StopAtBadCode();
                    return code == BadCode;
                }
                atCode = true;
                return code == EndCode && l == EofMarker;
            },
            line);
        if (context.Stop == FixOutcome::BadGroupCode) return FixOutcome::BadGroupCode;
    } else {
        context.Reader.CopyLinesThrough(
            context.Writer, [](std::string_view l) { return l == EofMarker; }, line);
    }
    return FixOutcome::Completed;
}

// Walks the drawing from its first line to its "EOF". Returns the outcome
// as the drawing's shape decides it; a failed read or write, which also
// stops the walk, is told by the reader and writer themselves.
template <class Reading> FixOutcome CopyDrawing(EntityContext& context) {
    LineReader& reader = context.Reader;
    if (!CopyHeader(Reading(), context))
        return context.Stop == FixOutcome::BadGroupCode ? context.Stop
                                                        : FixOutcome::NoEntitiesSection;
    // The first entity's head also holds the code line 0 that introduces it.
    std::string_view line;
    bool complete = false;
    if (!reader.ReadLine(line)) return FixOutcome::UnexpectedEnd;
    const int firstCode = Reading::CodeOf(line);
    if (Reading::Pairs && firstCode == BadCode) {
        context.StopAtBadCode();
        return context.Stop;
    }
    if (!context.StartHead(line)) {
        complete = SpillHead<Reading>(context, line, firstCode);
    } else if (!reader.ReadLine(line)) {
        context.WriteHead();
        return FixOutcome::UnexpectedEnd;
    } else if (!context.AppendToHead(line)) {
        complete = SpillHead<Reading>(context, line, CodeOfValueLine<Reading>(line));
    } else if (line == SectionEnd && firstCode == EndCode) {
        // A section with no entities at all.
        if (!context.WriteHead()) return FixOutcome::OutputWriteFailed;
        return CopyTail<Reading>(context);
    } else {
        complete = CorrectEntity<Reading>(line, context);
    }

    for (;;) {
        if (!complete) return context.Stop;
        // "ENDSEC" counts only right after the code 0 that ended an entity.
        if (!reader.ReadLine(line)) return FixOutcome::UnexpectedEnd;
        if (line == SectionEnd) break;
        complete = context.StartHead(line)
                       ? CorrectEntity<Reading>(line, context)
                       : SpillHead<Reading>(context, line, CodeOfValueLine<Reading>(line));
    }
    if (!context.Writer.WriteLine(line)) return FixOutcome::OutputWriteFailed;
    return CopyTail<Reading>(context);
}

FixOutcome RunPass(const PassFile& input, const PassFile& output, const FixOptions& options,
                   FixReport& report, bool plain, PassObserver* observer) {
    report = FixReport();
    // Declared in this order so that, on every way out, the input is
    // closed before the output is finished or dropped.
    LineWriter writer;
    LineReader reader;

    if (input.Standard) {
        reader.OpenStandardInput();
    } else if (!reader.Open(input.Path)) {
        return FixOutcome::InputOpenFailed;
    }
    if (output.Standard) {
        writer.OpenStandardOutput();
    } else if (!writer.Open(output.Path, reader.File())) {
        return FixOutcome::OutputOpenFailed;
    }

    EntityContext context(reader, writer, options, report);
    // The block-wise loops pass lines without looking at each: a watched
    // pass takes them one by one.
    context.Plain = plain || observer != nullptr;
    context.Observer = observer;
    std::string_view start = reader.Peek(FormLookahead);
    const bool wholeInput = start.size() < FormLookahead;
    // Some exporters put a UTF-8 byte-order mark before the first line. It
    // is no part of a group code, so it is set aside before anything reads
    // one, and copied as it was.
    if (start.starts_with(ByteOrderMark)) {
        reader.SkipPeeked(ByteOrderMark.size());
        start.remove_prefix(ByteOrderMark.size());
        writer.WriteBytes(ByteOrderMark.data(), ByteOrderMark.size());
    }
    report.ReadAsPairs = ReadsAsPairs(start, wholeInput);
    FixOutcome outcome =
        report.ReadAsPairs ? CopyDrawing<PairReading>(context) : CopyDrawing<LineReading>(context);
    reader.Close();
    if (writer.Failed()) return FixOutcome::OutputWriteFailed;
    if (reader.Failed()) return FixOutcome::InputReadFailed;
    // Only a copy of a whole drawing may take the output's name. A stream
    // cannot be taken back: it gets the rest of what was read.
    const bool keep =
        OutputWritten(outcome) || (outcome == FixOutcome::UnexpectedEnd && writer.IsDirect());
    if (keep && !writer.Commit()) return FixOutcome::OutputWriteFailed;
    return outcome;
}

} // namespace

FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report) {
    return RunPass(input, output, options, report, false, nullptr);
}

FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report, PassObserver* observer) {
    return RunPass(input, output, options, report, false, observer);
}

FixOutcome RunPlainCorrectionPass(const PassFile& input, const PassFile& output,
                                  const FixOptions& options, FixReport& report) {
    return RunPass(input, output, options, report, true, nullptr);
}

FixOutcome RunCorrectionPass(const std::string& inputPath, const std::string& outputPath,
                             const FixOptions& options) {
    FixReport report;
    return RunCorrectionPass(PassFile(inputPath), PassFile(outputPath), options, report);
}

std::string StatusText(FixOutcome outcome, const FixReport& report) {
    if (outcome == FixOutcome::BadGroupCode && report.BadCodeLine != 0)
        return "Неверный код группы в строке " + std::to_string(report.BadCodeLine) + " файла DXF";
    return std::string(StatusText(outcome));
}

} // namespace tarvilo
