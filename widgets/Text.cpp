#include "widgets/Text.h"

#include "common/Text.h"

namespace widgets {

namespace {

// Windows-1251 from 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order. The one
// byte the code page leaves unassigned, 0x98, stands for U+0098, as web
// browsers read it.
constexpr char16_t Cp1251High[64] = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',
};

std::u16string Utf16FromCp1251(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += byte;
        else if (byte < 0xC0)
            out += Cp1251High[byte - 0x80];
        else
            out += static_cast<char16_t>(u'\u0410' + (byte - 0xC0));
    }
    return out;
}

} // namespace

std::u16string DisplayText(std::string_view text) {
    return tarvilo::IsUtf8(text) ? tarvilo::Utf16FromUtf8(text) : Utf16FromCp1251(text);
}

std::u16string WrapText(std::u16string_view text, std::size_t width) {
    std::u16string out(text);
    std::size_t length = 0;                   // characters on the line so far
    std::size_t space = std::u16string::npos; // the line's last place to break
    std::size_t afterSpace = 0;               // characters after that place
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char16_t c = out[i];
        if (c == u'\n') {
            length = 0;
            space = std::u16string::npos;
            continue;
        }
        // The second half of a surrogate pair is no character of its own.
        if (c >= 0xDC00 && c <= 0xDFFF) continue;
        ++length;
        // A dash stays with the word before it: the space before one is no
        // place to break.
        const bool dashNext =
            i + 1 < out.size() && (out[i + 1] == u'\u2014' || out[i + 1] == u'\u2013');
        if (c == u' ' && !dashNext) {
            if (length > width) {
                // The line is full up to here: this space ends it.
                out[i] = u'\n';
                length = 0;
                space = std::u16string::npos;
            } else {
                space = i;
                afterSpace = 0;
            }
            continue;
        }
        ++afterSpace;
        if (length > width && space != std::u16string::npos) {
            out[space] = u'\n';
            length = afterSpace;
            space = std::u16string::npos;
        }
    }
    return out;
}

std::u16string TipText(std::string_view hint) {
    return WrapText(DisplayText(hint), TipLineLength);
}

std::vector<TFilterEntry> FilterEntries(std::string_view filter) {
    std::vector<TFilterEntry> entries;
    while (!filter.empty()) {
        const std::size_t bar = filter.find('|');
        if (bar == std::string_view::npos) break;
        const std::string_view description = filter.substr(0, bar);
        filter.remove_prefix(bar + 1);
        const std::size_t next = filter.find('|');
        entries.push_back({std::string(description), std::string(filter.substr(0, next))});
        filter.remove_prefix(next == std::string_view::npos ? filter.size() : next + 1);
    }
    return entries;
}

} // namespace widgets
