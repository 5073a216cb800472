// The two ways a drawing's lines are read as DXF groups. The pass and the
// entity rules are written once over these; each decides what a code line
// is and which lines may be one.
#pragma once

#include "engine/DxfNames.h"

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tarvilo {

// What CodeOf gives for a line that is no code the rules act on (the line
// reading), and for a code line that is not an integer (the pair reading).
// DXF has negative codes of its own, so these lie far below them.
inline constexpr int NotACode = INT_MIN;
inline constexpr int BadCode = INT_MIN + 1;
// A code that no line has: to hold an entity through its end.
inline constexpr int NeverACode = INT_MIN + 2;
// The code 0 line that ends an entity is the one that starts the next.
inline constexpr int EndCode = dxf::StartCode;

// The drawings the tool was made for: group codes right-justified in three
// characters ("  0", " 10"). Every line is tested on its own, wherever it
// stands, and a line is a code only in exactly that form.
struct LineReading {
    static constexpr bool Pairs = false;
    // The one line CodeOf reads as EndCode.
    static constexpr std::string_view EndLine = "  0";
    [[gnu::always_inline]] static bool IsEndLine(std::string_view line) {
        return line.size() == 3 && line[2] == '0' && line[1] == ' ' && line[0] == ' ';
    }

    // Inlined wherever it is called: it runs for nearly every line of the
    // block-wise loops, and a call costs more than its test.
    [[gnu::always_inline]] static int CodeOf(std::string_view line) {
        if (line.size() != 3 || line[0] != ' ') return NotACode;
        const unsigned tens = static_cast<unsigned char>(line[1] - '0');
        const unsigned units = static_cast<unsigned char>(line[2] - '0');
        if (units > 9) return NotACode;
        if (line[1] == ' ') return static_cast<int>(units);
        if (tens == 0 || tens > 9) return NotACode; // " 05" is not " 5"
        return static_cast<int>(tens * 10 + units);
    }
    // Only this exact text marks a closed polyline; 129 or an unpadded 1
    // keeps it.
    static bool IsClosedFlag(std::string_view value) { return dxf::Reads(value, "     1"); }
};

// Drawings whose group codes are written otherwise ("0", "10", " 0 "): a
// code line is an integer with blanks around it, and the line after it is
// its value, never taken for a code.
struct PairReading {
    static constexpr bool Pairs = true;

    [[gnu::always_inline]] static int CodeOf(std::string_view line) {
        // The usual form, a few digits alone, without a call.
        if (!line.empty() && line.size() <= 4) {
            int value = 0;
            for (char c : line) {
                const unsigned digit = static_cast<unsigned char>(c - '0');
                if (digit > 9) return CodeWithBlanks(line);
                value = value * 10 + static_cast<int>(digit);
            }
            return value;
        }
        return CodeWithBlanks(line);
    }
    static bool IsClosedFlag(std::string_view value);

  private:
    static int CodeWithBlanks(std::string_view line);
};

// Which reading a drawing gets, from its first bytes (`wholeInput` when they
// are all of it), read as pairs up to the end of the first entity of
// ENTITIES: the pair reading when a (0, SECTION) is among them and any code
// line is not right-justified in three characters. Where the start cannot
// be read as pairs, the code lines before that point decide.
bool ReadsAsPairs(std::string_view start, bool wholeInput);

// A set of group codes below 128, tested in one step.
class CodeSet {
  public:
    constexpr CodeSet(std::initializer_list<int> codes) {
        for (int code : codes)
            (code < 64 ? Low_ : High_) |= std::uint64_t{1} << (code & 63);
    }
    constexpr bool Has(int code) const {
        if (code < 0 || code >= 128) return false;
        return ((code < 64 ? Low_ : High_) >> (code & 63)) & 1;
    }

  private:
    std::uint64_t Low_ = 0;
    std::uint64_t High_ = 0;
};

// Which of a drawing's lines are code lines, line after line: the one place
// that knows. In the line reading any line may be one; in the pair reading
// code lines and value lines alternate, and a value is never taken for a
// code. Made at a code line.
template <class Reading> class CodeClock {
  public:
    CodeClock() = default;
    explicit CodeClock(bool atCode) : AtCode_(atCode) {}
    // The code of the next line: NotACode for a line that is none (a value
    // line), BadCode for a code line of the pair reading that is no integer.
    // Inlined wherever it runs: it is the step of every copy loop.
    [[gnu::always_inline]] int CodeOf(std::string_view line) {
        if constexpr (Reading::Pairs) {
            const bool atCode = AtCode_;
            AtCode_ = !atCode;
            return atCode ? Reading::CodeOf(line) : NotACode;
        } else {
            return Reading::CodeOf(line);
        }
    }
    // The next line is a value, and is taken as one: the code the reading
    // still gives it. In the line reading a value reading "  0" ends the
    // entity all the same.
    [[gnu::always_inline]] int CodeOfValue(std::string_view line) {
        if constexpr (Reading::Pairs) {
            AtCode_ = true;
            return NotACode;
        } else {
            return Reading::CodeOf(line);
        }
    }

  private:
    bool AtCode_ = true;
};

// The code of a line that stands where a value does: in the line reading any
// line may be taken for a code, in the pair reading a value never is one.
template <class Reading> int CodeOfValueLine(std::string_view line) {
    return CodeClock<Reading>().CodeOfValue(line);
}

} // namespace tarvilo
