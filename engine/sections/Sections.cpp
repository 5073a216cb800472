// The sections of a drawing, walked from its first line to its EOF: the
// header copied, each section to correct taken entity by entity through
// the rules, and the tail copied.
#include "engine/sections/Sections.h"

#include "common/Text.h"
#include "engine/DxfNames.h"
#include "engine/rules/EntityRules.h"

#include <optional>

namespace tarvilo {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// How much of a drawing's start is looked at to tell how it writes its group
// codes; a "SECTION" comes within the first few lines of any drawing.
constexpr std::size_t FormLookahead = LineReader::BufferSize;

// One entity told to the listener. Out of line: a copy of the dispatch
// inlined here would take the compiler's budget for inlining from the walk.
template <class Reading>
[[gnu::noinline]] bool CorrectWatchedEntity(std::string_view type, EntityContext& context) {
    context.Walking.Listener->BeginEntity(type);
    // Every rule that leaves an entity out of the copy drops it, the
    // VERTEXes and SEQEND of a removed POLYLINE too: dropping says so.
    context.Walking.Removed = false;
    const bool complete = CorrectEntity<Walk<Reading, true>>(type, context);
    context.Walking.Listener->EndEntity(context.Walking.Removed);
    return complete;
}

// One entity, told to the listener when there is one: a test an entity,
// none a line. A listener that needs nothing more is let go, and the rest
// of the drawing takes the walk nobody watches.
template <class Reading> bool TakeEntity(std::string_view type, EntityContext& context) {
    if (context.Walking.Listener == nullptr)
        return CorrectEntity<Walk<Reading, false>>(type, context);
    const bool complete = CorrectWatchedEntity<Reading>(type, context);
    if (context.Walking.Listener->Satisfied()) context.Walking.Listener = nullptr;
    return complete;
}

// "     4" and the like: the value is a whole number among blanks.
void ReadUnits(std::string_view value, int& units) {
    const std::string_view digits = TrimSpaces(value);
    if (digits.empty()) return;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || n > 1000) return;
        n = n * 10 + (c - '0');
    }
    units = n;
}

// The sections whose entities a pass corrects.
enum class SectionKind { None, Entities, Blocks };

struct SectionsLeft {
    bool Entities = true;
    bool Blocks = false;
};

SectionKind KindOf(std::string_view name, SectionsLeft left) {
    if (left.Entities && name == dxf::Entities) return SectionKind::Entities;
    if (left.Blocks && name == dxf::Blocks) return SectionKind::Blocks;
    return SectionKind::None;
}

// The section a marker line opens; at "EOF", none, the drawing read whole.
SectionKind SectionAt(std::string_view marker, SectionsLeft left, EntityContext& context) {
    if (marker == dxf::EndOfFile) context.Sink.Report.ReachedEndOfFile = true;
    return KindOf(marker, left);
}

// Copies the lines up to and including the name of the next section left
// to correct, and says which it is; None at "EOF", at the end of the
// input, on a failed write or on a bad code line. On the way it notes the
// units the header declares.
SectionKind CopyToSection(LineReading, EntityContext& context, SectionsLeft left) {
    LineReader& reader = context.Reader;
    BlockTally& tally = context.Blocks.Tally;
    auto isMarker = [left](std::string_view l) {
        return KindOf(l, left) != SectionKind::None || l == dxf::EndOfFile;
    };
    // Each line copied is seen here once.
    auto seen = [&](std::string_view l) {
        if (tally.Active()) tally.Line(l, context.Sink.Report.BlockEntities);
        return isMarker(l);
    };
    std::string_view line;
    for (;;) {
        if (!reader.CopyLinesThrough(
                context.Writer,
                [&](std::string_view l) { return seen(l) || l == dxf::UnitsVariable; }, line))
            return SectionKind::None;
        if (isMarker(line)) return SectionAt(line, left, context);
        // The units stand two lines on, after their group code.
        int remaining = 2;
        if (!reader.CopyLinesThrough(
                context.Writer, [&](std::string_view l) { return seen(l) || --remaining == 0; },
                line))
            return SectionKind::None;
        if (isMarker(line)) return SectionAt(line, left, context);
        if (context.Sink.Report.Units < 0) ReadUnits(line, context.Sink.Report.Units);
    }
}

