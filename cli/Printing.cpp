/*
 * Builds the tool's output strings: text made printable on one line, a JSON object for one input,
 * and a one-line summary of a preview. Printable and JsonString both run through ForEachPiece,
 * which lets Utf8Length decide what is a whole character, so they differ only in how they write a
 * piece or an escape. JsonLine grows one string from left to right. Each optional section brings
 * its own leading comma and depends on a pointer, text or flag in the result, so the objects
 * behind those pointers must still be alive during the call.
 */
#include "cli/Printing.h"

#include "common/Text.h"
#include "words/Report.h"

#include <cstdio>

namespace cli {

namespace {

using tarvilo::Utf8Length;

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
        // Utf8Length accepts control bytes as one-byte characters, so they need their own test
        // here. After a bad byte the walk moves on by one byte only: C3 followed by "(" escapes C3
        // and still hands over "(" as plain.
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
            // Only the quote and the backslash need a backslash here, since control bytes go to
            // the other function. A multi-byte piece equals neither and is copied whole.
            if (piece == "\"" || piece == "\\") out += '\\';
            out += piece;
        },
        // A byte that is not UTF-8 is given as the character of that number,
        // as Latin-1 would read it: JSON has no way to carry raw bytes.
        [&](unsigned char c) { AppendHex(out, "\\u", c, 4); });
    return out + "\"";
}

// Makes a string before anything is joined: adding a bare integer to a literal would move a
// pointer instead. The parameter is unsigned, so a value that can be negative must not come
// through here.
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
            // Reached by the remaining control bytes, by 7F and by bytes that are not UTF-8: ESC
            // becomes \x1B.
            default:
                AppendHex(out, "\\x", c, 2);
            }
        });
    return out;
}

std::string JsonLine(const InputResult& result) {
    // These four keys are present for every input, whatever its outcome, and they open the object
    // that the last line closes.
    std::string line =
        "{\"input\":" + JsonString(result.Input) + ",\"output\":" + JsonString(result.Output) +
        ",\"outcome\":" + JsonString(result.Outcome) + ",\"status\":" + JsonString(result.Status);
    // Without a report the keys below are left out altogether, not written as zeros, so a reader
    // can tell "nothing read" from "nothing found".
    if (const tarvilo::FixReport* r = result.Report) {
        // An empty LargestChange or LargestGap becomes a JSON null, without quotes. Units is
        // signed: a negative code gives null for unitsCode, which is why it goes to std::to_string
        // directly and not through Number.
        line +=
            ",\"polylines\":" + Number(r->Polylines) + ",\"lines\":" + Number(r->Lines) +
            ",\"otherEntities\":" + Number(r->OtherEntities) +
            ",\"valuesRounded\":" + Number(r->ValuesRounded) +
            ",\"valuesExact\":" + Number(r->ValuesExact) + ",\"largestChange\":" +
            (r->LargestChange.empty() ? std::string("null") : JsonString(r->LargestChange)) +
            ",\"closedRemoved\":" + Number(r->ClosedRemoved) +
            ",\"closedRemovedCircles\":" + Number(r->ClosedRemovedCircles) +
            ",\"closedRemovedOther\":" + Number(r->ClosedRemovedOther) +
            ",\"closedKept\":" + Number(r->ClosedKept) +
            ",\"r12Polylines\":" + Number(r->R12Polylines) +
            ",\"blockEntities\":" + Number(r->BlockEntities) +
            ",\"leftR12Polylines\":" + Number(r->LeftR12Polylines) +
            ",\"leftBlockEntities\":" + Number(r->LeftBlockEntities) +
            ",\"polylinesWithoutFlag\":" + Number(r->PolylinesWithoutFlag) +
            ",\"jointsOpened\":" + Number(r->JointsOpened) + ",\"largestGap\":" +
            (r->LargestGap.empty() ? std::string("null") : JsonString(r->LargestGap)) +
            ",\"zeroLengthMade\":" + Number(r->ZeroLengthMade) +
            ",\"jointsChecked\":" + (r->JointsChecked ? "true" : "false") +
            ",\"jointsKept\":" + Number(r->JointsKept) +
            ",\"zeroLengthDropped\":" + Number(r->ZeroLengthDropped) +
            ",\"units\":" + JsonString(tarvilo::words::UnitsName(r->Units, Language::English)) +
            ",\"unitsCode\":" + (r->Units < 0 ? std::string("null") : std::to_string(r->Units)) +
            ",\"reading\":" + (r->ReadAsPairs ? "\"pairs\"" : "\"lines\"");
    }
    if (!result.Reason.empty()) line += ",\"reason\":" + JsonString(result.Reason);
    // The key appears only with the value false; its absence means that no loss was recorded.
    if (result.PermissionsLost) line += ",\"permissionsKept\":false";
    if (const tarvilo::FixReport* f = result.Failure) {
        // Run::Correct sets Failure only when FailedFile is not None, so whatever is not Input is
        // told as the output. The same choice picks the path below.
        const bool input = f->FailedFile == tarvilo::FixReport::File::Input;
        // The kind is put between quotes without escaping, so FaultName's texts must hold no
        // quote, backslash or control byte.
        line += ",\"systemReason\":{\"file\":" + std::string(input ? "\"input\"" : "\"output\"") +
                ",\"path\":" + JsonString(input ? result.Input : result.Output) + ",\"kind\":\"" +
                std::string(tarvilo::words::FaultName(f->Failure.Kind)) +
                "\",\"code\":" + std::to_string(f->Failure.Code) + "}";
    }
    if (const PreviewResult* p = result.Preview) {
        const tarvilo::preview::Geometry::Counts& c = p->Counts;
        line += ",\"preview\":";
        // A failed picture still gives the "preview" key, as null, followed by "previewError" with
        // the reason in English; the counts are then left out.
        if (p->Outcome == tarvilo::words::PreviewOutcome::Written) {
            line += "{\"path\":" + JsonString(p->Path) + ",\"kept\":" + Number(c.Kept) +
                    ",\"removed\":" + Number(c.Removed) + ",\"moved\":" + Number(c.Moved) +
                    ",\"complete\":" + (c.Complete ? "true" : "false") + "}";
        } else {
            line +=
                "null,\"previewError\":" +
                JsonString(tarvilo::words::PreviewFailure(p->Outcome, p->Path, Language::English));
        }
    }
    return line + "}";
}

std::string PreviewText(const PreviewResult& preview, Language language) {
    const tarvilo::preview::Geometry::Counts& c = preview.Counts;
    // The phrase for moved vertices is worded first by its own message and then handed to the
    // outer one as a finished argument.
    std::string text = Say(language, Msg::PreviewLine,
                           {preview.Path, Number(c.Kept), Number(c.Removed),
                            Say(language, Msg::VerticesMoved, {Number(c.Moved)})});
    if (!c.Complete) text += "; " + Say(language, Msg::PreviewFirstPartOnly);
    return text;
}

} // namespace cli
