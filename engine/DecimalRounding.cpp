#include "engine/DecimalRounding.h"

#include "common/Exception.h"
#include "engine/simd/ShortRound.h"

#include <algorithm>
#include <array>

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
// a whole unit. The only step that reads the integer part. A decimal part
// of any length gains exactly one; a hexadecimal one reads as a number, but
// the value as a whole is then no decimal and is refused.
void AppendCarriedInteger(std::string_view integerPart, std::string_view wholeText,
                          std::string& out) {
    if (!IsPlainWholeNumber(integerPart)) {
        std::int32_t value = 0;
        if (!ReadWholeNumber(integerPart, value)) ThrowNotAnInteger(integerPart, wholeText);
        ThrowNotAnInteger(wholeText);
    }
    std::size_t i = SkipSpaces(integerPart, 0);
    if (integerPart[i] == '-') out += '-';
    if (integerPart[i] == '-' || integerPart[i] == '+') ++i;
    while (i + 1 < integerPart.size() && integerPart[i] == '0')
        ++i;
    std::size_t first = out.size();
    out.append(integerPart.substr(i));
    // Add one from the last digit, carrying through nines.
    std::size_t k = out.size();
    while (k > first && out[k - 1] == '9')
        out[--k] = '0';
    if (k > first) {
        ++out[k - 1];
    } else {
        out.insert(first, 1, '1');
    }
}

