#include "preview/SvgText.h"

#include <algorithm>
#include <charconv>

namespace tarvilo::preview {

namespace {

// The length of the UTF-8 character at `i` that XML takes, or 0.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return lead >= 0x20 ? 1 : 0;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    const unsigned char second = byte(i + 1);
    if (length == 3 && ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)))
        return 0; // overlong, or a surrogate
    if (length == 3 && lead == 0xEF && second == 0xBF && byte(i + 2) >= 0xBE)
        return 0; // U+FFFE and U+FFFF are no XML characters
    if (length == 4 && ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)))
        return 0;
    return length;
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
    if (text.find('.') != std::string_view::npos) {
        text.remove_suffix(text.size() - 1 - text.find_last_not_of('0'));
        if (text.back() == '.') text.remove_suffix(1);
    }
    if (text == "-0") text = "0";
    const char last = out.empty() ? ' ' : out.back();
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
        while (end < text.size() && text[end] != ' ' &&
               (length < columns || !StartsCharacter(text[end])))
            length += StartsCharacter(text[end++]);
        std::string_view word = text.substr(0, end);
        text.remove_prefix(end < text.size() && text[end] == ' ' ? end + 1 : end);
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
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

} // namespace tarvilo::preview
