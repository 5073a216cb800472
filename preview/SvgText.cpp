/*
 * Turns numbers and text into the strings an SVG document is made of. A number looks at the last
 * character already written to decide whether it needs a blank, so a path's numbers must be
 * appended in their final order. Text is escaped one UTF-8 character at a time, and wrapping
 * counts characters, not bytes.
 */
#include "preview/SvgText.h"

#include "common/Text.h"

#include <charconv>

namespace tarvilo::preview {

namespace {

// The length of the UTF-8 character at `i` that XML takes, or 0.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Tab and line breaks are refused here too, so they come out as "?".
    if (lead < 0x20) return 0;
    // U+FFFE and U+FFFF are no XML characters.
    if (lead == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        static_cast<unsigned char>(text[i + 2]) >= 0xBE)
        return 0;
    return Utf8Length(text, i);
}

bool StartsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

} // namespace

void AppendNumber(std::string& out, double value, int places) {
    char buffer[400]; // 1e300 in fixed notation, with room for the places
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    if (error != std::errc()) end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // Trailing zeros go, then a bare point: "12.500" becomes "12.5" and "3.00" becomes "3".
    // Without the test for a point, "100" would shrink to "1".
    if (text.find('.') != std::string_view::npos) {
        text.remove_suffix(text.size() - 1 - text.find_last_not_of('0'));
        if (text.back() == '.') text.remove_suffix(1);
    }
    // -0.001 at two places ends up as "-0". It must lose its sign before the next check, which
    // takes a sign for a separator.
    if (text == "-0") text = "0";
    const char last = out.empty() ? ' ' : out.back();
    // After "10", a 5 needs the blank, while -5 may follow directly as "10-5".
    if (text.front() != '-' && ((last >= '0' && last <= '9') || last == '.')) out += ' ';
    out += text;
}

std::string Exact(double value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharacterLength(text, i);
        if (length == 0) {
            // Just one byte is passed over, so the byte after it is judged afresh.
            out += '?';
            ++i;
            continue;
        }
        switch (text[i]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.append(text.substr(i, length));
        }
        i += length;
    }
}

std::vector<std::string> Wrap(std::string_view text, std::size_t columns) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t width = 0;
    while (!text.empty()) {
        std::size_t end = 0, length = 0;
        // A word is cut only before a character's first byte, which keeps UTF-8 sequences whole.
        // `columns` must be at least 1, or a word would never be consumed.
        while (end < text.size() && text[end] != ' ' &&
               (length < columns || !StartsCharacter(text[end])))
            length += StartsCharacter(text[end++]);
        std::string_view word = text.substr(0, end);
        text.remove_prefix(end < text.size() && text[end] == ' ' ? end + 1 : end);
        // With 4 columns, "ab cdefgh" gives "ab", "cdef" and "gh". A cut piece fills its line, so
        // the rest of the word is never joined to it with a blank.
        if (width != 0 && width + 1 + length > columns) {
            lines.push_back(std::move(line));
            line.clear();
            width = 0;
        }
        if (width != 0) {
            line += ' ';
            ++width;
        }
        line.append(word);
        width += length;
    }
    // Empty text still gives one line, an empty one.
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

} // namespace tarvilo::preview
