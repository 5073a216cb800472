#include "engine/EntityRules.h"

#include "engine/BodyLoop.h"
#include "engine/DecimalRounding.h"
#include "engine/RoundShort.h"

#include <type_traits>

namespace tarvilo {

namespace {

constexpr int FlagCode = 70; // a polyline's flags

// Vertex X, vertex Y, constant width.
constexpr CodeSet PolylineCodes{10, 20, 43};
// Start X, Y, Z; end X, Y, Z.
constexpr CodeSet LineCodes{10, 20, 30, 11, 21, 31};

// Takes the first line off a held head; each ends in CR LF there.
std::string_view TakeHeadLine(std::string_view& head) {
    std::size_t end = head.find("\r\n");
    std::string_view line = head.substr(0, end);
    head.remove_prefix(end + 2);
    return line;
}

// What a pass that nobody watches tells about the groups it passes:
// nothing. Every call is empty and inlined away, so its loops are the code
// they always were. It is also all the block-wise loops ever hand on to the
// helpers they share with the plain ones.
struct Unwatched {
    static constexpr bool On = false;
    Unwatched() = default;
    explicit Unwatched(const EntityContext&) {}
    void Line(std::string_view, int) {}
    void Rounded(std::string_view, std::string_view) {}
    void Head(const EntityContext&) {}
};

// Pairs the lines a handler passes into groups for the observer: a line with
// a code makes the next line without one its value. In the line reading a
// value that looks like a code is taken for one, as the rules take it.
template <class Reading> class Watched {
  public:
    static constexpr bool On = true;
    // Made as the handler starts, with the entity's type line last in the
    // head: the lines held after it are the ones Head tells.
    explicit Watched(const EntityContext& context)
        : Observer_(*context.Observer), HeadStart_(context.PendingHead.size()) {}

    // A line passed on as read; `code` is NotACode for a value line.
    void Line(std::string_view line, int code) {
        if constexpr (!Reading::Pairs) {
            if (code == NotACode && Pending_ == NotACode) code = WideCode(line);
        }
        if (code != NotACode) {
            Pending_ = code;
            return;
        }
        Rounded(line, line);
    }
    // A value line written as `written`.
    void Rounded(std::string_view read, std::string_view written) {
        if (Pending_ == NotACode) return;
        Observer_.Group(Pending_, read, written);
        Pending_ = NotACode;
    }
    // The held lines after the type are written, dropped or spilled without
    // passing a copy loop: told once, when the flag or the lack of room for
    // one more line has decided what becomes of them.
    void Head(const EntityContext& context) {
        std::string_view head = std::string_view(context.PendingHead).substr(HeadStart_);
        bool atCode = true; // the pair reading's lines alternate from a code line
        while (!head.empty()) {
            std::string_view line = TakeHeadLine(head);
            Line(line, Reading::Pairs && !atCode ? NotACode : Reading::CodeOf(line));
            atCode = !atCode;
        }
    }

  private:
    // The line reading knows codes of up to two digits, all its rules need;
    // where a code is due, "210" or "1071" is one too, for the observer.
    static int WideCode(std::string_view line) {
        if (line.size() < 3 || line.size() > 4 || line[0] == '0') return NotACode;
        int code = 0;
        for (char c : line) {
            if (c < '0' || c > '9') return NotACode;
            code = code * 10 + (c - '0');
        }
        return code;
    }

    PassObserver& Observer_;
    std::size_t HeadStart_;
    int Pending_ = NotACode;
};

template <class Reading, bool Observed>
using WatchOf = std::conditional_t<Observed, Watched<Reading>, Unwatched>;

// Copies lines, from a code line on, through the first code line whose code
// `wanted` takes, and gives that code. `EndOnly` says that `wanted` takes
// the code 0 and no other. In the pair reading every other line
// is a value and is not looked at; a code line that is no integer stops the
// copy with BadCode.
template <class Reading, bool EndOnly = false, class Wanted, class Watch>
bool CopyThroughCode(EntityContext& context, Wanted wanted, int& code, Watch& watch) {
    std::string_view line;
    if constexpr (Reading::Pairs) {
        bool atCode = true;
        return context.Reader.CopyLinesThrough(
            context.Writer,
            [&](std::string_view l) {
                const bool isCode = atCode;
                atCode = !atCode;
                if (!isCode) {
                    watch.Line(l, NotACode);
                    return false;
                }
                code = PairReading::CodeOf(l);
                if (code == BadCode) {
                    context.StopAtBadCode();
                    return true;
                }
                watch.Line(l, code);
                return wanted(code);
            },
            line);
    } else {
        // Looking only for the end of the entity, whole blocks of it can be
        // copied at once; they are never looked at line by line, so not in
        // a watched pass.
        if constexpr (EndOnly && !Watch::On) {
            if (!context.Plain) {
                code = EndCode;
                return context.Reader.CopyThroughEntityEnd(context.Writer);
            }
        }
        return context.Reader.CopyLinesThrough(
            context.Writer,
            [&](std::string_view l) {
                code = LineReading::CodeOf(l);
                watch.Line(l, code);
                return wanted(code);
            },
            line);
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
template <class Watch>
bool WriteRounded(EntityContext& context, std::string_view value, int places, bool readable,
                  Watch& watch) {
    if (context.Reader.IsLong(value)) {
        context.Stop = FixOutcome::ValueTooLong;
        return false;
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
            context.Changes.Note(effect, value, places);
            watch.Rounded(value, std::string_view(room, length));
            return true;
        }
    }
    if (room != nullptr)
        RoundDeclinedDecimalText(value, places, context.Rounded);
    else
        RoundDecimalText(value, places, context.Rounded);
    context.Changes.NoteExactly(value, places);
    watch.Rounded(value, context.Rounded);
    return context.Writer.WriteLine(context.Rounded);
}

// Writes the entity's lines, rounding every value that follows one of the
// codes, up to and including the code line 0 that ends the entity. In the
// line reading a value line is never taken as a code, but it does end the
// entity when it reads "  0".
template <class Reading, class Watch>
bool RoundBodyOneByOne(EntityContext& context, const CodeSet& codes, int places, Watch& watch) {
    for (;;) {
        int code = NotACode;
        if (!CopyThroughCode<Reading>(
                context, [&codes](int k) { return k == EndCode || codes.Has(k); }, code, watch))
            return false;
        if (code == BadCode) return false;
        if (code == EndCode) return true;
        std::string_view value;
        if (!context.Reader.ReadLine(value)) return false;
        if (!WriteRounded(context, value, places, true, watch)) return false;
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
        Unwatched unwatched;
        return WriteRounded(Context, value, Places, false, unwatched);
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
template <class Reading, class Watch>
bool RoundBody(EntityContext& context, const CodeSet& codes, int places, Watch& watch) {
    if constexpr (!Watch::On) {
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
    }
    return RoundBodyOneByOne<Reading>(context, codes, places, watch);
}

// A polyline whose head ran into its code 0 has no flag: it is open, and its
// held lines after the type get the body's rounding. The head's lines are
// split back at their CR LF; a CR that belongs to a line stays with it.
template <class Reading, class Watch>
bool WriteHeadRounded(EntityContext& context, std::size_t typeEnd, Watch& watch) {
    std::string_view head = context.PendingHead;
    if (!context.Writer.WriteBytes(head.data(), typeEnd)) return false;
    head.remove_prefix(typeEnd);
    const int places = context.Options.PolylinePlaces;
    bool atCode = true; // the pair reading's lines alternate from a code line
    while (!head.empty()) {
        std::string_view line = TakeHeadLine(head);
        if (!context.Writer.WriteLine(line)) return false;
        if constexpr (Reading::Pairs) {
            if (!atCode) {
                watch.Line(line, NotACode);
                atCode = true;
                continue;
            }
            atCode = false;
        }
        const int code = Reading::CodeOf(line);
        watch.Line(line, code);
        if (PolylineCodes.Has(code) && !head.empty()) {
            if (!WriteRounded(context, TakeHeadLine(head), places, false, watch)) return false;
            atCode = true;
        }
    }
    return true;
}

// Drops a closed polyline. The first entity of the section brought its own
// code line 0 along; that one stays, so whatever follows still has exactly
// one before it.
template <class Reading, class Watch> bool RemoveEntity(EntityContext& context, Watch& watch) {
    ++context.Report.ClosedRemoved;
    std::string_view first(context.PendingHead.data(), context.PendingHead.find("\r\n"));
    if (Reading::CodeOf(first) == EndCode && !context.Writer.WriteLine(first)) return false;
    if constexpr (!Reading::Pairs && !Watch::On) {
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
        watch.Line(line, code);
        if (context.Reader.LineIsCut()) {
            context.Reader.SkipRestOfLine();
        } else if (code == EndCode) {
            return true;
        }
    }
    return false;
}

template <class Reading, class Watch> bool CopyWatchedEntity(EntityContext& context, Watch& watch) {
    if (!context.WriteHead()) return false;
    int code = NotACode;
    return CopyThroughCode<Reading, true>(
               context, [](int k) { return k == EndCode; }, code, watch) &&
           code != BadCode;
}

template <class Reading, class Watch>
bool SpillWatchedHead(EntityContext& context, std::string_view line, int code, Watch& watch) {
    // Told first: copying a cut line reads past it.
    watch.Line(line, code);
    if (!context.WriteHead() || !CopyLine(context, line)) return false;
    context.PendingHead.clear();
    if (code == EndCode) return true;
    if constexpr (Reading::Pairs) {
        // A code line: its value comes before the next code line.
        std::string_view value;
        if (code != NotACode) {
            if (!context.Reader.ReadLine(value)) return false;
            watch.Line(value, NotACode);
            if (!CopyLine(context, value)) return false;
        }
    }
    return CopyWatchedEntity<Reading>(context, watch);
}

// A polyline's line that its head cannot hold: the lines held so far are
// told before they are written as they stand.
template <class Reading, class Watch>
bool SpillHeld(EntityContext& context, std::string_view line, int code, Watch& watch) {
    watch.Head(context);
    return SpillWatchedHead<Reading>(context, line, code, watch);
}

} // namespace

template <class Reading, bool Observed> bool CopyEntity(EntityContext& context) {
    WatchOf<Reading, Observed> watch(context);
    return CopyWatchedEntity<Reading>(context, watch);
}

template <class Reading> bool SpillHead(EntityContext& context, std::string_view line, int code) {
    Unwatched unwatched;
    return SpillWatchedHead<Reading>(context, line, code, unwatched);
}

namespace {

// A polyline whose head is held up to and including its flag line.
template <class Reading, class Watch>
bool AfterFlag(EntityContext& context, std::string_view flag, Watch& watch) {
    watch.Head(context);
    if (Reading::IsClosedFlag(flag) && context.Options.DeleteClosed)
        return RemoveEntity<Reading>(context, watch);
    if (!context.WriteHead()) return false;
    return RoundBody<Reading>(context, PolylineCodes, context.Options.PolylinePlaces, watch);
}

// The flag line after the code 70 line, taken into the head.
template <class Reading, class Watch> bool ReadFlag(EntityContext& context, Watch& watch) {
    std::string_view line;
    if (!context.Reader.ReadLine(line)) {
        watch.Head(context);
        context.WriteHead();
        return false;
    }
    if (!context.AppendToHead(line))
        return SpillHeld<Reading>(context, line, CodeOfValueLine<Reading>(line), watch);
    return AfterFlag<Reading>(context, line, watch);
}

// The head runs to the flag line after code 70, or to the code 0 that ends
// an entity without one. `atCode`: in the pair reading, whether the next
// line is a code line.
template <class Reading, class Watch>
bool ReadHead(EntityContext& context, std::size_t typeEnd, Watch& watch, bool atCode = true) {
    GroupCursor<Reading> cursor(context.Reader, atCode);
    std::string_view line;
    int code = NotACode;
    for (;;) {
        if (!cursor.Next(line, code)) {
            watch.Head(context);
            context.WriteHead();
            return false;
        }
        if (code == BadCode) {
            context.StopAtBadCode();
            return false;
        }
        if (!context.AppendToHead(line)) return SpillHeld<Reading>(context, line, code, watch);
        if (code == EndCode) {
            ++context.Report.PolylinesWithoutFlag;
            return WriteHeadRounded<Reading>(context, typeEnd, watch);
        }
        if (code == FlagCode) return ReadFlag<Reading>(context, watch);
    }
}

// One line of the head, just read, with its code; the head then goes on.
template <class Reading>
bool HeadLine(EntityContext& context, std::size_t typeEnd, std::string_view line, int code,
              bool nextAtCode) {
    Unwatched unwatched;
    if (!context.AppendToHead(line)) return SpillHead<Reading>(context, line, code);
    if (code == EndCode) {
        ++context.Report.PolylinesWithoutFlag;
        return WriteHeadRounded<Reading>(context, typeEnd, unwatched);
    }
    if (code == FlagCode) return ReadFlag<Reading>(context, unwatched);
    return ReadHead<Reading>(context, typeEnd, unwatched, nextAtCode);
}

// The head taken straight from the reader's buffer: its lines are only
// looked at there, and written from there (or dropped) once the flag has
// decided; a line feed without its CR gains one as they are written. At a
// line longer than a buffer, or the buffer's end, the lines go on one by
// one, those seen so far held as usual.
template <class Reading> bool PolylineFromBuffer(EntityContext& context, std::size_t typeEnd) {
    Unwatched unwatched;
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
            return ReadHead<Reading>(context, typeEnd, unwatched, atCode);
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
            return ReadFlag<Reading>(context, unwatched);
        }
        if (!plain(line, crLf)) {
            hold(flagStart);
            if (!context.AppendToHead(line))
                return SpillHead<Reading>(context, line, CodeOfValueLine<Reading>(line));
            return AfterFlag<Reading>(context, line, unwatched);
        }
        if (Reading::IsClosedFlag(line) && context.Options.DeleteClosed)
            return RemoveEntity<Reading>(context, unwatched);
        const std::size_t span = static_cast<std::size_t>(reader.LineStart() - spanStart);
        if (!context.WriteHead() || !(bare ? context.Writer.WriteExpanded(spanStart, span)
                                           : context.Writer.WriteBytes(spanStart, span)))
            return false;
        return RoundBody<Reading>(context, PolylineCodes, context.Options.PolylinePlaces,
                                  unwatched);
    }
}

} // namespace

template <class Reading, bool Observed> bool FixPolylineEntity(EntityContext& context) {
    const std::size_t typeEnd = context.PendingHead.size();
    if constexpr (!Observed) {
        if (!context.Plain) return PolylineFromBuffer<Reading>(context, typeEnd);
    }
    WatchOf<Reading, Observed> watch(context);
    return ReadHead<Reading>(context, typeEnd, watch);
}

template <class Reading, bool Observed> bool FixLineEntity(EntityContext& context) {
    WatchOf<Reading, Observed> watch(context);
    if (!context.WriteHead()) return false;
    return RoundBody<Reading>(context, LineCodes, context.Options.LinePlaces, watch);
}

// The Observed handlers are instantiated by ObservedRules.cpp, which compiles
// this file a second time. In this unit their copies of the helpers would
// count against the compiler's budget for inlining, and it then stopped
// inlining the code readers into the loops of the pass nobody watches.
#ifndef TARVILO_OBSERVED_RULES
template bool SpillHead<LineReading>(EntityContext&, std::string_view, int);
template bool SpillHead<PairReading>(EntityContext&, std::string_view, int);
template bool CopyEntity<LineReading, false>(EntityContext&);
template bool CopyEntity<PairReading, false>(EntityContext&);
template bool FixPolylineEntity<LineReading, false>(EntityContext&);
template bool FixPolylineEntity<PairReading, false>(EntityContext&);
template bool FixLineEntity<LineReading, false>(EntityContext&);
template bool FixLineEntity<PairReading, false>(EntityContext&);
#else
template bool CopyEntity<LineReading, true>(EntityContext&);
template bool CopyEntity<PairReading, true>(EntityContext&);
template bool FixPolylineEntity<LineReading, true>(EntityContext&);
template bool FixPolylineEntity<PairReading, true>(EntityContext&);
template bool FixLineEntity<LineReading, true>(EntityContext&);
template bool FixLineEntity<PairReading, true>(EntityContext&);
#endif

} // namespace tarvilo
