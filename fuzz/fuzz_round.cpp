// Fuzzes RoundDecimalText. The first byte chooses the places, the rest is
// the value text. Checked for every text:
//  - places other than 1..3 give the text back untouched;
//  - otherwise the result is a conversion error or ends in "." and exactly
//    P digits;
//  - both overloads agree;
//  - for the number forms the tool defines (plain decimals, whole numbers,
//    exponent notation) the result equals an arithmetic rounding, halves
//    away from zero, done here on digit strings so that no length of number
//    can overflow it;
//  - every other text is a conversion error.
#include "common/Exception.h"
#include "engine/DecimalRounding.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

int PlacesFrom(std::uint8_t byte) {
    if (byte >= 0xf8) {
        static constexpr std::array<int, 8> Odd = {-1, INT_MIN, INT_MAX, 5, 100, -3, 0, 4};
        return Odd[byte & 7];
    }
    // The digits '0' to '4' stand for themselves, so seeds stay readable.
    static constexpr std::array<int, 8> Table = {0, 1, 2, 3, 4, 1, 2, 3};
    return Table[byte & 7];
}

// Shows the text with its unprintable bytes escaped, so a report can quote it.
std::string Escaped(std::string_view text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        }
    }
    return shown;
}

[[noreturn]] void Fail(const char* what, std::string_view text, int places,
                       std::string_view got = {}, std::string_view expected = {}) {
    std::fprintf(
        stderr, "property violated: %s (text \"%s\", places %d, got \"%s\", expected \"%s\")\n",
        what, Escaped(text).c_str(), places, Escaped(got).c_str(), Escaped(expected).c_str());
    std::abort();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (!IsDigit(c)) return false;
    return true;
}

