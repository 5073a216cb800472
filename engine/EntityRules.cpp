#include "engine/EntityRules.h"

#include "engine/DecimalRounding.h"

#include <type_traits>

namespace tarvilo {

namespace {

constexpr int EndCode = 0;   // ends an entity and starts the next
constexpr int FlagCode = 70; // a polyline's flags

// Vertex X, vertex Y, constant width.
constexpr CodeSet PolylineCodes{10, 20, 43};
// Start X, Y, Z; end X, Y, Z.
constexpr CodeSet LineCodes{10, 20, 30, 11, 21, 31};

// What the plain pass tells about the groups it passes: nothing. Every call
// is empty and inlined away, so its loops are the code they always were.
struct Unwatched {
    static constexpr bool On = false;
    explicit Unwatched(EntityContext&) {}
    void Line(std::string_view, int) {}
    void Rounded(std::string_view, std::string_view) {}
};

// Pairs the lines a handler passes into groups for the observer: a line with
// a code makes the next line without one its value. In the line reading a
// value that looks like a code is taken for one, as the rules take it.
template <class Reading> class Watched {
  public:
    static constexpr bool On = true;
    explicit Watched(EntityContext& context) : Observer_(*context.Observer) {}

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
    int Pending_ = NotACode;
};

template <class Reading, bool Observed>
using WatchOf = std::conditional_t<Observed, Watched<Reading>, Unwatched>;

// Copies lines, from a code line on, through the first code line whose code
// `wanted` takes, and gives that code. In the pair reading every other line
// is a value and is not looked at; a code line that is no integer stops the
// copy with BadCode.
template <class Reading, class Wanted, class Watch>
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

// Takes the first line off a held head; each ends in CR LF there.
std::string_view TakeHeadLine(std::string_view& head) {
    std::size_t end = head.find("\r\n");
    std::string_view line = head.substr(0, end);
    head.remove_prefix(end + 2);
    return line;
}

// Tells the watch the held lines after the entity's type, which are
// written, dropped or spilled without passing a copy loop.
template <class Reading, class Watch>
void WatchHead(const EntityContext& context, std::size_t typeEnd, Watch& watch) {
    if constexpr (Watch::On) {
        std::string_view head = std::string_view(context.PendingHead).substr(typeEnd);
        bool atCode = true; // the pair reading's lines alternate from a code line
        while (!head.empty()) {
            std::string_view line = TakeHeadLine(head);
            watch.Line(line, Reading::Pairs && !atCode ? NotACode : Reading::CodeOf(line));
            atCode = !atCode;
        }
    }
}

// Reads lines one at a time and tells their codes; in the pair reading a
// value line has none.
template <class Reading> class GroupCursor {
  public:
    explicit GroupCursor(LineReader& reader) : Reader_(reader) {}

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
    bool AtCode_ = true;
};

// Writes one line as read, whole even when it is cut.
bool CopyLine(EntityContext& context, std::string_view line) {
    if (!context.Reader.LineIsCut()) return context.Writer.WriteLine(line);
    return context.Writer.WriteBytes(line.data(), line.size()) &&
           context.Reader.CopyRestOfLine(context.Writer);
}

// Writes the value rounded as one line. The usual form is rounded straight
// into the output buffer; anything else takes the general rule. A value in
// the reader's buffer may be read 32 bytes from its start (`readable`), so
// a short one is rounded as one block.
template <class Watch>
bool WriteRounded(EntityContext& context, std::string_view value, int places, bool readable,
                  Watch& watch) {
    if (context.Reader.LineIsCut()) {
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
            watch.Rounded(value, std::string_view(room, length));
            return true;
        }
    }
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
bool RoundBody(EntityContext& context, const CodeSet& codes, int places, Watch& watch) {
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
    return CopyThroughCode<Reading>(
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

} // namespace

template <class Reading, bool Observed> bool CopyEntity(EntityContext& context) {
    WatchOf<Reading, Observed> watch(context);
    return CopyWatchedEntity<Reading>(context, watch);
}

template <class Reading> bool SpillHead(EntityContext& context, std::string_view line, int code) {
    Unwatched watch(context);
    return SpillWatchedHead<Reading>(context, line, code, watch);
}

template <class Reading, bool Observed> bool FixPolylineEntity(EntityContext& context) {
    WatchOf<Reading, Observed> watch(context);
    const std::size_t typeEnd = context.PendingHead.size();
    GroupCursor<Reading> cursor(context.Reader);
    std::string_view line;
    int code = NotACode;
    auto spill = [&](std::string_view held, int heldCode) {
        WatchHead<Reading>(context, typeEnd, watch);
        return SpillWatchedHead<Reading>(context, held, heldCode, watch);
    };
    auto writeHeadAtEnd = [&] {
        WatchHead<Reading>(context, typeEnd, watch);
        context.WriteHead();
        return false;
    };
    // The head runs to the flag line after code 70, or to the code 0 that
    // ends an entity without one.
    do {
        if (!cursor.Next(line, code)) return writeHeadAtEnd();
        if (code == BadCode) {
            context.StopAtBadCode();
            return false;
        }
        if (!context.AppendToHead(line)) return spill(line, code);
        if (code == EndCode) {
            ++context.Report.PolylinesWithoutFlag;
            return WriteHeadRounded<Reading>(context, typeEnd, watch);
        }
    } while (code != FlagCode);
    if (!context.Reader.ReadLine(line)) return writeHeadAtEnd();
    if (!context.AppendToHead(line))
        return spill(line, Reading::Pairs ? NotACode : Reading::CodeOf(line));

    WatchHead<Reading>(context, typeEnd, watch);
    if (Reading::IsClosedFlag(line) && context.Options.DeleteClosed)
        return RemoveEntity<Reading>(context, watch);
    if (!context.WriteHead()) return false;
    return RoundBody<Reading>(context, PolylineCodes, context.Options.PolylinePlaces, watch);
}

template <class Reading, bool Observed> bool FixLineEntity(EntityContext& context) {
    WatchOf<Reading, Observed> watch(context);
    if (!context.WriteHead()) return false;
    return RoundBody<Reading>(context, LineCodes, context.Options.LinePlaces, watch);
}

template bool SpillHead<LineReading>(EntityContext&, std::string_view, int);
template bool SpillHead<PairReading>(EntityContext&, std::string_view, int);
template bool CopyEntity<LineReading, false>(EntityContext&);
template bool CopyEntity<PairReading, false>(EntityContext&);
template bool CopyEntity<LineReading, true>(EntityContext&);
template bool CopyEntity<PairReading, true>(EntityContext&);
template bool FixPolylineEntity<LineReading, false>(EntityContext&);
template bool FixPolylineEntity<PairReading, false>(EntityContext&);
template bool FixPolylineEntity<LineReading, true>(EntityContext&);
template bool FixPolylineEntity<PairReading, true>(EntityContext&);
template bool FixLineEntity<LineReading, false>(EntityContext&);
template bool FixLineEntity<PairReading, false>(EntityContext&);
template bool FixLineEntity<LineReading, true>(EntityContext&);
template bool FixLineEntity<PairReading, true>(EntityContext&);

} // namespace tarvilo
