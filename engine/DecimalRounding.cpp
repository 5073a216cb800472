#include "engine/DecimalRounding.h"

#include "engine/Exception.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace tarvilo {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i;
}

// Hexadecimal after its prefix: at most eight significant digits, the value
// taken as the 32-bit pattern it spells.
bool ReadHexDigits(std::string_view digits, std::int32_t& value) {
    if (digits.empty()) return false;
    std::uint32_t v = 0;
    int significant = 0;
    for (char c : digits) {
        int d = HexDigitValue(c);
        if (d < 0) return false;
        if (significant > 0 || d != 0) ++significant;
        if (significant > 8) return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

bool StartsWithDecimal(std::string_view text) {
    return !text.empty() && IsDigit(text[0]);
}

// Spaces, an optional sign and one or more digits, nothing after them: the
// form of a whole number written in decimal, with no limit on its size.
bool IsPlainWholeNumber(std::string_view text) {
    std::size_t i = SkipSpaces(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

void AppendZeros(std::string& out, int count) {
    out.append(static_cast<std::size_t>(count), '0');
}

// The integer part plus one in magnitude, for a fraction that rounds up to
// a whole unit. The only step that reads the integer part.
void AppendCarriedInteger(std::string_view integerPart, std::string& out) {
    std::int32_t value = 0;
    if (!ReadWholeNumber(integerPart, value)) ThrowNotAnInteger(integerPart);
    std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    std::size_t first = SkipSpaces(integerPart, 0);
    if (first < integerPart.size() && integerPart[first] == '-') out += '-';
    std::array<char, 24> digits{};
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude + 1);
    out.append(digits.data(), result.ptr);
}

// Reads the padded fraction digits; plain digits, the usual case, are read
// directly, anything else by the general rule (which may reject them).
std::int32_t ReadFraction(std::string_view digits) {
    std::int32_t v = 0;
    for (char c : digits) {
        if (!IsDigit(c)) {
            if (!ReadWholeNumber(digits, v)) ThrowNotAnInteger(digits);
            return v;
        }
        v = v * 10 + (c - '0');
    }
    if (digits.empty()) ThrowNotAnInteger(digits);
    return v;
}

void RoundPlainText(std::string_view text, std::size_t dot, int places, std::string& out) {
    std::string_view integerPart = text.substr(0, dot);
    std::string_view fraction = text.substr(dot + 1, static_cast<std::size_t>(places) + 1);

    // At most four characters: the places and one more to round on.
    std::array<char, 4> padded{};
    std::size_t length = fraction.size();
    std::copy(fraction.begin(), fraction.end(), padded.begin());
    if (length >= 1 && length <= static_cast<std::size_t>(places)) {
        while (length < static_cast<std::size_t>(places) + 1)
            padded[length++] = '0';
    }
    std::int32_t v = ReadFraction(std::string_view(padded.data(), length));

    static constexpr std::int32_t Unit[] = {0, 100, 1000, 10000};
    std::int32_t n = v < 0 ? 0 : (v + 5) / 10 * 10;
    out.clear();
    if (n >= Unit[places]) {
        AppendCarriedInteger(integerPart, out);
        out += '.';
        AppendZeros(out, places);
        return;
    }
    out.append(integerPart);
    out += '.';
    // n / 10 has at most `places` digits here; write it zero-filled.
    std::array<char, 3> kept{'0', '0', '0'};
    for (std::int32_t k = n / 10, i = places - 1; i >= 0; --i, k /= 10)
        kept[static_cast<std::size_t>(i)] = static_cast<char>('0' + k % 10);
    out.append(kept.data(), static_cast<std::size_t>(places));
}

// A value such as "1.5E+02" is rewritten as the plain decimal it denotes,
// so that rounding sees the real number and the exponent is not lost.
// Returns false when the text is not in exponent notation.
bool ExpandExponent(std::string_view text, std::string& plain) {
    std::size_t i = SkipSpaces(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaAt = i;
    std::size_t pointAt = std::string_view::npos;
    int digitCount = 0;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            ++digitCount;
        } else if (text[i] == '.' && pointAt == std::string_view::npos) {
            pointAt = i;
        } else {
            break;
        }
    }
    if (digitCount == 0 || i == text.size() || (text[i] != 'E' && text[i] != 'e')) return false;
    std::size_t mantissaEnd = i++;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == text.size()) return false;
    long exponent = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        if (exponent < 1000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negativeExponent) exponent = -exponent;
    if (exponent < -99 || exponent > 99) ThrowNotAnInteger(text);

    // The digits alone, and how many of them stand before the point.
    std::string digits;
    for (std::size_t k = mantissaAt; k < mantissaEnd; ++k)
        if (text[k] != '.') digits += text[k];
    long before = (pointAt == std::string_view::npos ? mantissaEnd : pointAt) - mantissaAt;
    before += exponent;
    if (before < 0) {
        digits.insert(0, static_cast<std::size_t>(-before), '0');
        before = 0;
    } else if (static_cast<std::size_t>(before) > digits.size()) {
        digits.append(static_cast<std::size_t>(before) - digits.size(), '0');
    }
    std::string_view whole(digits.data(), static_cast<std::size_t>(before));
    std::string_view rest(digits.data() + before, digits.size() - static_cast<std::size_t>(before));
    while (whole.size() > 1 && whole[0] == '0')
        whole.remove_prefix(1);

    plain.assign(text.substr(0, mantissaAt)); // spaces and sign as written
    if (whole.empty()) {
        plain += '0';
    } else {
        plain += whole;
    }
    plain += '.';
    if (rest.empty()) {
        plain += '0';
    } else {
        plain += rest;
    }
    return true;
}

} // namespace

