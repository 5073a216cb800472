// The block-wise loop that copies an entity's body and rounds its values:
// where nearly all of a large drawing's time goes.
#pragma once

#include "engine/rules/EntityContext.h"
#include "engine/rules/ValueRounding.h"

namespace tarvilo {

// Copies lines through the code line 0 that ends the entity, writing the
// value after every code `codes` holds rounded to Places. The same lines
// out as the one-by-one walk (GroupCursor::CopyRoundingToEnd); it only holds
// the reader's position and the writer's room in locals while it goes, and
// rounds the usual form of a value straight into the output.
//
// Returns true once the code line 0 (or, in the line reading, a value that
// reads "  0") is written; false at the end of the input, when a write
// failed, or when the rounding or a bad code line stopped it.
template <class Reading, int Places> class FastBody {
  public:
    // One call per entity; the loop and everything it calls are inlined into
    // it, so that the body's fields live in registers.
    [[gnu::noinline]] static bool CopyThroughEnd(EntityContext& context, CodeClock<Reading>& clock,
                                                 CodeSet codes) {
        FastBody body(context, clock);
        return body.Loop(codes);
    }

  private:
    FastBody(EntityContext& context, CodeClock<Reading>& clock)
        : Context_(context), Owner_(clock), Clock_(clock), Round_{context},
          At_(context.Reader.Borrow()), Room_(context.Writer.Borrow()), Run_(At_.Pos) {}

    [[gnu::always_inline]] bool Loop(CodeSet codes) {
        for (;;) {
            std::string_view line;
            int code;
            if (!TakeCode(line, code)) return false;
            if (code == BadCode) {
                Give();
                Context_.StopAtBadCode();
                return false;
            }
            if (code == EndCode) {
                if (!CopyRun(At_.Pos)) return false;
                Give();
                return true;
            }
            if (!codes.Has(code)) continue;
            std::string_view value;
            if (!CopyRun(At_.Pos) || !TakeValue(value)) return false;
            if (Clock_.CodeOfValue(value) == EndCode) {
                if (!CopyRun(At_.Pos)) return false;
                Give();
                return true;
            }
        }
    }

    [[gnu::always_inline]] void Give() {
        Owner_ = Clock_;
        Context_.Reader.Return(At_);
        Context_.Writer.Return(Room_);
    }
    [[gnu::always_inline]] void Take() {
        At_ = Context_.Reader.Borrow();
        Room_ = Context_.Writer.Borrow();
        Run_ = At_.Pos;
    }
    // Copies [Run_, to) to the output; false only when a write failed.
    [[gnu::always_inline]] bool CopyRun(const char* to) {
        const auto size = static_cast<std::size_t>(to - Run_);
        Run_ = to;
        if (Room_.Has(64) && size <= 32) {
            Room_.PutShort(to - size, size);
            return true;
        }
        if (Room_.Has(size)) {
            Room_.Put(to - size, size);
            return true;
        }
        Context_.Writer.Return(Room_);
        const bool written = Context_.Writer.WriteBytes(to - size, size);
        Room_ = Context_.Writer.Borrow();
        return written;
    }
    [[gnu::always_inline]] bool PutCrLf() {
        if (Room_.Has(2)) {
            Room_.PutCrLf();
            return true;
        }
        Context_.Writer.Return(Room_);
        const bool written = Context_.Writer.WriteCrLf();
        Room_ = Context_.Writer.Borrow();
        return written;
    }
    // Takes the next line into the run, a bare line feed gaining its CR
    // there, and gives its code. A line that runs past the buffer is taken
    // the ordinary way, whole.
    [[gnu::always_inline]] bool TakeCode(std::string_view& line, int& code) {
        const char* nl;
        if (At_.NextFeed(nl)) {
            const bool crLf = LinePosition::EndsInCrLf(At_.Pos, nl);
            line = At_.TakeLine(nl);
            if (!crLf) {
                if (!CopyRun(nl) || !PutCrLf()) return false;
                Run_ = At_.Pos;
            }
            code = Clock_.CodeOf(line);
            return true;
        }
        if (!CopyRun(At_.Pos)) return false;
        Give();
        LineReader& reader = Context_.Reader;
        if (!reader.TakeStraddlingLine(&Context_.Writer, line)) return false;
        code = Clock_.CodeOf(line);
        if (!reader.FinishLine(&Context_.Writer)) return false;
        Take();
        return true;
    }
    // Takes the value line after a code and writes it rounded.
    [[gnu::always_inline]] bool TakeValue(std::string_view& value) {
        const char* nl;
        if (!At_.NextFeed(nl)) {
            Give();
            if (!Context_.Reader.ReadLine(value) || !Round_.General(value)) return false;
            Take();
            return true;
        }
        value = At_.TakeLine(nl);
        if constexpr (!Reading::Pairs) {
            // The code that ends the entity in place of a value stays as
            // read (see IsEndInPlaceOfValue), in the run.
            if (LineReading::IsEndLine(value)) [[unlikely]] {
                if (nl[-1] == '\r') return true;
                const bool written = CopyRun(nl) && PutCrLf();
                Run_ = At_.Pos;
                return written;
            }
        }
        Run_ = At_.Pos;
        if (Room_.Has(64)) {
            if (const std::size_t length = Round_.Inline(value, Room_.Cur)) {
                Room_.Cur += length;
                Room_.PutCrLf();
                return true;
            }
        }
        Give();
        const bool written = Round_.General(value);
        Room_ = Context_.Writer.Borrow();
        return written;
    }

    EntityContext& Context_;
    CodeClock<Reading>& Owner_;
    CodeClock<Reading> Clock_; // a copy, which no byte written can be taken to change
    InlineRounding<Places> Round_;
    LinePosition At_;
    OutputRoom Room_;
    const char* Run_; // read, in output form, not yet written
};

} // namespace tarvilo