// The same for a drawing read as pairs: a section starts at the pair
// (2, name) right after (0, SECTION), and (0, EOF) ends the drawing.
SectionKind CopyToSection(PairReading, EntityContext& context, SectionsLeft left) {
    CodeClock<PairReading> clock;
    int code = NotACode;
    bool sectionOpened = false; // the pair before was (0, SECTION)
    bool unitsNext = false;     // the pair before named $INSUNITS
    SectionKind kind = SectionKind::None;
    std::string_view line;
    auto isStop = [&](std::string_view l) {
        if (const int lineCode = clock.CodeOf(l); lineCode != NotACode) {
            code = lineCode;
            if (code == BadCode) context.StopAtBadCode();
            return code == BadCode;
        }
        if (context.Blocks.Tally.Active())
            context.Blocks.Tally.Pair(code, l, context.Sink.Report.BlockEntities);
        if (unitsNext && context.Sink.Report.Units < 0) ReadUnits(l, context.Sink.Report.Units);
        unitsNext = code == dxf::VariableCode && l == dxf::UnitsVariable;
        if (sectionOpened && code == dxf::NameCode) kind = KindOf(l, left);
        sectionOpened = code == EndCode && l == dxf::Section;
        if (code == EndCode && l == dxf::EndOfFile) context.Sink.Report.ReachedEndOfFile = true;
        return kind != SectionKind::None || (code == EndCode && l == dxf::EndOfFile);
    };
    if (!context.Reader.CopyLinesThrough(context.Writer, isStop, line)) return SectionKind::None;
    return kind;
}

// A line of the tail to the tally: in the pair reading the value of the
// pair whose code came before it, else any line.
template <class Reading>
void Tally(BlockTally& tally, std::string_view line, int code, std::uint64_t& count) {
    if constexpr (Reading::Pairs) {
        if (code != NotACode) tally.Pair(code, line, count);
    } else {
        tally.Line(line, count);
    }
}

// The tail ends after "EOF" or wherever the input does: both complete it.
template <class Reading> FixOutcome CopyTail(EntityContext& context) {
    std::string_view line;
    CodeClock<Reading> clock;
    int code = NotACode; // in the pair reading, that of the value line's pair
    BlockTally& tally = context.Blocks.Tally;
    context.Reader.CopyLinesThrough(
        context.Writer,
        [&](std::string_view l) {
            const int lineCode = clock.CodeOf(l);
            if (lineCode == BadCode) {
                context.StopAtBadCode();
                return true;
            }
            if (Reading::Pairs && lineCode != NotACode) {
                code = lineCode;
                return false;
            }
            if (tally.Active()) Tally<Reading>(tally, l, code, context.Sink.Report.BlockEntities);
            // In the pair reading the line must be the value of a code 0.
            const bool end = l == dxf::EndOfFile && (!Reading::Pairs || code == EndCode);
            context.Sink.Report.ReachedEndOfFile = end;
            return end;
        },
        line);
    if (context.Sink.Stop == FixOutcome::BadGroupCode) return FixOutcome::BadGroupCode;
    return FixOutcome::Completed;
}

// The entities of one section, from its first line (`line`, read) through
// its "ENDSEC", written. Nothing when the walk goes on after it; else the
// outcome as the drawing's shape decides it (a failed read or write, which
// also stops the walk, is told by the reader and writer themselves).
template <class Reading>
std::optional<FixOutcome> WalkSection(EntityContext& context, SectionKind kind,
                                      std::string_view line) {
    LineReader& reader = context.Reader;
    context.Blocks.InSection = kind == SectionKind::Blocks;
    // The first entity's head also holds the code line 0 that introduces it.
    bool complete = false;
    const int firstCode = Reading::CodeOf(line);
    if (Reading::Pairs && firstCode == BadCode) {
        context.StopAtBadCode();
        return context.Sink.Stop;
    }
    if (!context.StartHead(line)) {
        complete = SpillHead<Reading>(context, line, firstCode);
    } else if (!reader.ReadLine(line)) {
        context.WriteHead();
        return FixOutcome::UnexpectedEnd;
    } else if (!context.AppendToHead(line)) {
        complete = SpillHead<Reading>(context, line, CodeOfValueLine<Reading>(line));
    } else if (line == dxf::SectionEnd && firstCode == EndCode) {
        // A section with no entities at all.
        if (!context.WriteHead()) return FixOutcome::OutputWriteFailed;
        EndSection(context);
        return std::nullopt;
    } else {
        complete = TakeEntity<Reading>(line, context);
    }

    std::string next; // an entity type a rule read past
    for (;;) {
        if (!complete) return context.Sink.Stop;
        // "ENDSEC" counts only right after the code 0 that ended an entity.
        if (context.Walking.NextType) {
            next = std::move(*context.Walking.NextType);
            context.Walking.NextType.reset();
            line = next;
        } else if (!reader.ReadLine(line)) {
            return FixOutcome::UnexpectedEnd;
        }
        if (line == dxf::SectionEnd) break;
        complete = context.StartHead(line)
                       ? TakeEntity<Reading>(line, context)
                       : SpillHead<Reading>(context, line, CodeOfValueLine<Reading>(line));
    }
    EndSection(context);
    if (!context.Writer.WriteLine(line)) return FixOutcome::OutputWriteFailed;
    return std::nullopt;
}