bool ReadWholeNumber(std::string_view text, std::int32_t& value) {
    std::size_t i = SkipSpaces(text, 0);
    std::string_view rest = text.substr(i);
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
        return ReadHexDigits(rest.substr(1), value);
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return ReadHexDigits(rest.substr(2), value);

    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (!StartsWithDecimal(rest)) return false;
    std::int64_t magnitude = 0;
    for (char c : rest) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL) return false;
    }
    if (!negative && magnitude > 2147483647LL) return false;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::size_t RoundCommonDecimalText(std::string_view text, int places, char* out) {
    if (places < 1 || places > 3) return 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Find the point and copy what stands before it in one sweep.
    const char* dot = begin;
    while (dot < end && (*out++ = *dot) != '.')
        ++dot;
    const char* fraction = dot + 1;
    if (fraction >= end) return 0;
    // Only digits may follow the point: an exponent, a second point or a
    // blank takes the general road.
    std::size_t digits = static_cast<std::size_t>(end - fraction);
    std::size_t wanted = static_cast<std::size_t>(places) + 1;
    std::size_t read = digits < wanted ? digits : wanted;
    std::int32_t v = 0;
    for (std::size_t i = 0; i < read; ++i) {
        unsigned d = static_cast<unsigned char>(fraction[i] - '0');
        if (d > 9) return 0;
        v = v * 10 + static_cast<std::int32_t>(d);
    }
    for (std::size_t i = read; i < digits; ++i)
        if (static_cast<unsigned char>(fraction[i] - '0') > 9) return 0;
    static constexpr std::int32_t Scale[] = {1, 10, 100, 1000, 10000};
    v *= Scale[wanted - read];
    std::int32_t kept = (v + 5) / 10;
    if (kept >= Scale[places]) return 0;

    // `out` now stands just after the copied point; kept has `places` digits.
    for (int i = places - 1; i >= 0; --i, kept /= 10)
        out[i] = static_cast<char>('0' + kept % 10);
    return static_cast<std::size_t>(fraction - begin) + static_cast<std::size_t>(places);
}

std::size_t RoundShortDecimalText(std::string_view text, int places, char* out) {
#if defined(__SSE2__) || defined(_M_X64)
    std::size_t length = text.size();
    if (places < 1 || places > 3 || length > 16) return 0;
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    std::uint32_t valid = (std::uint32_t{1} << length) - 1;
    auto dots =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))) &
        valid;
    if (dots == 0) return 0;
    unsigned dot = static_cast<unsigned>(std::countr_zero(dots));
    // A byte is a digit when, less '0', it is at most 9 (as an unsigned byte).
    __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    auto digitBits = static_cast<std::uint32_t>(_mm_movemask_epi8(isDigit));
    std::uint32_t fraction = valid & ~((std::uint32_t{2} << dot) - 1);
    if (fraction == 0 || (digitBits & fraction) != fraction) return 0;

    alignas(16) unsigned char digit[32] = {};
    _mm_store_si128(reinterpret_cast<__m128i*>(digit), _mm_and_si128(values, isDigit));
    std::int32_t v = 0;
    for (int i = 1; i <= places + 1; ++i) // past the text the digits read as 0
        v = v * 10 +
            ((dot + static_cast<unsigned>(i) < length) ? digit[dot + static_cast<unsigned>(i)] : 0);
    std::int32_t kept = (v + 5) / 10;
    static constexpr std::int32_t Unit[] = {0, 10, 100, 1000};
    if (kept >= Unit[places]) return 0;

    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    char* p = out + dot + 1;
    switch (places) {
    case 3:
        *p++ = static_cast<char>('0' + kept / 100);
        [[fallthrough]];
    case 2:
        *p++ = static_cast<char>('0' + kept / 10 % 10);
        [[fallthrough]];
    default:
        *p = static_cast<char>('0' + kept % 10);
    }
    return dot + 1 + static_cast<std::size_t>(places);
#else
    if (text.size() > 16) return 0;
    return RoundCommonDecimalText(text, places, out);
#endif
}

void RoundDecimalText(std::string_view text, int places, std::string& out) {
    if (places < 1 || places > 3) {
        out.assign(text);
        return;
    }
    out.resize(text.size() + 3);
    if (std::size_t length = RoundCommonDecimalText(text, places, out.data())) {
        out.resize(length);
        return;
    }
    // One look at each character: where the point is, and whether an
    // exponent may follow.
    std::size_t dot = std::string_view::npos;
    bool exponent = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && dot == std::string_view::npos) dot = i;
        exponent = exponent || c == 'E' || c == 'e';
    }
    if (exponent) {
        std::string plain;
        if (ExpandExponent(text, plain)) {
            RoundPlainText(plain, plain.find('.'), places, out);
            return;
        }
    }
    if (dot != std::string_view::npos) {
        RoundPlainText(text, dot, places, out);
        return;
    }
    // A whole number written without a point keeps its digits and gains
    // the places; any other text has nothing that can be rounded.
    if (!IsPlainWholeNumber(text)) ThrowNotAnInteger(text);
    out.assign(text);
    out += '.';
    AppendZeros(out, places);
}

std::string RoundDecimalText(std::string_view text, int places) {
    std::string out;
    RoundDecimalText(text, places, out);
    return out;
}

} // namespace tarvilo
