// What rounding a value did, as the change report needs it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvilo {

// What rounding did to a value's number, for the change report.
struct RoundingEffect {
    bool Changed = false; // the number differs, not only its trailing zeros
    // When changed, an upper bound of the change in units of 0.00001: enough
    // to see at once that most values cannot be the largest change so far.
    std::uint32_t Bound = 0;
};

// The effect from the fraction digits past the kept places: `first` and
// `second` are the two digits after the last kept one (0 past the end).
inline RoundingEffect EffectOf(bool changed, unsigned first, unsigned second, int places) {
    constexpr std::uint32_t Scale[] = {0, 100, 10, 1};
    const unsigned tail = first * 10 + second;
    // Rounded down, the change is below tail + 1 units of the digit after
    // `second`; rounded up, it is at most 100 - tail of them.
    const std::uint32_t bound = first < 5 ? tail + 1 : 100 - tail;
    return {changed, bound * Scale[places] * static_cast<std::uint32_t>(changed)};
}

// The longest text the short rounding (RoundShortDecimalText) takes.
inline constexpr std::size_t ShortTextLength = 32;

} // namespace tarvilo