// Whether the first line of a section the line reading walks is a code 0
// written another way ("0", " 0 "): that section, and the rest of the
// drawing, are read as pairs.
bool StartsPairs(std::string_view line) {
    return line != LineReading::EndLine && PairReading::CodeOf(line) == EndCode;
}

// Walks the drawing from its first line to its "EOF": the sections left to
// correct, and the tail after them.
template <class Reading> FixOutcome CopyDrawing(EntityContext& context, SectionsLeft left) {
    for (;;) {
        if (!left.Entities && !left.Blocks) return CopyTail<Reading>(context);
        const SectionKind kind = CopyToSection(Reading(), context, left);
        if (kind == SectionKind::None) {
            if (context.Sink.Stop == FixOutcome::BadGroupCode) return context.Sink.Stop;
            return left.Entities ? FixOutcome::NoEntitiesSection : FixOutcome::Completed;
        }
        (kind == SectionKind::Entities ? left.Entities : left.Blocks) = false;
        std::string_view line;
        if (!context.Reader.ReadLine(line)) return FixOutcome::UnexpectedEnd;
        if constexpr (!Reading::Pairs) {
            if (StartsPairs(line)) {
                context.Sink.Report.ReadAsPairs = true;
                context.Reader.MarkEntityEnds(false);
                if (const auto outcome = WalkSection<PairReading>(context, kind, line))
                    return *outcome;
                return CopyDrawing<PairReading>(context, left);
            }
        }
        if (const auto outcome = WalkSection<Reading>(context, kind, line)) return *outcome;
    }
}

// The sentinel a binary DXF starts with: a first line that ends in
// "Binary DXF", then CR LF, a byte 26 and a byte 0. Read as lines, the byte
// 26 would end the input right after that line.
bool IsBinaryDxf(std::string_view start, const LineReader& reader) {
    return start.ends_with("Binary DXF\r\n") && start.find('\n') == start.size() - 1 &&
           reader.EndedAtControlZ() && reader.ByteAfterControlZ() == 0;
}

} // namespace

// One reading of a drawing, from the reader's first line, into the writer.
FixOutcome ReadDrawing(LineReader& reader, LineWriter& writer, const FixOptions& options,
                       FixReport& report, bool plain, GroupListener* listener) {
    EntityContext context(reader, writer, options, report);
    context.Walking.Plain = plain;
    context.Walking.Listener = listener;
    std::string_view start = reader.Peek(FormLookahead);
    const bool wholeInput = start.size() < FormLookahead;
    if (IsBinaryDxf(start, reader)) return FixOutcome::BinaryDxf;
    // Some exporters put a UTF-8 byte-order mark before the first line. It
    // is no part of a group code, so it is set aside before anything reads
    // one, and copied as it was.
    if (start.starts_with(ByteOrderMark)) {
        reader.SkipPeeked(ByteOrderMark.size());
        start.remove_prefix(ByteOrderMark.size());
        writer.WriteBytes(ByteOrderMark.data(), ByteOrderMark.size());
    }
    report.ReadAsPairs = ReadsAsPairs(start, wholeInput);
    // Only the line reading passes entities by the ends the scan marks.
    reader.MarkEntityEnds(!report.ReadAsPairs);
    const SectionsLeft left{.Entities = true, .Blocks = options.FixBlocks};
    if (!options.FixBlocks) context.Blocks.Tally.Start(!options.FixR12Polylines);
    const FixOutcome outcome = report.ReadAsPairs ? CopyDrawing<PairReading>(context, left)
                                                  : CopyDrawing<LineReading>(context, left);
    report.LeftR12Polylines = options.FixR12Polylines ? 0 : report.R12Polylines;
    report.LeftBlockEntities = options.FixBlocks ? 0 : report.BlockEntities;
    return outcome;
}

} // namespace tarvilo
