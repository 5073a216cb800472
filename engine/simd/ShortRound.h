// The usual coordinate rounded in one block, inline, for the loops that
// write values straight into the output; RoundShortDecimalText is the same
// behind a call. Where the processor has no SSE2 there is no such block
// (HasShortRounding is false) and every value takes the general road.
#pragma once

#include "engine/RoundingEffect.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace tarvilo::simd {

// The numbers 0 to 10^Places - 1 written with Places digits, zeros in front,
// each in four bytes.
template <int Places> struct DigitTexts {
    char Text[Places == 1 ? 10 : Places == 2 ? 100 : 1000][4];
};
template <int Places> constexpr DigitTexts<Places> MakeDigitTexts() {
    DigitTexts<Places> table{};
    int count = Places == 1 ? 10 : Places == 2 ? 100 : 1000;
    for (int n = 0; n < count; ++n)
        for (int i = Places - 1, k = n; i >= 0; --i, k /= 10)
            table.Text[n][i] = static_cast<char>('0' + k % 10);
    return table;
}
template <int Places> inline constexpr DigitTexts<Places> DigitsTable = MakeDigitTexts<Places>();

#if defined(__SSE2__) || defined(_M_X64)
inline constexpr bool HasShortRounding = true;

// `text` holds at most ShortTextLength bytes, and its storage may be read for
// 40 bytes from its start; `out` has room for 35 (the kept digits are
// stored 4 bytes at a time). One copy per number of
// places, so that every loop has a fixed length and no branch depends on
// how long the value is. The text is looked at as 32 bytes in two halves;
// masks hold one bit per byte. Returns 0 for any text not of the usual form
// (an optional sign, digits, a point, digits) or whose rounding carries into
// the whole part; RoundDecimalText takes those.
template <int Places>
inline std::size_t RoundShortText(std::string_view text, char* out, RoundingEffect& effect) {
    const std::size_t length = text.size();
    const char* t = text.data();
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 16));
    auto mask = [](__m128i lowBytes, __m128i highBytes) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(lowBytes)) |
               static_cast<std::uint32_t>(_mm_movemask_epi8(highBytes)) << 16;
    };
    const std::uint32_t valid = length >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << length) - 1;
    const __m128i point = _mm_set1_epi8('.');
    const std::uint32_t dots =
        mask(_mm_cmpeq_epi8(low, point), _mm_cmpeq_epi8(high, point)) & valid;
    if (dots == 0) return 0;
    const unsigned dot = static_cast<unsigned>(std::countr_zero(dots));
    // A byte is a digit when, less '0', it is at most 9 (as an unsigned byte).
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i lowValues = _mm_sub_epi8(low, zero);
    const __m128i highValues = _mm_sub_epi8(high, zero);
    const std::uint32_t digitBits =
        mask(_mm_cmpeq_epi8(_mm_min_epu8(lowValues, nine), lowValues),
             _mm_cmpeq_epi8(_mm_min_epu8(highValues, nine), highValues));
    const std::uint32_t fraction = valid & ~((std::uint32_t{2} << dot) - 1);
    if (fraction == 0 || (digitBits & fraction) != fraction) return 0;
    // Before the point only digits, and a sign in front of them.
    const std::uint32_t otherBefore = ((std::uint32_t{1} << dot) - 1) & ~digitBits;
    if (otherBefore != 0 && (otherBefore != 1 || (t[0] != '-' && t[0] != '+'))) return 0;

    // The places and the two digits after them, read from the text as one
    // word (a vector stored and read back a byte at a time would stall); the
    // bytes past the text are masked to 0.
    const unsigned available = static_cast<unsigned>(length) - dot - 1; // 1 or more
    std::uint64_t word;
    std::memcpy(&word, t + dot + 1, sizeof word);
    const unsigned kept = available < 8 ? available : 8;
    const std::uint64_t digits =
        (word - 0x3030303030303030ULL) & (~std::uint64_t{0} >> (64 - 8 * kept));
    auto digit = [digits](int i) { return static_cast<unsigned>(digits >> (8 * i)) & 0xFF; };
    std::int32_t v = 0;
    for (int i = 0; i <= Places; ++i)
        v = v * 10 + static_cast<std::int32_t>(digit(i));
    std::int32_t rounded = (v + 5) / 10;
    constexpr std::int32_t Unit = Places == 1 ? 10 : Places == 2 ? 100 : 1000;
    if (rounded >= Unit) return 0;

    const __m128i nothing = _mm_setzero_si128();
    const std::uint32_t zeros =
        mask(_mm_cmpeq_epi8(lowValues, nothing), _mm_cmpeq_epi8(highValues, nothing));
    const unsigned last = dot + Places; // the last digit kept
    const std::uint32_t dropped = last >= 31 ? 0 : valid & ~((std::uint32_t{2} << last) - 1);
    effect = EffectOf((dropped & ~zeros) != 0, digit(Places), digit(Places + 1), Places);

    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
    // The kept digits as text, from a table rather than by dividing.
    std::memcpy(out + dot + 1, DigitsTable<Places>.Text[rounded], 4);
    return dot + 1 + Places;
}
#else
inline constexpr bool HasShortRounding = false;

template <int Places> inline std::size_t RoundShortText(std::string_view, char*, RoundingEffect&) {
    return 0;
}
#endif

} // namespace tarvilo::simd
