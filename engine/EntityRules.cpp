#include "engine/EntityRules.h"

#include "engine/DecimalRounding.h"

#include <array>

namespace tarvilo {

namespace {

constexpr std::string_view EntityEnd = "  0";
constexpr std::string_view FlagCode = " 70";
// Only this exact text marks a closed polyline; other flag values (129,
// an unpadded 1) keep the entity.
constexpr std::string_view ClosedMark = "     1";
constexpr std::string_view FirstEntityIntro = "  0\n";

// Vertex X, vertex Y, constant width.
constexpr std::array<std::string_view, 3> PolylineCodes = {" 10", " 20", " 43"};
// Start X, Y, Z; end X, Y, Z.
constexpr std::array<std::string_view, 6> LineCodes = {" 10", " 20", " 30", " 11", " 21", " 31"};

template <std::size_t N>
bool IsRoundingCode(std::string_view line, const std::array<std::string_view, N>& codes) {
    if (line.size() != 3 || line[0] != ' ') return false;
    for (std::string_view code : codes)
        if (line == code) return true;
    return false;
}

void AppendLine(std::string& text, std::string_view line) {
    text.append(line);
    text += '\n';
}

// Writes the entity's lines, rounding every value that follows one of the
// codes, up to and including the "  0" that ends the entity. A value line is
// never taken as a code, but it does end the entity when it reads "  0".
template <std::size_t N>
bool RoundBody(EntityContext& context, const std::array<std::string_view, N>& codes, int places) {
    std::string_view line;
    while (context.Reader.ReadLine(line)) {
        if (!context.Writer.WriteLine(line)) return false;
        if (IsRoundingCode(line, codes)) {
            if (!context.Reader.ReadLine(line)) return false;
            RoundDecimalText(line, places, context.Rounded);
            if (!context.Writer.WriteLine(context.Rounded)) return false;
        }
        if (line == EntityEnd) return true;
    }
    return false;
}

// Drops a closed polyline. The first entity of the section brought its own
// "  0" along; that one stays, so whatever follows still has exactly one
// "  0" before it.
bool RemoveEntity(EntityContext& context) {
    if (context.PendingHead.starts_with(FirstEntityIntro) && !context.Writer.WriteLine(EntityEnd))
        return false;
    std::string_view line;
    while (context.Reader.ReadLine(line))
        if (line == EntityEnd) return true;
    return false;
}

} // namespace

bool FixPolylineEntity(EntityContext& context) {
    std::string_view line;
    // The head runs to the flag line after " 70", whatever stands between.
    do {
        if (!context.Reader.ReadLine(line)) {
            context.Writer.WriteText(context.PendingHead);
            return false;
        }
        AppendLine(context.PendingHead, line);
    } while (line != FlagCode);
    if (!context.Reader.ReadLine(line)) {
        context.Writer.WriteText(context.PendingHead);
        return false;
    }
    AppendLine(context.PendingHead, line);

    if (line == ClosedMark && context.Options.DeleteClosed) return RemoveEntity(context);
    if (!context.Writer.WriteText(context.PendingHead)) return false;
    return RoundBody(context, PolylineCodes, context.Options.PolylinePlaces);
}

bool FixLineEntity(EntityContext& context) {
    if (!context.Writer.WriteText(context.PendingHead)) return false;
    return RoundBody(context, LineCodes, context.Options.LinePlaces);
}

} // namespace tarvilo
