// The loop that copies the body of a LWPOLYLINE or LINE and rounds its
// values: where nearly all of a large drawing's time goes. Included by the
// entity rules only.
#pragma once

#include "engine/LineIO.h"

namespace tarvilo {

// `Round` has three members:
//   std::size_t Inline(std::string_view value, char* out)
//       writes the value's rounded text at `out` (room for 40 bytes; the
//       value's storage may be read for 40 bytes) and returns its length,
//       or 0 when the value needs the general road;
//   bool General(std::string_view value)
//       writes the rounded value and its line end through the writer;
//       false stops the copy (a write failed, or the value was too long);
//   void BadCode()
//       notes that the code line just read is no integer (pairs only).
//
// Same lines out as the plain loop. In the line reading a line is a code
// only as " 10" is, the line after a rounding code is its value and is
// never taken for a code, and a value "  0" still ends the entity. In the
// pair reading every other line is a code line, an integer among blanks,
// and the line after it its value. A line feed without its CR gains one.
// Returns true once the code 0 that ends the entity (or, in the line
// reading, the value that reads "  0") is written; false at the end of the
// input, when a write failed, or when `Round` or a bad code stopped it.
template <bool Pairs, class Round>
bool LineReader::CopyBodyRounding(LineWriter& writer, CodeSet codes, Round& round) {
    // The reader's and the writer's positions, in locals for the loop.
    const char* pos = Pos_;
    const char* block = Block_;
    const char* next = Next_;
    std::uint64_t mask = Mask_;
    const char* end = End_;
    char* out = writer.Cur_;
    char* limit = writer.Limit_;
    const char* run = pos; // read, in output form, not yet written

    auto save = [&] {
        Pos_ = pos;
        Block_ = block;
        Next_ = next;
        Mask_ = mask;
        writer.Cur_ = out;
    };
    auto load = [&] {
        end = End_;
        pos = Pos_;
        block = Block_;
        next = Next_;
        mask = Mask_;
        out = writer.Cur_;
        limit = writer.Limit_;
        run = pos;
    };
    // Copies [run, to) to the output; false only when a write failed.
    auto copyRun = [&](const char* to) {
        const std::size_t size = static_cast<std::size_t>(to - run);
        if (limit - out >= 64 && size <= 32) {
#if defined(__SSE2__) || defined(_M_X64)
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
#else
            std::memcpy(out, run, size);
#endif
            out += size;
        } else if (limit - out >= static_cast<std::ptrdiff_t>(size)) {
            std::memcpy(out, run, size);
            out += size;
        } else {
            writer.Cur_ = out;
            if (!writer.WriteBytes(run, size)) return false;
            out = writer.Cur_;
            limit = writer.Limit_;
        }
        run = to;
        return true;
    };
    // The next line feed in the buffer, or null when none is left.
    auto nextFeed = [&]() -> const char* {
        while (mask == 0) {
            if (next >= end) return nullptr;
            block = next;
            next += Block;
            mask = LineFeedMask(block);
            const std::size_t valid = static_cast<std::size_t>(end - block);
            if (valid < Block) mask &= (std::uint64_t{1} << valid) - 1;
            LinesScanned_ += CountBits(mask);
        }
        const char* nl = block + std::countr_zero(mask);
        mask &= mask - 1;
        return nl;
    };
    // A value rounded: inline into the output, else by the general road.
    auto writeValue = [&](std::string_view value) {
        if (limit - out >= 64) {
            if (const std::size_t length = round.Inline(value, out)) {
                out[length] = '\r';
                out[length + 1] = '\n';
                out += length + 2;
                return true;
            }
        }
        save();
        const bool written = round.General(value);
        out = writer.Cur_;
        limit = writer.Limit_;
        return written;
    };

    // Takes the next line, copying it into the run (a bare line feed gains
    // its CR there); `cut` when it was longer than the buffer and has been
    // copied whole already. False at the end of the input or a failed write.
    auto takeLine = [&](std::string_view& line, bool& cut) {
        cut = false;
        const char* nl = nextFeed();
        if (nl != nullptr) {
            const bool crLf = nl > pos && nl[-1] == '\r';
            line = std::string_view(pos, static_cast<std::size_t>((crLf ? nl - 1 : nl) - pos));
            pos = nl + 1;
            if (!crLf) {
                if (!copyRun(nl)) return false;
                if (limit - out < 2) {
                    save();
                    if (!writer.WriteCrLf()) return false;
                    out = writer.Cur_;
                    limit = writer.Limit_;
                } else {
                    *out++ = '\r';
                    *out++ = '\n';
                }
                run = pos;
            }
            return true;
        }
        // The line runs past the buffer: taken the ordinary way.
        if (!copyRun(pos)) return false;
        save();
        if (!ReadLineSlow(line)) return false;
        if (LineCut_) {
            if (!writer.WriteBytes(line.data(), line.size()) || !CopyRestOfLine(writer))
                return false;
            cut = true;
        } else if (!writer.WriteLine(line)) {
            return false;
        }
        load();
        return true;
    };

    for (;;) {
        // A code line, or a line in its place.
        std::string_view line;
        bool cut = false;
        if (!takeLine(line, cut)) return false;
        int code;
        if constexpr (Pairs) {
            code = cut ? BadCode : PairReading::CodeOf(line);
            if (code == BadCode) {
                save();
                round.BadCode();
                return false;
            }
        } else {
            if (cut) continue; // no code
            code = LineReading::CodeOf(line);
        }
        if (code == 0) {
            if (!copyRun(pos)) return false;
            save();
            return true;
        }
        if (!codes.Has(code)) {
            // In pairs the line after a code is its value, copied as it is;
            // the line reading takes it for a code of its own.
            if constexpr (Pairs) {
                if (!takeLine(line, cut)) return false;
            }
            continue;
        }

        // Its value.
        if (!copyRun(pos)) return false;
        std::string_view value;
        const char* nl = nextFeed();
        if (nl != nullptr) {
            const bool crLf = nl > pos && nl[-1] == '\r';
            value = std::string_view(pos, static_cast<std::size_t>((crLf ? nl - 1 : nl) - pos));
            pos = nl + 1;
            run = pos;
            if (!writeValue(value)) return false;
        } else {
            save();
            if (!ReadLineSlow(value) || !round.General(value)) return false;
            load();
        }
        if constexpr (!Pairs) {
            if (LineReading::CodeOf(value) == 0) {
                save();
                return true;
            }
        }
    }
}

} // namespace tarvilo
