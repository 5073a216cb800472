/*
 * Checks, converts, trims and cuts text byte by byte. Utf8Length alone decides what is
 * well-formed: DecodeUtf8 asks it, and IsUtf8 and Utf16FromUtf8 walk the text through DecodeUtf8.
 * CutAtCharacter and StartOfLastCharacters do not validate; they only step back over continuation
 * bytes. The functions that return a string_view point into the caller's text, which must outlive
 * the result.
 */
#include "common/Text.h"

#include <optional>

namespace tarvilo {

namespace {

constexpr char16_t Replacement = u'\uFFFD';

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 sequence at text[at], advancing
// `at` past it; nothing, and `at` past one byte, where none starts there.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
    const std::size_t length = Utf8Length(text, at);
    if (length == 0) {
        ++at;
        return std::nullopt;
    }
    // Indexed by sequence length, this keeps the payload bits of the lead byte; slot 0 is never
    // used, as length 0 has already returned. For E2 82 AC the lead gives 2, the next byte makes
    // it 0x82, and the last 0x20AC.
    constexpr unsigned LeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(text[at]) & LeadBits[length];
    for (std::size_t i = 1; i < length; ++i)
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    at += length;
    return point;
}

void AppendUtf16(std::u16string& out, char32_t point) {
    if (point < 0x10000) {
        out += static_cast<char16_t>(point);
    } else {
        // The remaining 20 bits are split into two halves of ten: U+1F600 leaves 0xF600, which
        // gives D83D and DE00.
        point -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (point >> 10));
        out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    }
}

// Does not check for surrogates: Utf8FromUtf16 replaces lone ones before calling. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

} // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Covers empty text and text of spaces alone; substr would throw if given npos as its start.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// `i` must be less than text.size(), because the lead byte is read before any length check.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and F5 upwards
    // would pass U+10FFFF, so all of these give 0.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if (!IsContinuation(text[i + k])) return 0;
    // After E0, a second byte below A0 would encode something under U+0800, which fits in two
    // bytes. After ED, A0 and above would give the surrogates D800 to DFFF.
    if (length == 3 &&
        ((lead == 0xE0 && byte(i + 1) < 0xA0) || (lead == 0xED && byte(i + 1) >= 0xA0)))
        return 0;
    // F0 with a second byte below 90 is overlong, under U+10000; F4 with 90 or more starts at
    // U+110000.
    if (length == 4 &&
        ((lead == 0xF0 && byte(i + 1) < 0x90) || (lead == 0xF4 && byte(i + 1) >= 0x90)))
        return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (!DecodeUtf8(text, at)) return false;
    return true;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for any input: no character takes more UTF-16 units than it had bytes, and a bad byte
    // becomes one unit.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
        AppendUtf16(out, DecodeUtf8(text, at).value_or(Replacement));
    return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char32_t point = unit;
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end falls through to the replacement. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, and the extra step skips the low half.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            point = 0x10000 + ((unit - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            point = Replacement;
        }
        AppendUtf8(out, point);
    }
    return out;
}

std::string_view CutAtCharacter(std::string_view text, std::size_t bytes) {
    // Also keeps text[bytes] below in range.
    if (bytes >= text.size()) return text;
    // Looks at the first byte to be dropped: if it continues a character, the cut moves back to
    // that character's lead. Cutting C3 A9 at 1 therefore gives an empty text.
    while (bytes > 0 && IsContinuation(text[bytes]))
        --bytes;
    return text.substr(0, bytes);
}

std::size_t StartOfLastCharacters(std::string_view text, std::size_t count) {
    std::size_t start = text.size();
    for (std::size_t taken = 0; taken < count; ++taken) {
        if (start == 0) return std::string_view::npos;
        // Steps onto the last byte of a character, then back to its lead. For "a" followed by C3
        // A9 and a count of 1, start goes from 3 to 2 to 1. A count of 0 returns the text's size.
        --start;
        while (start > 0 && IsContinuation(text[start]))
            --start;
    }
    return start;
}

std::size_t FileNameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of(FolderSeparators);
    // A path that ends in a separator gives its own size, that is, an empty name.
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::string WithFullStop(std::string message) {
    // The unsigned cast puts non-ASCII bytes above "."; as a signed char they would be negative
    // and get no stop. A message that already ends in "." is left alone.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

std::string CountOf(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

} // namespace tarvilo
