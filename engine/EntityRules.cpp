#include "engine/EntityRules.h"

#include "engine/DecimalRounding.h"

#include <array>

namespace tarvilo {

namespace {

constexpr std::string_view FlagCode = " 70";
// Only this exact text marks a closed polyline; other flag values (129,
// an unpadded 1) keep the entity.
constexpr std::string_view ClosedMark = "     1";
constexpr std::string_view FirstEntityIntro = "  0\r\n";

// Vertex X, vertex Y, constant width.
constexpr std::array<std::string_view, 3> PolylineCodes = {" 10", " 20", " 43"};
// Start X, Y, Z; end X, Y, Z.
constexpr std::array<std::string_view, 6> LineCodes = {" 10", " 20", " 30", " 11", " 21", " 31"};

template <std::size_t N>
bool IsRoundingCode(std::string_view line, const std::array<std::string_view, N>& codes) {
    if (line.size() != 3 || line[0] != ' ') return false;
    for (std::string_view code : codes)
        if (line[1] == code[1] && line[2] == code[2]) return true;
    return false;
}

// Writes the value rounded as one line. The usual form is rounded straight
// into the output buffer; anything else takes the general rule. A value in
// the reader's buffer may be read 32 bytes from its start (`readable`), so
// a short one is rounded as one block.
bool WriteRounded(EntityContext& context, std::string_view value, int places, bool readable) {
    if (context.Reader.LineIsCut()) {
        context.ValueTooLong = true;
        return false;
    }
    if (char* room = context.Writer.Reserve(value.size() + ShortTextLength + 2)) {
        RoundingEffect effect;
        // Each value gets one fast try.
        std::size_t length = readable && value.size() <= ShortTextLength
                                 ? RoundShortDecimalText(value, places, room, effect)
                                 : RoundCommonDecimalText(value, places, room, effect);
        if (length != 0) {
            room[length] = '\r';
            room[length + 1] = '\n';
            context.Writer.Commit(length + 2);
            context.Changes.Note(effect, value, places);
            return true;
        }
    }
    RoundDecimalText(value, places, context.Rounded);
    context.Changes.NoteExactly(value, places);
    return context.Writer.WriteLine(context.Rounded);
}

// Writes the entity's lines, rounding every value that follows one of the
// codes, up to and including the "  0" that ends the entity. A value line is
// never taken as a code, but it does end the entity when it reads "  0".
template <std::size_t N>
bool RoundBody(EntityContext& context, const std::array<std::string_view, N>& codes, int places) {
    auto isStop = [&codes](std::string_view l) {
        return l == EntityEnd || IsRoundingCode(l, codes);
    };
    std::string_view line;
    for (;;) {
        if (!context.Reader.CopyLinesThrough(context.Writer, isStop, line)) return false;
        if (line == EntityEnd) return true;
        if (!context.Reader.ReadLine(line)) return false;
        if (!WriteRounded(context, line, places, true)) return false;
        if (line == EntityEnd) return true;
    }
}

// A polyline whose head ran into its "  0" has no flag: it is open, and its
// held lines after the type get the body's rounding. The head's lines are
// split back at their CR LF; a CR that belongs to a line stays with it.
bool WriteHeadRounded(EntityContext& context, std::size_t typeEnd) {
    std::string_view head = context.PendingHead;
    if (!context.Writer.WriteBytes(head.data(), typeEnd)) return false;
    head.remove_prefix(typeEnd);
    auto nextLine = [&head] {
        std::size_t end = head.find("\r\n");
        std::string_view line = head.substr(0, end);
        head.remove_prefix(end + 2);
        return line;
    };
    const int places = context.Options.PolylinePlaces;
    while (!head.empty()) {
        std::string_view line = nextLine();
        if (!context.Writer.WriteLine(line)) return false;
        if (IsRoundingCode(line, PolylineCodes) && !head.empty() &&
            !WriteRounded(context, nextLine(), places, false))
            return false;
    }
    return true;
}

// Drops a closed polyline. The first entity of the section brought its own
// "  0" along; that one stays, so whatever follows still has exactly one
// "  0" before it.
bool RemoveEntity(EntityContext& context) {
    ++context.Report.ClosedRemoved;
    if (context.PendingHead.starts_with(FirstEntityIntro) && !context.Writer.WriteLine(EntityEnd))
        return false;
    std::string_view line;
    while (context.Reader.ReadLine(line)) {
        if (context.Reader.LineIsCut()) {
            context.Reader.SkipRestOfLine();
        } else if (line == EntityEnd) {
            return true;
        }
    }
    return false;
}

} // namespace

bool FixPolylineEntity(EntityContext& context) {
    const std::size_t typeEnd = context.PendingHead.size();
    std::string_view line;
    // The head runs to the flag line after " 70", or to the "  0" that ends
    // an entity without one.
    do {
        if (!context.Reader.ReadLine(line)) {
            context.WriteHead();
            return false;
        }
        if (!context.AppendToHead(line)) return SpillHead(context, line);
        if (line == EntityEnd) {
            ++context.Report.PolylinesWithoutFlag;
            return WriteHeadRounded(context, typeEnd);
        }
    } while (line != FlagCode);
    if (!context.Reader.ReadLine(line)) {
        context.WriteHead();
        return false;
    }
    if (!context.AppendToHead(line)) return SpillHead(context, line);

    if (line == ClosedMark && context.Options.DeleteClosed) return RemoveEntity(context);
    if (!context.WriteHead()) return false;
    return RoundBody(context, PolylineCodes, context.Options.PolylinePlaces);
}

bool FixLineEntity(EntityContext& context) {
    if (!context.WriteHead()) return false;
    return RoundBody(context, LineCodes, context.Options.LinePlaces);
}

} // namespace tarvilo
