#include "engine/CorrectionPass.h"

#include "engine/EntityRules.h"

namespace tarvilo {

namespace {

// The only lines the pass compares with, byte for byte.
constexpr std::string_view EntitiesMarker = "ENTITIES";
constexpr std::string_view EofMarker = "EOF";
constexpr std::string_view PolylineType = "LWPOLYLINE";
constexpr std::string_view LineType = "LINE";
constexpr std::string_view SectionEnd = "ENDSEC";
// Read for the change report only; it changes nothing in the copy.
constexpr std::string_view UnitsVariable = "$INSUNITS";

bool DispatchEntity(std::string_view type, EntityContext& context) {
    if (type == PolylineType) {
        ++context.Report.Polylines;
        if (context.Options.FixPolylines) return FixPolylineEntity(context);
    } else if (type == LineType) {
        ++context.Report.Lines;
        if (context.Options.FixLines) return FixLineEntity(context);
    } else {
        ++context.Report.OtherEntities;
    }
    return CopyEntity(context);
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
// "ENTITIES" was copied, false at "EOF", at the end of the input or on a
// failed write. On the way it notes the units the header declares.
bool CopyHeader(LineReader& reader, LineWriter& writer, FixReport& report) {
    auto isMarker = [](std::string_view l) { return l == EntitiesMarker || l == EofMarker; };
    std::string_view line;
    for (;;) {
        if (!reader.CopyLinesThrough(
                writer, [&](std::string_view l) { return isMarker(l) || l == UnitsVariable; },
                line))
            return false;
        if (isMarker(line)) return line == EntitiesMarker;
        // The units stand two lines on, after their group code.
        int left = 2;
        if (!reader.CopyLinesThrough(
                writer, [&](std::string_view l) { return isMarker(l) || --left == 0; }, line))
            return false;
        if (isMarker(line)) return line == EntitiesMarker;
        if (report.Units < 0) ReadUnits(line, report.Units);
    }
}

// The tail ends at "EOF" or wherever the input does: both complete it.
FixOutcome CopyTail(LineReader& reader, LineWriter& writer) {
    std::string_view line;
    reader.CopyLinesThrough(
        writer, [](std::string_view l) { return l == EofMarker; }, line);
    return FixOutcome::Completed;
}

// Walks the drawing from its first line to its "EOF". Returns the outcome
// as the drawing's shape decides it; a failed read or write, which also
// stops the walk, is told by the reader and writer themselves.
FixOutcome CopyDrawing(EntityContext& context) {
    LineReader& reader = context.Reader;
    if (!CopyHeader(reader, context.Writer, context.Report)) return FixOutcome::NoEntitiesSection;

    // The first entity's head also holds the "  0" that introduces it.
    std::string_view line;
    bool complete = false;
    if (!reader.ReadLine(line)) return FixOutcome::UnexpectedEnd;
    if (!context.StartHead(line)) {
        complete = SpillHead(context, line);
    } else if (!reader.ReadLine(line)) {
        context.WriteHead();
        return FixOutcome::UnexpectedEnd;
    } else if (!context.AppendToHead(line)) {
        complete = SpillHead(context, line);
    } else if (line == SectionEnd && context.PendingHead.starts_with("  0\r\n")) {
        // A section with no entities at all.
        if (!context.WriteHead()) return FixOutcome::OutputWriteFailed;
        return CopyTail(reader, context.Writer);
    } else {
        complete = DispatchEntity(line, context);
    }

    for (;;) {
        if (!complete)
            return context.ValueTooLong ? FixOutcome::ValueTooLong : FixOutcome::UnexpectedEnd;
        // "ENDSEC" counts only right after the "  0" that ended an entity.
        if (!reader.ReadLine(line)) return FixOutcome::UnexpectedEnd;
        if (line == SectionEnd) break;
        complete =
            context.StartHead(line) ? DispatchEntity(line, context) : SpillHead(context, line);
    }
    if (!context.Writer.WriteLine(line)) return FixOutcome::OutputWriteFailed;
    return CopyTail(reader, context.Writer);
}

} // namespace

bool CopyEntity(EntityContext& context) {
    if (!context.WriteHead()) return false;
    std::string_view line;
    return context.Reader.CopyLinesThrough(
        context.Writer, [](std::string_view l) { return l == EntityEnd; }, line);
}

bool SpillHead(EntityContext& context, std::string_view line) {
    if (!context.WriteHead()) return false;
    if (context.Reader.LineIsCut()) {
        if (!context.Writer.WriteBytes(line.data(), line.size()) ||
            !context.Reader.CopyRestOfLine(context.Writer))
            return false;
    } else {
        if (!context.Writer.WriteLine(line)) return false;
        if (line == EntityEnd) return true;
    }
    context.PendingHead.clear();
    return CopyEntity(context);
}

FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report) {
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
    FixOutcome outcome = CopyDrawing(context);
    reader.Close();
    // Only a copy of the whole input may take the output's name.
    if (writer.Failed()) return FixOutcome::OutputWriteFailed;
    if (reader.Failed()) return FixOutcome::InputReadFailed;
    if (!OutputWritten(outcome)) return outcome;
    if (!writer.Commit()) return FixOutcome::OutputWriteFailed;
    return outcome;
}

FixOutcome RunCorrectionPass(const std::string& inputPath, const std::string& outputPath,
                             const FixOptions& options) {
    FixReport report;
    return RunCorrectionPass(PassFile(inputPath), PassFile(outputPath), options, report);
}

std::string_view StatusText(FixOutcome outcome) {
    switch (outcome) {
    case FixOutcome::InputOpenFailed:
        return "Ошибка открытия файла DXF для чтения";
    case FixOutcome::OutputOpenFailed:
        return "Ошибка открытия файла DXF для записи";
    case FixOutcome::NoEntitiesSection:
        return "В файле нет секции ENTITIES";
    case FixOutcome::Completed:
        return "Завершено успешно";
    case FixOutcome::UnexpectedEnd:
        return "Файл DXF обрывается до конца секции ENTITIES";
    case FixOutcome::OutputWriteFailed:
        return "Ошибка записи в файл DXF";
    case FixOutcome::InputReadFailed:
        return "Ошибка чтения файла DXF";
    case FixOutcome::ValueTooLong:
        return "Слишком длинное значение координаты в файле DXF";
    }
    return {};
}

std::string_view OutcomeName(FixOutcome outcome) {
    switch (outcome) {
    case FixOutcome::InputOpenFailed:
        return "InputOpenFailed";
    case FixOutcome::OutputOpenFailed:
        return "OutputOpenFailed";
    case FixOutcome::NoEntitiesSection:
        return "NoEntitiesSection";
    case FixOutcome::Completed:
        return "Completed";
    case FixOutcome::UnexpectedEnd:
        return "UnexpectedEnd";
    case FixOutcome::OutputWriteFailed:
        return "OutputWriteFailed";
    case FixOutcome::InputReadFailed:
        return "InputReadFailed";
    case FixOutcome::ValueTooLong:
        return "ValueTooLong";
    }
    return {};
}

} // namespace tarvilo
