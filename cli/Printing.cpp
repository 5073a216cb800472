#include "cli/Printing.h"

#include "common/Text.h"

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
                ",\"closedRemovedCircles\":" + Number(r->ClosedRemovedCircles) +
                ",\"closedRemovedOther\":" + Number(r->ClosedRemovedOther) +
                ",\"closedKept\":" + Number(r->ClosedKept) +
                ",\"r12Polylines\":" + Number(r->R12Polylines) +
                ",\"blockEntities\":" + Number(r->BlockEntities) +
                ",\"polylinesWithoutFlag\":" + Number(r->PolylinesWithoutFlag) +
                ",\"jointsOpened\":" + Number(r->JointsOpened) + ",\"largestGap\":" +
                (r->LargestGap.empty() ? std::string("null") : JsonString(r->LargestGap)) +
                ",\"zeroLengthMade\":" + Number(r->ZeroLengthMade) +
                ",\"jointsChecked\":" + (r->JointsChecked ? "true" : "false") +
                ",\"jointsKept\":" + Number(r->JointsKept) +
                ",\"zeroLengthDropped\":" + Number(r->ZeroLengthDropped) +
                ",\"units\":" + JsonString(tarvilo::UnitsName(r->Units)) + ",\"unitsCode\":" +
                (r->Units < 0 ? std::string("null") : std::to_string(r->Units)) +
                ",\"reading\":" + (r->ReadAsPairs ? "\"pairs\"" : "\"lines\"");
    }
    if (!result.Reason.empty()) line += ",\"reason\":" + JsonString(result.Reason);
    if (result.PermissionsLost) line += ",\"permissionsKept\":false";
    if (const PreviewResult* p = result.Preview) {
        const tarvilo::preview::Geometry::Counts& c = p->Counts;
        line += ",\"preview\":";
        if (p->Error.empty()) {
            line += "{\"path\":" + JsonString(p->Path) + ",\"kept\":" + Number(c.Kept) +
                    ",\"removed\":" + Number(c.Removed) + ",\"moved\":" + Number(c.Moved) +
                    ",\"complete\":" + (c.Complete ? "true" : "false") + "}";
        } else {
            line += "null,\"previewError\":" + JsonString(p->Error);
        }
    }
    return line + "}";
}

std::string SummaryText(const tarvilo::FixReport& r, Language language) {
    auto say = [language](Msg id, std::initializer_list<std::string_view> arguments = {}) {
        return Say(language, id, arguments);
    };
    std::string text = r.ValuesRounded == 0
                           ? say(Msg::NoValuesRounded)
                           : say(Msg::ValuesRounded,
                                 {Number(r.ValuesRounded), Decimal(language, r.LargestChange)});
    if (r.ValuesExact != 0) text += ", " + say(Msg::ValuesExact, {Number(r.ValuesExact)});
    text += ", " + say(Msg::ClosedRemoved, {Number(r.ClosedRemoved)});
    if (r.PolylinesWithoutFlag != 0)
        text += ", " + say(Msg::PolylinesWithoutFlag, {Number(r.PolylinesWithoutFlag)});
    if (r.ClosedKept != 0) text += ", " + say(Msg::ClosedKept, {Number(r.ClosedKept)});
    text +=
        "; " + say(Msg::Entities, {Number(r.Polylines), Number(r.Lines), Number(r.OtherEntities)});
    if (r.R12Polylines != 0)
        text += ", " + say(Msg::EntitiesR12Polylines, {Number(r.R12Polylines)});
    if (r.BlockEntities != 0) text += ", " + say(Msg::EntitiesInBlocks, {Number(r.BlockEntities)});
    if (r.JointsKept != 0) text += ", " + say(Msg::EndsKept, {Number(r.JointsKept)});
    if (r.ZeroLengthDropped != 0)
        text += ", " + say(Msg::ZeroLengthDropped, {Number(r.ZeroLengthDropped)});
    if (r.ReadAsPairs) text += "; " + say(Msg::ReadAsPairs);
    if (!r.JointsChecked) text += "; " + say(Msg::JointsCheckedInPart);
    return text;
}

std::string UnitsWarning(const tarvilo::FixReport& r, Language language) {
    if (!tarvilo::UnitsAreNotMillimetres(r)) return {};
    const std::string units = language == Language::Russian ? tarvilo::UnitsNameRussian(r.Units)
                                                            : tarvilo::UnitsName(r.Units);
    return Say(language, Msg::UnitsNotMillimetres, {units, std::to_string(r.Units)});
}

std::string ShapeWarning(const tarvilo::FixReport& r, Language language) {
    if (r.ClosedRemovedOther == 0) return {};
    if (r.ClosedRemoved == 1) return Say(language, Msg::ShapeTheOne);
    if (r.ClosedRemovedOther == 1) return Say(language, Msg::ShapeOneOf, {Number(r.ClosedRemoved)});
    return Say(language, Msg::ShapeSomeOf, {Number(r.ClosedRemovedOther), Number(r.ClosedRemoved)});
}

std::string JointWarning(const tarvilo::FixReport& r, Language language) {
    if (r.JointsOpened == 0 && r.ZeroLengthMade == 0) return {};
    std::string text;
    if (r.JointsOpened != 0)
        text = Say(language, Msg::JointsOpened,
                   {Number(r.JointsOpened), Decimal(language, r.LargestGap)});
    if (r.ZeroLengthMade != 0) {
        const bool alone = text.empty();
        if (!alone) text += ' ';
        text += Say(language, alone ? Msg::ZeroLengthMade : Msg::AndZeroLengthMade,
                    {Number(r.ZeroLengthMade)});
    }
    text = Say(language, Msg::CuttingMayStop, {text});
    if (!r.JointsChecked) {
        text += ' ';
        text += Say(language, Msg::CheckedStartOnly);
    }
    return text;
}

std::string PermissionsWarning(const tarvilo::FixReport& r, Language language) {
    return language == Language::Russian ? tarvilo::PermissionsWarningRussian(r)
                                         : tarvilo::PermissionsWarning(r);
}

std::string PreviewText(const PreviewResult& preview, Language language) {
    const tarvilo::preview::Geometry::Counts& c = preview.Counts;
    std::string text = Say(language, Msg::PreviewLine,
                           {preview.Path, Number(c.Kept), Number(c.Removed),
                            Say(language, Msg::VerticesMoved, {Number(c.Moved)})});
    if (!c.Complete) text += "; " + Say(language, Msg::PreviewFirstPartOnly);
    return text;
}

std::string PreviewErrorText(const PreviewResult& preview, Language language) {
    // The picture's writer says why in English words, which the JSON report
    // carries as they are; its two reasons are told here in the user's language.
    if (preview.Error == "cannot create " + preview.Path)
        return Say(language, Msg::PreviewCannotCreate, {preview.Path});
    if (preview.Error == "cannot write " + preview.Path)
        return Say(language, Msg::PreviewCannotWrite, {preview.Path});
    return Say(language, Msg::PreviewNotWritten, {preview.Error});
}

} // namespace cli