std::string_view StripZeros(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

// Adds one to a string of decimal digits.
std::string Increment(std::string digits) {
    for (std::size_t k = digits.size(); k-- > 0;) {
        if (digits[k] != '9') {
            ++digits[k];
            return digits;
        }
        digits[k] = '0';
    }
    return "1" + digits;
}

// What the model expects: a text, or a conversion error naming a text.
struct Expectation {
    bool Error;
    std::string Text;
};

// A text of spaces, an optional sign, the digits `whole`, ".", the digits
// `fraction` (at least one), rounded to `p` places.
Expectation RoundPlain(std::string_view spaces, char sign, std::string_view whole,
                       std::string_view fraction, int p) {
    std::string kept(fraction.substr(0, static_cast<std::size_t>(p)));
    kept.resize(static_cast<std::size_t>(p), '0');
    const char next = fraction.size() > static_cast<std::size_t>(p) ? fraction[p] : '0';

    std::string scaled = std::string(whole) + kept;
    if (next >= '5') scaled = Increment(scaled);
    const std::string newWhole = scaled.substr(0, scaled.size() - p);
    const std::string newFraction = scaled.substr(scaled.size() - p);

    std::string integerPart(spaces);
    if (sign != 0) integerPart += sign;
    integerPart += whole;

    if (StripZeros(newWhole) == StripZeros(whole)) return {false, integerPart + "." + newFraction};
    // The carry rewrites the integer, which must then read as a whole number
    // of any length.
    if (whole.empty()) return {true, integerPart};
    std::string carried = sign == '-' ? "-" : "";
    carried += StripZeros(newWhole);
    return {false, carried + "." + newFraction};
}

// The text split as spaces, sign and the rest; nullopt when it is not one of
// the forms the tool defines a number for.
std::optional<Expectation> Model(std::string_view text, int p) {
    std::size_t k = 0;
    while (k < text.size() && text[k] == ' ')
        ++k;
    const std::string_view spaces = text.substr(0, k);
    char sign = 0;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) sign = text[k++];
    const std::string_view body = text.substr(k);
    const bool hasDot = text.find('.') != std::string_view::npos;

    // Exponent notation: a mantissa of digits with an optional point, then
    // E or e, an optional sign and digits.
    const auto e = body.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view mantissa = body.substr(0, e);
        std::string_view exponent = body.substr(e + 1);
        const auto dot = mantissa.find('.');
        const std::string_view whole = mantissa.substr(0, dot);
        const std::string_view fraction =
            dot == std::string_view::npos ? std::string_view() : mantissa.substr(dot + 1);
        bool negativeExponent = false;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            negativeExponent = exponent[0] == '-';
            exponent.remove_prefix(1);
        }
        const bool wellFormed = AllDigits(whole) && AllDigits(fraction) &&
                                whole.size() + fraction.size() > 0 && !exponent.empty() &&
                                AllDigits(exponent);
        if (!wellFormed)
            return hasDot ? std::nullopt : std::optional<Expectation>({true, std::string(text)});
        const std::string_view shift = StripZeros(exponent);
        if (shift.size() > 2) return Expectation{true, std::string(text)};
        int by = 0;
        for (char c : shift)
            by = by * 10 + (c - '0');
        if (negativeExponent) by = -by;

        const std::string digits = std::string(whole) + std::string(fraction);
        const long point = static_cast<long>(whole.size()) + by;
        std::string newWhole, newFraction;
        if (point <= 0) {
            newFraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (static_cast<std::size_t>(point) >= digits.size()) {
            newWhole = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
        } else {
            newWhole = digits.substr(0, static_cast<std::size_t>(point));
            newFraction = digits.substr(static_cast<std::size_t>(point));
        }
        newWhole = std::string(StripZeros(newWhole));
        if (newWhole.empty()) newWhole = "0";
        if (newFraction.empty()) newFraction = "0";
        return RoundPlain(spaces, sign, newWhole, newFraction, p);
    }

    if (!hasDot) {
        if (!body.empty() && AllDigits(body))
            return Expectation{false, std::string(text) + "." + std::string(p, '0')};
        return Expectation{true, std::string(text)};
    }

    const auto dot = body.find('.');
    const std::string_view whole = body.substr(0, dot);
    const std::string_view fraction = body.substr(dot + 1);
    if (!AllDigits(whole) || fraction.empty() || !AllDigits(fraction)) return std::nullopt;
    return RoundPlain(spaces, sign, whole, fraction, p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int places = PlacesFrom(data[0]);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string original = text;

    std::string result;
    std::optional<std::string> error;
    try {
        result = tarvilo::RoundDecimalText(text, places);
    } catch (const tarvilo::EConvertError& e) {
        error = e.Message;
    }
    if (text != original) Fail("the caller's text changed", original, places);

    std::string reused = "leftover text from an earlier value";
    try {
        tarvilo::RoundDecimalText(text, places, reused);
        if (error || reused != result) Fail("the two overloads disagree", text, places);
    } catch (const tarvilo::EConvertError& e) {
        if (!error || *error != e.Message) Fail("the two overloads disagree", text, places);
    }

    if (places < 1 || places > 3) {
        if (error || result != text) Fail("places outside 1..3 changed the text", text, places);
        return 0;
    }
    if (!error) {
        const auto dot = result.find('.');
        if (dot == std::string::npos || result.find('.', dot + 1) != std::string::npos ||
            result.size() - dot - 1 != static_cast<std::size_t>(places) ||
            !AllDigits(std::string_view(result).substr(dot + 1)))
            Fail("the result does not end in '.' and exactly P digits", text, places);
    }

    const auto expected = Model(text, places);
    if (!expected && !error) Fail("a text that is no number was rounded", text, places, result);
    if (expected) {
        if (expected->Error) {
            const std::string message = "'" + expected->Text + "' is not a valid integer value";
            if (!error) Fail("expected a conversion error", text, places, result, message);
            if (*error != message)
                Fail("the conversion error names the wrong text", text, places, *error, message);
        } else {
            if (error) Fail("unexpected conversion error", text, places, *error, expected->Text);
            if (result != expected->Text)
                Fail("differs from the arithmetic rounding", text, places, result, expected->Text);
        }
    }
    return 0;
}
