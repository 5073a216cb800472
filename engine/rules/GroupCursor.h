// The one place that knows how a drawing's lines make groups as an entity
// goes by: which line is a code and which its value (through CodeClock),
// where a line straddles a refill (through the reader), and which loops
// take the lines, one by one or block-wise. The entity rules are plain code
// over its operations.
#pragma once

#include "engine/rules/EntityContext.h"
#include "engine/rules/FastBody.h"
#include "engine/rules/ValueRounding.h"
#include "engine/rules/Watch.h"
#include "engine/rules/ZeroLength.h"

#include <optional>
#include <string>

namespace tarvilo {

// How the lines of a head ended up (see GroupCursor::HoldThrough).
enum class Held {
    Value,   // the wanted code's value line was read: the head is held up to it
    AtEnd,   // the entity's code 0 came first: the head is held up to it
    Copied,  // a line could not be held: the entity went out as it stands
    Stopped, // the input ended, a write failed, or a bad code line stopped the pass
};

// Every operation goes through the code line 0 that ends the entity, writes
// what it keeps, and returns true once it has; false when the input ended
// or a write failed before that line, or when it had to stop the pass
// (EntityContext::Stop says why).
template <class Walk> class GroupCursor {
    using Reading = typename Walk::Reading;

  public:
    // Made when the entity's type line (and, for the section's first entity,
    // the code line 0 before it) is held. `atCode`: the next line is a code
    // line, as it is after a type line.
    explicit GroupCursor(EntityContext& context, bool atCode = true)
        : C_(context), Clock_(atCode), Watch_(context), TypeEnd_(context.Head.Lines.size()) {}

    const FixOptions& Options() const { return C_.Options; }
    FixReport& Report() { return C_.Sink.Report; }
    EntityContext& Context() { return C_; }

    // Holds the lines after the type up to and including the value line of
    // `code` (left in `value`, valid until the next read), or up to the code
    // line 0 of an entity without that code. Called again, it holds on from
    // where it stopped.
    Held HoldThrough(int code, std::string_view& value) {
        Materialize();
        const Held held = Fast() ? HoldFromBuffer(code, value) : HoldOneByOne(code, value);
        AtEnd_ = held == Held::AtEnd;
        return held;
    }
    // Holds the rest of the entity, through the code line 0 that ends it.
    Held HoldEntity() {
        std::string_view unused;
        return HoldThrough(NeverACode, unused);
    }
    // After the entity is held through its end: reads the next entity's
    // type line (copied to `type`) and holds it when `belongs(type)` (Value), so that the next
    // HoldEntity takes that entity too. Any other type is left for the
    // section to take (EntityContext::NextType), and what is held still
    // ends at the code line 0 before it (AtEnd).
    Held HoldNextType(bool (*belongs)(std::string_view), std::string& type);
    // From here on a head that cannot be held whole is written with the
    // values after `codes` rounded to `places`, and so is the rest of its
    // entity, instead of as it stands.
    void RoundOnSpill(CodeSet codes, int places) {
        SpillCodes_ = codes;
        SpillPlaces_ = places;
    }
    // How much text the holds that follow may hold before they spill (see
    // HeldHead): a polyline judged for its shape is held up to less.
    void HoldUpTo(std::size_t limit) { Limit_ = limit; }
    // What is held so far is written as read even by WriteHeadRounding: an
    // LWPOLYLINE's head, through its flag.
    void KeepHeldAsRead() {
        Materialize();
        RoundFrom_ = C_.Head.Lines.size();
    }
    // The vertices of what is held, into `shape` (reset first): of the
    // entity itself, or (`vertexesOnly`) of the VERTEX entities held after it.
    void ShapeOfHeld(PolylineShape& shape, bool vertexesOnly);

    // Writes the lines held, as they stand.
    bool WriteHead() {
        if (!C_.WriteHead()) return false;
        if (Span_ == nullptr) return true;
        const bool written = SpanBare_ ? C_.Writer.WriteExpanded(Span_, SpanSize_)
                                       : C_.Writer.WriteBytes(Span_, SpanSize_);
        Span_ = nullptr;
        return written;
    }
    // How held lines written by WriteHeadRounding ended.
    struct HeldEnd {
        bool Awaiting = false;      // with a code to round, whose value was not held
        bool InSequenceEnd = false; // inside a SEQEND, whose values stay as read
    };
    // Writes the lines held, the value after each code `codes` holds
    // rounded to `places`, except in a SEQEND held after vertices; with
    // `edits`, leaving out and replacing the lines they say.
    bool WriteHeadRounding(CodeSet codes, int places, HeldEnd* end = nullptr,
                           const HeldEdits* edits = nullptr);
    // WriteHeadRounding, leaving out the vertices rounding doubles (see
    // ChooseDrops), counted into the report.
    bool WriteHeadDroppingPoints(CodeSet codes, int places, bool r12, bool closed);
    // Whether the LINE held whole has its two ends rounded to one point,
    // and neither is to be written as read (which keeps it a segment).
    bool HeldLineShrinks(int places) {
        Materialize();
        return LineShrinksToPoint<Reading>(C_.Head.Lines, TypeEnd_, places) &&
               !Watch_.KeepsVertex(0) && !Watch_.KeepsVertex(1);
    }
    // Drops the entity held whole, which rounding makes a point.
    bool DropPoint() {
        Materialize();
        Watch_.Head(C_);
        Watch_.PointDropped();
        return DropEntity();
    }
    // The rest of the entity as it stands.
    bool CopyToEnd() {
        if constexpr (!Reading::Pairs) {
            if (Fast()) return C_.Reader.CopyThroughMarkedLine(C_.Writer, LineReading::EndLine);
        }
        int code = NotACode;
        return CopyThroughCode([](int k) { return k == EndCode; }, code) && code != BadCode;
    }
    // The rest of the entity, the value after each code `codes` holds
    // rounded to `places`.
    bool CopyRoundingToEnd(CodeSet codes, int places);
    // Drops the lines held and the rest of the entity, the groups of both
    // going to `shape` when given. The section's first entity brought its
    // code line 0 along; that one stays, so that whatever follows still has
    // exactly one before it.
    bool DropEntity(PolylineShape* shape = nullptr);
    // Writes the head and `line` (whose code is `code`, NotACode for a value
    // line), which the head could not hold, and the rest as it stands.
    bool Spill(std::string_view line, int code);

  private:
    // Lines going by, to a shape, when there is one: the value after each
    // code is given to it with that code. With `VertexesOnly`, only those
    // after a VERTEX's type. `padded`: the line is in the reader's buffer.
    struct ShapeFeed {
        PolylineShape* Shape = nullptr;
        bool VertexesOnly = false;
        bool Taking = !VertexesOnly;
        int ValueOf = NotACode;
        [[gnu::always_inline]] void Line(std::string_view line, int code, bool padded = false) {
            if (Shape == nullptr) return;
            if (ValueOf == NotACode) {
                // Only the codes the shape reads, and the type's, take the
                // next line for their value; after any other the next line
                // is what its reading makes of it, a code in the line
                // reading when it looks like one.
                if (code == EndCode || code == dxf::FirstX || code == dxf::FirstY ||
                    code == dxf::BulgeCode || code == dxf::VertexCountCode)
                    ValueOf = code;
                return;
            }
            if (ValueOf == EndCode) {
                Taking = !VertexesOnly || dxf::Reads(line, dxf::Vertex);
            } else if (Taking) {
                Shape->Group(ValueOf, line, padded);
            }
            ValueOf = NotACode;
        }
    };

    bool Fast() const { return !Walk::Watched && !C_.Walking.Plain; }
    template <class Wanted> bool CopyThroughCode(Wanted wanted, int& code);
    Held HoldFromBuffer(int wanted, std::string_view& value);
    bool DropBuffered(ShapeFeed& feed, bool& ended);
    Held HoldOneByOne(int wanted, std::string_view& value);
    std::optional<Held> HoldLine(std::string_view line, int code, int wanted,
                                 std::string_view& value);
    Held HoldValue(std::string_view& value);
    Held Ended() {
        Watch_.Head(C_);
        C_.WriteHead();
        return Held::Stopped;
    }
    Held SpillHeld(std::string_view line, int code) {
        if (SpillPlaces_ != 0) return SpillRounding(line, code) ? Held::Copied : Held::Stopped;
        Watch_.Head(C_);
        return Spill(line, code) ? Held::Copied : Held::Stopped;
    }
    bool SpillRounding(std::string_view line, int code);
    // Moves the held lines still in the reader's buffer to PendingHead,
    // before the buffer moves on.
    void Materialize() {
        if (Span_ == nullptr) return;
        Hold(Span_, Span_ + SpanSize_);
        Span_ = nullptr;
    }
    // Writes one line as read, whole even when it is cut.
    bool CopyLine(std::string_view line) {
        if (!C_.Reader.LineIsCut()) return C_.Writer.WriteLine(line);
        return C_.Writer.WriteBytes(line.data(), line.size()) &&
               C_.Reader.CopyRestOfLine(C_.Writer);
    }
    // Appends the whole lines in [from, to) of the reader's buffer to the
    // held lines, in their held form.
    void Hold(const char* from, const char* to);

    EntityContext& C_;
    CodeClock<Reading> Clock_;
    WatchOf<Walk> Watch_;
    std::size_t TypeEnd_;              // the held lines up to the type's
    std::size_t RoundFrom_ = TypeEnd_; // WriteHeadRounding rounds the values after this
    bool AtEnd_ = false;               // what is held ends with the entity's code line 0
    std::size_t Limit_ = HeldHead::MaxSize;
    CodeSet SpillCodes_{};
    int SpillPlaces_ = 0; // 0: a spill writes the head as it stands
    // Held lines still in the reader's buffer, after those in PendingHead,
    // and whether one of them ends in a bare line feed; where the reader and
    // the clock stood at the first of them, to walk them again from there.
    const char* Span_ = nullptr;
    std::size_t SpanSize_ = 0;
    bool SpanBare_ = false;
    LinePosition SpanAt_;
    CodeClock<Reading> SpanClock_;
};

} // namespace tarvilo

#include "engine/rules/GroupCursor-inl.h"