// The form every value must have as a whole: blanks, an optional sign,
// digits or none, a point and at least one digit after it.
bool IsDecimalNumber(std::string_view text) {
    std::size_t i = SkipSpaces(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    if (i == text.size() || text[i] != '.') return false;
    if (++i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

// Reads the padded fraction digits; plain digits, the usual case, are read
// directly, anything else by the general rule (which may reject them).
std::int32_t ReadFraction(std::string_view digits, std::string_view wholeText) {
    std::int32_t v = 0;
    for (char c : digits) {
        if (!IsDigit(c)) {
            if (!ReadWholeNumber(digits, v)) ThrowNotAnInteger(digits, wholeText);
            return v;
        }
        v = v * 10 + (c - '0');
    }
    if (digits.empty()) ThrowNotAnInteger(digits, wholeText);
    return v;
}

// Rounds a text with a point. `wholeText` is the value as written, named by
// the error when only its whole form is wrong.
void RoundPlainText(std::string_view text, std::size_t dot, int places, std::string_view wholeText,
                    std::string& out) {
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
    std::int32_t v = ReadFraction(std::string_view(padded.data(), length), wholeText);

    static constexpr std::int32_t Unit[] = {0, 100, 1000, 10000};
    std::int32_t n = v < 0 ? 0 : (v + 5) / 10 * 10;
    out.clear();
    if (n >= Unit[places]) {
        AppendCarriedInteger(integerPart, wholeText, out);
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

std::size_t RoundCommonDecimalText(std::string_view text, int places, char* out,
                                   RoundingEffect& effect) {
    if (places < 1 || places > 3) return 0;
    const char* p = text.data();
    const char* end = p + text.size();
    // Copy the sign and the whole digits; blanks or anything else take the
    // general road, which checks the value's form.
    char* o = out;
    if (p < end && (*p == '-' || *p == '+')) *o++ = *p++;
    while (p < end && static_cast<unsigned char>(*p - '0') <= 9)
        *o++ = *p++;
    if (p == end || *p != '.') return 0;
    *o++ = '.';
    const char* fraction = p + 1;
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
    bool changed = false;
    for (std::size_t i = read; i < digits; ++i) {
        unsigned d = static_cast<unsigned char>(fraction[i] - '0');
        if (d > 9) return 0;
        changed = changed || d != 0;
    }
    static constexpr std::int32_t Scale[] = {1, 10, 100, 1000, 10000};
    v *= Scale[wanted - read];
    std::int32_t kept = (v + 5) / 10;
    if (kept >= Scale[places]) return 0;

    std::size_t keptPlaces = static_cast<std::size_t>(places);
    unsigned first = digits > keptPlaces ? static_cast<unsigned>(fraction[keptPlaces] - '0') : 0;
    unsigned second =
        digits > keptPlaces + 1 ? static_cast<unsigned>(fraction[keptPlaces + 1] - '0') : 0;
    effect = EffectOf(changed || first != 0, first, second, places);
    // `o` now stands just after the copied point; kept has `places` digits.
    for (int i = places - 1; i >= 0; --i, kept /= 10)
        o[i] = static_cast<char>('0' + kept % 10);
    return static_cast<std::size_t>(o - out) + keptPlaces;
}

std::size_t RoundShortDecimalText(std::string_view text, int places, char* out,
                                  RoundingEffect& effect) {
    if (text.size() > ShortTextLength) return 0;
    if constexpr (simd::HasShortRounding) {
        switch (places) {
        case 1:
            return simd::RoundShortText<1>(text, out, effect);
        case 2:
            return simd::RoundShortText<2>(text, out, effect);
        case 3:
            return simd::RoundShortText<3>(text, out, effect);
        default:
            return 0;
        }
    }
    return RoundCommonDecimalText(text, places, out, effect);
}

void RoundDecimalText(std::string_view text, int places, std::string& out) {
    if (places < 1 || places > 3) {
        out.assign(text);
        return;
    }
    out.resize(text.size() + 3);
    RoundingEffect ignored;
    if (std::size_t length = RoundCommonDecimalText(text, places, out.data(), ignored)) {
        out.resize(length);
        return;
    }
    RoundDeclinedDecimalText(text, places, out);
}

void RoundDeclinedDecimalText(std::string_view text, int places, std::string& out) {
    if (places < 1 || places > 3) {
        out.assign(text);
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
            RoundPlainText(plain, plain.find('.'), places, text, out);
            return;
        }
    }
    if (dot != std::string_view::npos) {
        RoundPlainText(text, dot, places, text, out);
        // Rounding reads only a few digits; the rest must still make a
        // number, or "abc.5" and "1.2x" would pass for coordinates.
        if (!IsDecimalNumber(text)) ThrowNotAnInteger(text);
        return;
    }
    // A whole number written without a point keeps its digits and gains
    // the places; any other text has nothing that can be rounded.
    if (!IsPlainWholeNumber(text)) ThrowNotAnInteger(text);
    out.assign(text);
    out += '.';
    AppendZeros(out, places);
}

void ChangeOfRounding(std::string_view text, int places, std::string& digits) {
    digits.clear();
    // Other places leave every text as it is, whatever it holds.
    if (places < 1 || places > 3) return;
    std::string plain;
    if (text.find_first_of("Ee") != std::string_view::npos && ExpandExponent(text, plain))
        text = plain;
    std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return;
    std::string_view fraction = text.substr(dot + 1);
    std::size_t kept = static_cast<std::size_t>(places);
    if (fraction.size() <= kept) return;
    std::string_view tail = fraction.substr(kept);
    std::size_t lastNonZero = tail.find_last_not_of('0');
    if (lastNonZero == std::string_view::npos) return;
    tail = tail.substr(0, lastNonZero + 1);
    digits.assign(kept, '0');
    if (tail[0] < '5') {
        digits.append(tail); // rounded down: the dropped digits themselves
        return;
    }
    // Rounded up: one unit of the last kept place less the dropped digits.
    for (std::size_t i = 0; i + 1 < tail.size(); ++i)
        digits += static_cast<char>('9' - (tail[i] - '0'));
    digits += static_cast<char>('0' + 10 - (tail.back() - '0'));
    std::size_t end = digits.find_last_not_of('0');
    digits.resize(end + 1);
}

std::string RoundDecimalText(std::string_view text, int places) {
    std::string out;
    RoundDecimalText(text, places, out);
    return out;
}

} // namespace tarvilo
