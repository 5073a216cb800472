#include "engine/EntityRules.h"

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

// The same for the places known at compile time, with the usual form
// rounded inline; anything else takes WriteRounded.
template <int Places> bool WriteRoundedInline(EntityContext& context, std::string_view value) {
#if defined(__SSE2__) || defined(_M_X64)
    if (value.size() <= ShortTextLength && !context.Reader.IsLong(value)) {
        if (char* room = context.Writer.Reserve(ShortTextLength + 2)) {
            RoundingEffect effect;
            if (std::size_t length = RoundShortText<Places>(value, room, effect)) {
                room[length] = '\r';
                room[length + 1] = '\n';
                context.Writer.Commit(length + 2);
                context.Changes.Note(effect, value, Places);
                return true;
            }
        }
    }
#endif
    return WriteRounded(context, value, Places, false);
}

// The body loop of the line reading, with the lines taken straight from the
// reader's buffer and the unchanged ones between values written as runs.
// Output and outcome are those of RoundBodyOneByOne, line for line.
template <int Places> bool RoundLinesBody(EntityContext& context, const CodeSet& codes) {
    LineReader& reader = context.Reader;
    LineWriter& writer = context.Writer;
    static constexpr char CrLf[] = {'\r', '\n'};
    const char* run = reader.LineStart(); // read, in output form, not yet written
    auto writeRun = [&](const char* end) {
        return writer.WriteFromReader(run, static_cast<std::size_t>(end - run));
    };
    for (;;) {
        std::string_view line;
        bool crLf = true;
        if (!reader.TakeBufferedLine(line, crLf)) {
            // The line runs past the buffer: taken the ordinary way.
            if (!writeRun(reader.LineStart()) || !reader.ReadLine(line) || !CopyLine(context, line))
                return false;
            run = reader.LineStart();
        } else if (!crLf) {
            if (!writeRun(line.data() + line.size()) || !writer.WriteBytes(CrLf, 2)) return false;
            run = reader.LineStart();
        }
        const int code = LineReading::CodeOf(line);
        if (code == EndCode) return writeRun(reader.LineStart());
        if (!codes.Has(code)) continue;
        if (!writeRun(reader.LineStart())) return false;
        std::string_view value;
        if (!reader.TakeBufferedLine(value, crLf) && !reader.ReadLine(value)) return false;
        if (!WriteRoundedInline<Places>(context, value)) return false;
        run = reader.LineStart();
        if (LineReading::CodeOf(value) == EndCode) return true;
    }
}

// Writes the entity's lines, rounding every value that follows one of the
// codes, up to and including the code line 0 that ends the entity.
template <class Reading> bool RoundBody(EntityContext& context, const CodeSet& codes, int places) {
    if constexpr (!Reading::Pairs) {
        if (!context.Plain) switch (places) {
            case 1:
                return RoundLinesBody<1>(context, codes);
            case 2:
                return RoundLinesBody<2>(context, codes);
            case 3:
                return RoundLinesBody<3>(context, codes);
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

template <class Reading> bool FixPolylineEntity(EntityContext& context) {
    const std::size_t typeEnd = context.PendingHead.size();
    GroupCursor<Reading> cursor(context.Reader);
    std::string_view line;
    int code = NotACode;
    // The head runs to the flag line after code 70, or to the code 0 that
    // ends an entity without one.
    do {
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
    } while (code != FlagCode);
    if (!context.Reader.ReadLine(line)) {
        context.WriteHead();
        return false;
    }
    if (!context.AppendToHead(line))
        return SpillHead<Reading>(context, line, Reading::Pairs ? NotACode : Reading::CodeOf(line));

    if (Reading::IsClosedFlag(line) && context.Options.DeleteClosed)
        return RemoveEntity<Reading>(context);
    if (!context.WriteHead()) return false;
    return RoundBody<Reading>(context, PolylineCodes, context.Options.PolylinePlaces);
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
