#include "engine/EntityRules.h"

#include "engine/BodyLoop.h"
#include "engine/DecimalRounding.h"
#include "engine/RoundShort.h"

namespace tarvilo {

namespace {

constexpr int EndCode = 0;   // ends an entity and starts the next
constexpr int FlagCode = 70; // a polyline's flags

// Vertex X, vertex Y, constant width.
constexpr CodeSet PolylineCodes{10, 20, 43};
// Start X, Y, Z; end X, Y, Z.
constexpr CodeSet LineCodes{10, 20, 30, 11, 21, 31};

// Copies lines, from a code line on, through the first code line whose code
// `wanted` takes, and gives that code. `EndOnly` says that `wanted` takes
// the code 0 and no other. In the pair reading every other line
// is a value and is not looked at; a code line that is no integer stops the
// copy with BadCode.
template <class Reading, bool EndOnly = false, class Wanted>
bool CopyThroughCode(EntityContext& context, Wanted wanted, int& code) {
    std::string_view line;
    if constexpr (Reading::Pairs) {
        bool atCode = true;
        return context.Reader.CopyLinesThrough(
            context.Writer,
            [&](std::string_view l) {
                const bool isCode = atCode;
                atCode = !atCode;
                if (!isCode) return false;
                code = PairReading::CodeOf(l);
                if (code == BadCode) {
                    context.StopAtBadCode();
                    return true;
                }
                return wanted(code);
            },
            line);
    } else {
        auto isStop = [&](std::string_view l) {
            code = LineReading::CodeOf(l);
            return wanted(code);
        };
        // Looking only for the end of the entity, whole blocks of it can be
        // copied at once.
        if constexpr (EndOnly) {
            if (!context.Plain) {
                code = EndCode;
                return context.Reader.CopyThroughEntityEnd(context.Writer);
            }
            return context.Reader.CopyLinesThrough(context.Writer, isStop, line);
        } else {
            return context.Reader.CopyLinesThrough(context.Writer, isStop, line);
        }
    }
}

// Reads lines one at a time and tells their codes; in the pair reading a
// value line has none.
template <class Reading> class GroupCursor {
  public:
    // `atCode`: in the pair reading, whether the next line is a code line.
    explicit GroupCursor(LineReader& reader, bool atCode = true)
        : Reader_(reader), AtCode_(atCode) {}

    bool Next(std::string_view& line, int& code) {
        if (!Reader_.ReadLine(line)) return false;
        if constexpr (Reading::Pairs) {
            code = AtCode_ ? PairReading::CodeOf(line) : NotACode;
            AtCode_ = !AtCode_;
        } else {
            code = LineReading::CodeOf(line);
        }
        return true;
    }

  private:
    LineReader& Reader_;
    bool AtCode_;
};

// Writes one line as read, whole even when it is cut.
bool CopyLine(EntityContext& context, std::string_view line) {
    if (!context.Reader.LineIsCut()) return context.Writer.WriteLine(line);
    return context.Writer.WriteBytes(line.data(), line.size()) &&
           context.Reader.CopyRestOfLine(context.Writer);
}

// Writes the value rounded as one line. The usual form is rounded straight
// into the output buffer; anything else takes the general rule. A value in
// the reader's buffer may be read 40 bytes from its start (`readable`), so
// a short one is rounded as one block.
bool WriteRounded(EntityContext& context, std::string_view value, int places, bool readable) {
    if (context.Reader.IsLong(value)) {
        context.Stop = FixOutcome::ValueTooLong;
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
// codes, up to and including the code line 0 that ends the entity. In the
// line reading a value line is never taken as a code, but it does end the
// entity when it reads "  0".
template <class Reading>
bool RoundBodyOneByOne(EntityContext& context, const CodeSet& codes, int places) {
    for (;;) {
        int code = NotACode;
        if (!CopyThroughCode<Reading>(
                context, [&codes](int k) { return k == EndCode || codes.Has(k); }, code))
            return false;
        if (code == BadCode) return false;
        if (code == EndCode) return true;
        std::string_view value;
        if (!context.Reader.ReadLine(value)) return false;
        if (!WriteRounded(context, value, places, true)) return false;
        if constexpr (!Reading::Pairs) {
            if (LineReading::CodeOf(value) == EndCode) return true;
        }
    }
}

// What the line reading's body loop rounds values with: the usual form
// inline, one copy per number of places, anything else by WriteRounded.
template <int Places> struct InlineRounding {
    EntityContext& Context;

    std::size_t Inline(std::string_view value, char* out) {
#if defined(__SSE2__) || defined(_M_X64)
        if (value.size() > ShortTextLength) return 0;
        RoundingEffect effect;
        const std::size_t length = RoundShortText<Places>(value, out, effect);
        if (length != 0) Context.Changes.Note(effect, value, Places);
        return length;
#else
        (void)value, (void)out;
        return 0;
#endif
    }
    bool General(std::string_view value) {
        return WriteRounded(Context, value, Places, false);
    }
    void BadCode() {
        Context.StopAtBadCode();
    }
};

template <class Reading, int Places>
bool RoundFastBody(EntityContext& context, const CodeSet& codes) {
    InlineRounding<Places> rounding{context};
    return context.Reader.CopyBodyRounding<Reading::Pairs>(context.Writer, codes, rounding);
}

// Writes the entity's lines, rounding every value that follows one of the
// codes, up to and including the code line 0 that ends the entity.
template <class Reading> bool RoundBody(EntityContext& context, const CodeSet& codes, int places) {
    if (!context.Plain) {
        switch (places) {
        case 1:
            return RoundFastBody<Reading, 1>(context, codes);
        case 2:
            return RoundFastBody<Reading, 2>(context, codes);
        case 3:
            return RoundFastBody<Reading, 3>(context, codes);
        }
    }
    return RoundBodyOneByOne<Reading>(context, codes, places);
}

// A polyline whose head ran into its code 0 has no flag: it is open, and its
// held lines after the type get the body's rounding. The head's lines are
// split back at their CR LF; a CR that belongs to a line stays with it.
template <class Reading> bool WriteHeadRounded(EntityContext& context, std::size_t typeEnd) {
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
    bool atCode = true; // the pair reading's lines alternate from a code line
    while (!head.empty()) {
        std::string_view line = nextLine();
        if (!context.Writer.WriteLine(line)) return false;
        if constexpr (Reading::Pairs) {
            if (!atCode) {
                atCode = true;
                continue;
            }
            atCode = false;
        }
        if (PolylineCodes.Has(Reading::CodeOf(line)) && !head.empty()) {
            if (!WriteRounded(context, nextLine(), places, false)) return false;
            atCode = true;
        }
    }
    return true;
}

// Drops a closed polyline. The first entity of the section brought its own
// code line 0 along; that one stays, so whatever follows still has exactly
// one before it.
template <class Reading> bool RemoveEntity(EntityContext& context) {
    ++context.Report.ClosedRemoved;
    std::string_view first(context.PendingHead.data(), context.PendingHead.find("\r\n"));
    if (Reading::CodeOf(first) == EndCode && !context.Writer.WriteLine(first)) return false;
    if constexpr (!Reading::Pairs) {
        if (!context.Plain) return context.Reader.SkipThroughEntityEnd();
    }
    GroupCursor<Reading> cursor(context.Reader);
    std::string_view line;
    int code = NotACode;
    while (cursor.Next(line, code)) {
        if (code == BadCode) {
            context.StopAtBadCode();
            return false;
        }
        if (context.Reader.LineIsCut()) {
            context.Reader.SkipRestOfLine();
        } else if (code == EndCode) {
            return true;
        }
    }
    return false;
}

} // namespace

template <class Reading> bool CopyEntity(EntityContext& context) {
    if (!context.WriteHead()) return false;
    int code = NotACode;
    return CopyThroughCode<Reading, true>(
               context, [](int k) { return k == EndCode; }, code) &&
           code != BadCode;
}

template <class Reading> bool SpillHead(EntityContext& context, std::string_view line, int code) {
    if (!context.WriteHead() || !CopyLine(context, line)) return false;
    context.PendingHead.clear();
    if (code == EndCode) return true;
    if constexpr (Reading::Pairs) {
        // A code line: its value comes before the next code line.
        std::string_view value;
        if (code != NotACode && (!context.Reader.ReadLine(value) || !CopyLine(context, value)))
            return false;
    }
    return CopyEntity<Reading>(context);
}

namespace {

// A polyline whose head is held up to and including its flag line.
template <class Reading> bool AfterFlag(EntityContext& context, std::string_view flag) {
    if (Reading::IsClosedFlag(flag) && context.Options.DeleteClosed)
        return RemoveEntity<Reading>(context);
    if (!context.WriteHead()) return false;
    return RoundBody<Reading>(context, PolylineCodes, context.Options.PolylinePlaces);
}

// The flag line after the code 70 line, taken into the head.
template <class Reading> bool ReadFlag(EntityContext& context) {
    std::string_view line;
    if (!context.Reader.ReadLine(line)) {
        context.WriteHead();
        return false;
    }
    if (!context.AppendToHead(line))
        return SpillHead<Reading>(context, line, Reading::Pairs ? NotACode : Reading::CodeOf(line));
    return AfterFlag<Reading>(context, line);
}

// The head runs to the flag line after code 70, or to the code 0 that ends
// an entity without one. `atCode`: in the pair reading, whether the next
// line is a code line.
template <class Reading>
bool ReadHead(EntityContext& context, std::size_t typeEnd, bool atCode = true) {
    GroupCursor<Reading> cursor(context.Reader, atCode);
    std::string_view line;
    int code = NotACode;
    for (;;) {
        if (!cursor.Next(line, code)) {
            context.WriteHead();
            return false;
        }
        if (code == BadCode) {
            context.StopAtBadCode();
            return false;
        }
        if (!context.AppendToHead(line)) return SpillHead<Reading>(context, line, code);
        if (code == EndCode) {
            ++context.Report.PolylinesWithoutFlag;
            return WriteHeadRounded<Reading>(context, typeEnd);
        }
        if (code == FlagCode) return ReadFlag<Reading>(context);
    }
}

// One line of the head, just read, with its code; the head then goes on.
template <class Reading>
bool HeadLine(EntityContext& context, std::size_t typeEnd, std::string_view line, int code,
              bool nextAtCode) {
    if (!context.AppendToHead(line)) return SpillHead<Reading>(context, line, code);
    if (code == EndCode) {
        ++context.Report.PolylinesWithoutFlag;
        return WriteHeadRounded<Reading>(context, typeEnd);
    }
    if (code == FlagCode) return ReadFlag<Reading>(context);
    return ReadHead<Reading>(context, typeEnd, nextAtCode);
}

// The head taken straight from the reader's buffer: its lines are only
// looked at there, and written from there (or dropped) once the flag has
// decided; a line feed without its CR gains one as they are written. At a
// line longer than a buffer, or the buffer's end, the lines go on one by
// one, those seen so far held as usual.
template <class Reading> bool PolylineFromBuffer(EntityContext& context, std::size_t typeEnd) {
    LineReader& reader = context.Reader;
    const char* const spanStart = reader.LineStart();
    bool bare = false; // a line of the span ends in a bare line feed
    auto hold = [&](const char* end) {
        for (const char* p = spanStart; p < end;) {
            const char* nl =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const bool crLf = nl > p && nl[-1] == '\r';
            context.PendingHead.append(p, static_cast<std::size_t>(nl - p - (crLf ? 1 : 0)));
            context.PendingHead.append("\r\n", 2);
            p = nl + 1;
        }
    };
    auto plain = [&](std::string_view line, bool crLf) {
        bare = bare || !crLf;
        return line.size() <= LineReader::BufferSize;
    };
    bool atCode = true; // in the pair reading, the next line is a code line
    for (;;) {
        const char* lineStart = reader.LineStart();
        std::string_view line;
        bool crLf = true;
        if (!reader.TakeBufferedLine(line, crLf)) {
            hold(lineStart);
            return ReadHead<Reading>(context, typeEnd, atCode);
        }
        const int code = !Reading::Pairs || atCode ? Reading::CodeOf(line) : NotACode;
        const bool nextAtCode = !Reading::Pairs || !atCode;
        if (code == BadCode) {
            context.StopAtBadCode();
            return false;
        }
        if (!plain(line, crLf) || code == EndCode) {
            hold(lineStart);
            return HeadLine<Reading>(context, typeEnd, line, code, nextAtCode);
        }
        atCode = nextAtCode;
        if (code != FlagCode) continue;
        const char* flagStart = reader.LineStart();
        if (!reader.TakeBufferedLine(line, crLf)) {
            hold(flagStart);
            return ReadFlag<Reading>(context);
        }
        if (!plain(line, crLf)) {
            hold(flagStart);
            if (!context.AppendToHead(line))
                return SpillHead<Reading>(context, line,
                                          Reading::Pairs ? NotACode : Reading::CodeOf(line));
            return AfterFlag<Reading>(context, line);
        }
        if (Reading::IsClosedFlag(line) && context.Options.DeleteClosed)
            return RemoveEntity<Reading>(context);
        const std::size_t span = static_cast<std::size_t>(reader.LineStart() - spanStart);
        if (!context.WriteHead() || !(bare ? context.Writer.WriteExpanded(spanStart, span)
                                           : context.Writer.WriteBytes(spanStart, span)))
            return false;
        return RoundBody<Reading>(context, PolylineCodes, context.Options.PolylinePlaces);
    }
}

} // namespace

template <class Reading> bool FixPolylineEntity(EntityContext& context) {
    const std::size_t typeEnd = context.PendingHead.size();
    if (!context.Plain) return PolylineFromBuffer<Reading>(context, typeEnd);
    return ReadHead<Reading>(context, typeEnd);
}

template <class Reading> bool FixLineEntity(EntityContext& context) {
    if (!context.WriteHead()) return false;
    return RoundBody<Reading>(context, LineCodes, context.Options.LinePlaces);
}

template bool CopyEntity<LineReading>(EntityContext&);
template bool CopyEntity<PairReading>(EntityContext&);
template bool SpillHead<LineReading>(EntityContext&, std::string_view, int);
template bool SpillHead<PairReading>(EntityContext&, std::string_view, int);
template bool FixPolylineEntity<LineReading>(EntityContext&);
template bool FixPolylineEntity<PairReading>(EntityContext&);
template bool FixLineEntity<LineReading>(EntityContext&);
template bool FixLineEntity<PairReading>(EntityContext&);

} // namespace tarvilo
