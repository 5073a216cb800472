#include "cli/Printing.h"

#include <cstdio>

namespace cli {

namespace {

// The length of the UTF-8 character that starts at `i`, or 0 when the
// bytes there are not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms and surrogates are not characters either.
    if (length == 3 &&
        ((lead == 0xE0 && byte(i + 1) < 0xA0) || (lead == 0xED && byte(i + 1) >= 0xA0)))
        return 0;
    if (length == 4 &&
        ((lead == 0xF0 && byte(i + 1) < 0x90) || (lead == 0xF4 && byte(i + 1) >= 0x90)))
        return 0;
    return length;
}

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%0*X", prefix, digits, value);
    out += buffer;
}

// Walks the text, handing each whole character to `plain` and each byte
// that must be escaped to `escape`.
template <class Plain, class Escape>
void ForEachPiece(std::string_view text, Plain plain, Escape escape) {
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = Utf8Length(text, i);
        if (length == 0 || c < 0x20 || c == 0x7F) {
            escape(c);
            ++i;
        } else {
            plain(text.substr(i, length));
            i += length;
        }
    }
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    ForEachPiece(
        text,
        [&](std::string_view piece) {
            if (piece == "\"" || piece == "\\") out += '\\';
            out += piece;
        },
        // A byte that is not UTF-8 is given as the character of that number,
        // as Latin-1 would read it: JSON has no way to carry raw bytes.
        [&](unsigned char c) { AppendHex(out, "\\u", c, 4); });
    return out + "\"";
}

std::string Number(std::uint64_t n) {
    return std::to_string(n);
}

} // namespace

std::string Printable(std::string_view text) {
    std::string out;
    ForEachPiece(
        text, [&](std::string_view piece) { out += piece; },
        [&](unsigned char c) {
            switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                AppendHex(out, "\\x", c, 2);
            }
        });
    return out;
}

std::string JsonLine(const InputResult& result) {
    std::string line =
        "{\"input\":" + JsonString(result.Input) + ",\"output\":" + JsonString(result.Output) +
        ",\"outcome\":" + JsonString(result.Outcome) + ",\"status\":" + JsonString(result.Status);
    if (const tarvilo::FixReport* r = result.Report) {
        line += ",\"polylines\":" + Number(r->Polylines) + ",\"lines\":" + Number(r->Lines) +
                ",\"otherEntities\":" + Number(r->OtherEntities) +
                ",\"valuesRounded\":" + Number(r->ValuesRounded) +
                ",\"valuesExact\":" + Number(r->ValuesExact) + ",\"largestChange\":" +
                (r->LargestChange.empty() ? std::string("null") : JsonString(r->LargestChange)) +
                ",\"closedRemoved\":" + Number(r->ClosedRemoved) +
                ",\"polylinesWithoutFlag\":" + Number(r->PolylinesWithoutFlag) +
                ",\"units\":" + JsonString(tarvilo::UnitsName(r->Units)) + ",\"unitsCode\":" +
                (r->Units < 0 ? std::string("null") : std::to_string(r->Units)) +
                ",\"reading\":" + (r->ReadAsPairs ? "\"pairs\"" : "\"lines\"");
    }
    return line + "}";
}

} // namespace cli
