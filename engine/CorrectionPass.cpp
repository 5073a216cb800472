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

bool DispatchEntity(std::string_view type, EntityContext& context) {
    if (type == PolylineType && context.Options.FixPolylines) return FixPolylineEntity(context);
    if (type == LineType && context.Options.FixLines) return FixLineEntity(context);
    return CopyEntity(context);
}

// Walks the drawing from its first line to its "EOF". Returns the outcome
// as the drawing's shape decides it; a failed read or write, which also
// stops the walk, is told by the reader and writer themselves.
FixOutcome CopyDrawing(LineReader& reader, LineWriter& writer, const FixOptions& options) {
    std::string_view line;
    auto isHeaderEnd = [](std::string_view l) { return l == EntitiesMarker || l == EofMarker; };
    if (!reader.CopyLinesThrough(writer, isHeaderEnd, line) || line == EofMarker)
        return FixOutcome::NoEntitiesSection;

    // The first entity's head also holds the "  0" that introduces it.
    std::string pendingHead;
    EntityContext context{reader, writer, pendingHead, options, {}};
    if (!reader.ReadLine(line)) return FixOutcome::UnexpectedEnd;
    context.StartHead(line);
    if (!reader.ReadLine(line)) {
        context.WriteHead();
        return FixOutcome::UnexpectedEnd;
    }
    context.AppendToHead(line);

    for (;;) {
        if (!DispatchEntity(line, context)) return FixOutcome::UnexpectedEnd;
        // "ENDSEC" counts only right after the "  0" that ended an entity.
        if (!reader.ReadLine(line)) return FixOutcome::UnexpectedEnd;
        if (line == SectionEnd) break;
        context.StartHead(line);
    }
    if (!writer.WriteLine(line)) return FixOutcome::OutputWriteFailed;

    // The tail ends at "EOF" or wherever the input does: both complete it.
    reader.CopyLinesThrough(
        writer, [](std::string_view l) { return l == EofMarker; }, line);
    return FixOutcome::Completed;
}

} // namespace

bool CopyEntity(EntityContext& context) {
    if (!context.WriteHead()) return false;
    std::string_view line;
    return context.Reader.CopyLinesThrough(
        context.Writer, [](std::string_view l) { return l == EntityEnd; }, line);
}

FixOutcome RunCorrectionPass(const std::string& inputPath, const std::string& outputPath,
                             const FixOptions& options) {
    // Declared in this order so that, on every way out, the input is
    // closed before the output's buffered lines reach its file.
    LineWriter writer;
    LineReader reader;

    bool inputOpen = reader.Open(inputPath);
    if (!writer.Open(outputPath)) return FixOutcome::OutputOpenFailed;
    // A link can make the output path reach the input itself: emptying it
    // would destroy the drawing, so that output counts as unopenable.
    if (inputOpen && writer.File().SameFileAs(reader.File())) return FixOutcome::OutputOpenFailed;
    if (!writer.Truncate()) return FixOutcome::OutputOpenFailed;
    if (!inputOpen) return FixOutcome::InputOpenFailed;

    FixOutcome outcome = CopyDrawing(reader, writer, options);
    reader.Close();
    if (!writer.Close()) return FixOutcome::OutputWriteFailed;
    if (reader.Failed()) return FixOutcome::InputReadFailed;
    return outcome;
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
    }
    return {};
}

} // namespace tarvilo
