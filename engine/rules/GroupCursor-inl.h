// The operations of GroupCursor that take more than a few lines.
#pragma once

#include "engine/rules/GroupCursor.h"

#include <cstring>
#include <optional>

namespace tarvilo {

// Copies lines through the first code line whose code `wanted` takes, and
// gives that code; a code line that is no integer stops the copy (BadCode).
template <class Walk>
template <class Wanted>
bool GroupCursor<Walk>::CopyThroughCode(Wanted wanted, int& code) {
    std::string_view stop;
    // The clock in a local while the loop runs: no byte written can be
    // taken to change it.
    CodeClock<Reading> clock = Clock_;
    const bool copied = C_.Reader.CopyLinesThrough(
        C_.Writer,
        [&](std::string_view line) {
            code = clock.CodeOf(line);
            if (code == BadCode) {
                C_.StopAtBadCode();
                return true;
            }
            Watch_.Line(line, code);
            return wanted(code);
        },
        stop);
    Clock_ = clock;
    return copied;
}

template <class Walk> bool GroupCursor<Walk>::CopyRoundingToEnd(CodeSet codes, int places) {
    if (Fast()) {
        switch (places) {
        case 1:
            return FastBody<Reading, 1>::CopyThroughEnd(C_, Clock_, codes);
        case 2:
            return FastBody<Reading, 2>::CopyThroughEnd(C_, Clock_, codes);
        case 3:
            return FastBody<Reading, 3>::CopyThroughEnd(C_, Clock_, codes);
        }
    }
    for (;;) {
        int code = NotACode;
        if (!CopyThroughCode([codes](int k) { return k == EndCode || codes.Has(k); }, code))
            return false;
        if (code == BadCode) return false;
        if (code == EndCode) return true;
        std::string_view value;
        if (!C_.Reader.ReadLine(value)) return false;
        if (!WriteRounded(C_, value, places, true, Watch_)) return false;
        if (Clock_.CodeOfValue(value) == EndCode) return true;
    }
}

template <class Walk>
bool GroupCursor<Walk>::WriteHeadDroppingPoints(CodeSet codes, int places, bool r12, bool closed) {
    Materialize();
    HeldVertices found =
        FindHeldVertices<Reading>(C_.Head.Lines, TypeEnd_, RoundFrom_, places, r12);
    // An end to be written as read keeps its joint closed: it is never the
    // one left out.
    if constexpr (Walk::Watched)
        for (std::size_t i = 0; i < found.Vertices.size(); ++i)
            found.Vertices[i].Kept = Watch_.KeepsVertex(i);
    const HeldEdits edits = ChooseDrops(found, r12, closed);
    C_.Sink.Report.ZeroLengthDropped += edits.Dropped;
    return WriteHeadRounding(codes, places, nullptr, &edits);
}

template <class Walk>
bool GroupCursor<Walk>::WriteHeadRounding(CodeSet codes, int places, HeldEnd* end,
                                          const HeldEdits* edits) {
    Materialize();
    const std::string_view all = C_.Head.Lines;
    if (!C_.Writer.WriteBytes(all.data(), TypeEnd_)) return false;
    std::string_view held = all.substr(TypeEnd_);
    CodeClock<Reading> clock;
    Unwatched quiet;
    int valueOf = NotACode; // the code whose value the next line is, to be rounded
    bool typeNext = false;  // the next line is an entity's type
    bool rounding = true;   // a SEQEND held after vertices has no point of its own
    std::size_t skip = 0;   // the next of edits->Skip
    while (!held.empty()) {
        const std::size_t at = all.size() - held.size();
        if (edits != nullptr && skip < edits->Skip.size() && at >= edits->Skip[skip].first) {
            const std::size_t to = edits->Skip[skip++].second;
            // Told as it is left out, so that a joint it opens is counted.
            if (at >= Watch_.Told()) {
                Watch_.Tell(all.substr(at, to - at));
                Watch_.PointDropped();
            }
            held.remove_prefix(to - at);
            continue;
        }
        std::string_view line = TakeHeldLine(held);
        // Lines a listener was told as they were held are not told again.
        const bool tell = at >= Watch_.Told();
        // The vertex count: no code a rule rounds.
        if (edits != nullptr && at == edits->ReplaceAt) line = edits->Replacement;
        if (valueOf != NotACode) {
            valueOf = NotACode;
            clock.CodeOfValue(line);
            if (!(tell ? WriteRounded(C_, line, places, false, Watch_)
                       : WriteRounded(C_, line, places, false, quiet)))
                return false;
            continue;
        }
        if (!C_.Writer.WriteLine(line)) return false;
        const int code = typeNext ? clock.CodeOfValue(line) : clock.CodeOf(line);
        if (typeNext) rounding = line != dxf::SequenceEnd;
        typeNext = !typeNext && code == EndCode;
        if (tell) Watch_.Line(line, code);
        if (rounding && codes.Has(code) && at >= RoundFrom_) valueOf = code;
    }
    if (end != nullptr) *end = {valueOf != NotACode, !rounding};
    return true;
}

template <class Walk> bool GroupCursor<Walk>::DropEntity(PolylineShape* shape) {
    C_.Walking.Removed = true;
    std::string_view held = C_.Head.Lines;
    const std::string_view first = TakeHeldLine(held);
    if (Reading::CodeOf(first) == EndCode && !C_.Writer.WriteLine(first)) return false;
    if (shape == nullptr) {
        Span_ = nullptr; // dropped where it stands
        if (AtEnd_) {
            Watch_.Head(C_);
            return true;
        }
        if constexpr (!Reading::Pairs) {
            if (Fast()) return C_.Reader.SkipThroughMarkedLine(LineReading::EndLine);
        }
    }
    ShapeFeed feed{shape};
    if (shape != nullptr) {
        // The held lines go to the shape: those moved out of the buffer here,
        // those still in it by walking them again, with the rest.
        CodeClock<Reading> clock;
        for (held = std::string_view(C_.Head.Lines).substr(TypeEnd_); !held.empty();) {
            const std::string_view line = TakeHeldLine(held);
            feed.Line(line, clock.CodeOf(line));
        }
        if (Span_ != nullptr) {
            C_.Reader.Return(SpanAt_);
            Clock_ = SpanClock_;
            Span_ = nullptr;
        } else if (AtEnd_) {
            Watch_.Head(C_);
            return true;
        }
        if (Fast()) {
            bool ended = false;
            if (!DropBuffered(feed, ended)) return false;
            if (ended) return true;
            if constexpr (!Reading::Pairs) {
                if (shape->NoCircle()) return C_.Reader.SkipThroughMarkedLine(LineReading::EndLine);
            }
        }
    }
    std::string_view line;
    while (C_.Reader.ReadLine(line)) {
        const int code = Clock_.CodeOf(line);
        if (code == BadCode) {
            C_.StopAtBadCode();
            return false;
        }
        Watch_.Line(line, code);
        feed.Line(line, code);
        if (C_.Reader.LineIsCut()) {
            C_.Reader.SkipRestOfLine();
        } else if (code == EndCode) {
            return true;
        }
    }
    return false;
}

// The lines of the entity still in the reader's buffer, dropped, their
// groups going to the shape, until the code line 0 that ends it (`ended`),
// until the shape is known to be no circle, or to the buffer's end.
template <class Walk> bool GroupCursor<Walk>::DropBuffered(ShapeFeed& feed, bool& ended) {
    // The position, the clock and the feed in locals while the loop runs.
    LinePosition at = C_.Reader.Borrow();
    CodeClock<Reading> clock = Clock_;
    ShapeFeed local = feed;
    const PolylineShape& shape = *feed.Shape;
    bool kept = true;
    const char* nl;
    while (!shape.NoCircle() && at.NextFeed(nl)) {
        const std::string_view line = at.TakeLine(nl);
        const int code = clock.CodeOf(line);
        if (code == BadCode) {
            kept = false;
            break;
        }
        local.Line(line, code, true);
        if (code == EndCode) {
            ended = true;
            break;
        }
    }
    C_.Reader.Return(at);
    Clock_ = clock;
    feed = local;
    if (!kept) C_.StopAtBadCode();
    return kept;
}

template <class Walk>
Held GroupCursor<Walk>::HoldNextType(bool (*belongs)(std::string_view), std::string& typeRead) {
    Materialize();
    std::string_view type;
    if (!C_.Reader.ReadLine(type)) return Ended();
    typeRead.assign(type);
    const int code = Clock_.CodeOfValue(type);
    if (!C_.Reader.IsLong(type) && !belongs(type)) {
        C_.Walking.NextType = std::string(type);
        AtEnd_ = true;
        return Held::AtEnd;
    }
    if (!C_.AppendToHead(type, Limit_)) return SpillHeld(type, code);
    AtEnd_ = false;
    return Held::Value;
}

template <class Walk> void GroupCursor<Walk>::ShapeOfHeld(PolylineShape& shape, bool vertexesOnly) {
    Materialize();
    shape.Reset();
    ShapeFeed feed{&shape, vertexesOnly};
    CodeClock<Reading> clock;
    for (std::string_view held = std::string_view(C_.Head.Lines).substr(TypeEnd_); !held.empty();) {
        const std::string_view line = TakeHeldLine(held);
        feed.Line(line, clock.CodeOf(line));
    }
}

// The spill of a hold that rounds: the head is written rounded, then the
// line it could not hold (rounded too when it is the value of a rounded
// code), then the rest of the entity rounded.
template <class Walk> bool GroupCursor<Walk>::SpillRounding(std::string_view line, int code) {
    HeldEnd end;
    if (!WriteHeadRounding(SpillCodes_, SpillPlaces_, &end)) return false;
    C_.Head.Lines.clear();
    if (end.InSequenceEnd) {
        Watch_.Line(line, code);
        return CopyLine(line) && (code == EndCode || CopyToEnd());
    }
    if (end.Awaiting) {
        if (!WriteRounded(C_, line, SpillPlaces_, false, Watch_)) return false;
    } else {
        Watch_.Line(line, code);
        if (!CopyLine(line)) return false;
        if (code != EndCode && SpillCodes_.Has(code)) {
            std::string_view value;
            if (!C_.Reader.ReadLine(value)) return false;
            code = Clock_.CodeOfValue(value);
            if (!WriteRounded(C_, value, SpillPlaces_, false, Watch_)) return false;
        }
    }
    return code == EndCode || CopyRoundingToEnd(SpillCodes_, SpillPlaces_);
}

template <class Walk> bool GroupCursor<Walk>::Spill(std::string_view line, int code) {
    // Told first: copying a cut line reads past it.
    Watch_.Line(line, code);
    if (!C_.WriteHead() || !CopyLine(line)) return false;
    C_.Head.Lines.clear();
    return code == EndCode || CopyToEnd();
}

template <class Walk> Held GroupCursor<Walk>::HoldValue(std::string_view& value) {
    if (!C_.Reader.ReadLine(value)) return Ended();
    const int code = Clock_.CodeOfValue(value);
    if (!C_.AppendToHead(value, Limit_)) return SpillHeld(value, code);
    Watch_.Head(C_);
    return Held::Value;
}

// One line of the head, read and given its code, held: how the head ended
// when this line ends it, nothing when it goes on.
template <class Walk>
std::optional<Held> GroupCursor<Walk>::HoldLine(std::string_view line, int code, int wanted,
                                                std::string_view& value) {
    if (!C_.AppendToHead(line, Limit_)) return SpillHeld(line, code);
    if (code == EndCode) return Held::AtEnd;
    if (code == wanted) return HoldValue(value);
    return std::nullopt;
}

template <class Walk> Held GroupCursor<Walk>::HoldOneByOne(int wanted, std::string_view& value) {
    for (;;) {
        std::string_view line;
        if (!C_.Reader.ReadLine(line)) return Ended();
        const int code = Clock_.CodeOf(line);
        if (code == BadCode) {
            C_.StopAtBadCode();
            return Held::Stopped;
        }
        if (const std::optional<Held> held = HoldLine(line, code, wanted, value)) return *held;
    }
}

// The head taken straight from the reader's buffer: its lines are only
// looked at there, and written from there (or dropped) once it is decided
// what becomes of them. At a line longer than a buffer, the code line 0 or
// the buffer's end, the lines go on one by one, those seen so far held.
template <class Walk> Held GroupCursor<Walk>::HoldFromBuffer(int wanted, std::string_view& value) {
    LineReader& reader = C_.Reader;
    const char* const start = reader.LineStart();
    const LinePosition startAt = reader.Borrow();
    const CodeClock<Reading> startClock = Clock_;
    bool bare = false; // a line of the span ends in a bare line feed
    // The clock in a local while the loop runs, handed back on every way
    // out: no byte written can be taken to change it.
    CodeClock<Reading> clock = Clock_;
    for (;;) {
        const char* lineStart = reader.LineStart();
        std::string_view line;
        bool crLf = true;
        if (!reader.TakeBufferedLine(line, crLf)) {
            Clock_ = clock;
            Hold(start, lineStart);
            return HoldOneByOne(wanted, value);
        }
        bare = bare || !crLf;
        const int code = clock.CodeOf(line);
        if (code == BadCode) {
            C_.StopAtBadCode();
            return Held::Stopped;
        }
        if (line.size() > LineReader::BufferSize || code == EndCode) {
            Clock_ = clock;
            Hold(start, lineStart);
            if (const std::optional<Held> held = HoldLine(line, code, wanted, value)) return *held;
            return HoldOneByOne(wanted, value);
        }
        if (code != wanted) continue;
        const char* valueStart = reader.LineStart();
        if (!reader.TakeBufferedLine(value, crLf)) {
            Clock_ = clock;
            Hold(start, valueStart);
            return HoldValue(value);
        }
        bare = bare || !crLf;
        const int valueCode = clock.CodeOfValue(value);
        Clock_ = clock;
        if (value.size() > LineReader::BufferSize) {
            Hold(start, valueStart);
            return SpillHeld(value, valueCode);
        }
        Span_ = start;
        SpanSize_ = static_cast<std::size_t>(reader.LineStart() - start);
        SpanBare_ = bare;
        SpanAt_ = startAt;
        SpanClock_ = startClock;
        return Held::Value;
    }
}

template <class Walk> void GroupCursor<Walk>::Hold(const char* from, const char* to) {
    while (from < to) {
        const auto* nl =
            static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
        const bool crLf = LinePosition::EndsInCrLf(from, nl);
        C_.Head.Lines.append(from, static_cast<std::size_t>(nl - from - (crLf ? 1 : 0)));
        C_.Head.Lines.append("\r\n", 2);
        from = nl + 1;
    }
}

} // namespace tarvilo
