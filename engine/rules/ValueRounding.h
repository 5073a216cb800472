// Writing a value rounded, as one line, and counting what it did.
#pragma once

#include "engine/DecimalRounding.h"
#include "engine/rules/EntityContext.h"
#include "engine/rules/Watch.h"
#include "engine/simd/ShortRound.h"

namespace tarvilo {

// A value line that reads "  0" in the line reading: the value is missing
// (an exporter cut it off) and the code 0 that ends the entity stands in its
// place. Rounded, it would end nothing, and the next entity's type would be
// read as a code.
[[gnu::always_inline]] inline bool IsEndInPlaceOfValue(const EntityContext& context,
                                                       std::string_view value) {
    return LineReading::IsEndLine(value) && !context.Sink.Report.ReadAsPairs;
}

// Writes the value rounded as one line. The usual form is rounded straight
// into the output buffer; anything else takes the general rule. A value in
// the reader's buffer may be read 40 bytes from its start (`readable`), so
// a short one is rounded as one block.
template <class Watch>
bool WriteRounded(EntityContext& context, std::string_view value, int places, bool readable,
                  Watch& watch) {
    if (context.Reader.IsLong(value)) {
        context.Sink.Stop = FixOutcome::ValueTooLong;
        return false;
    }
    if (watch.Keeps() || IsEndInPlaceOfValue(context, value)) {
        watch.Rounded(value, value);
        return context.Writer.WriteLine(value);
    }
    char* room = context.Writer.Reserve(value.size() + ShortTextLength + 2);
    if (room != nullptr) {
        RoundingEffect effect;
        // Each value gets one fast try.
        std::size_t length = readable && value.size() <= ShortTextLength
                                 ? RoundShortDecimalText(value, places, room, effect)
                                 : RoundCommonDecimalText(value, places, room, effect);
        if (length != 0) {
            room[length] = '\r';
            room[length + 1] = '\n';
            context.Writer.Commit(length + 2);
            context.Sink.Changes.Note(effect, value, places);
            watch.Rounded(value, std::string_view(room, length));
            return true;
        }
    }
    if (room != nullptr)
        RoundDeclinedDecimalText(value, places, context.Rounded);
    else
        RoundDecimalText(value, places, context.Rounded);
    context.Sink.Changes.NoteExactly(value, places);
    watch.Rounded(value, context.Rounded);
    return context.Writer.WriteLine(context.Rounded);
}

// The rounding of the block-wise loop, one copy per number of places: the
// usual form inline, straight into the output, anything else by
// WriteRounded.
template <int Places> struct InlineRounding {
    EntityContext& Context;

    // Writes the value's rounded text at `out` (room for 40 bytes; the
    // value's storage may be read for 40 bytes) and returns its length, or
    // 0 when the value needs the general road.
    std::size_t Inline(std::string_view value, char* out) {
        if (!simd::HasShortRounding || value.size() > ShortTextLength) return 0;
        RoundingEffect effect;
        const std::size_t length = simd::RoundShortText<Places>(value, out, effect);
        if (length != 0) Context.Sink.Changes.Note(effect, value, Places);
        return length;
    }
    // Writes the rounded value and its line end through the writer; false
    // when a write failed or the value was too long.
    bool General(std::string_view value) {
        Unwatched unwatched;
        return WriteRounded(Context, value, Places, false, unwatched);
    }
};

} // namespace tarvilo
