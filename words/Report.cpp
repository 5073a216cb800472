/*
 * Turns the counts and flags of a pass, and the errors that ended one, into sentences. The words
 * come from the catalogue; the code here decides which message fits the numbers and joins the
 * parts. Functions with nothing to tell return an empty result, and WarningLines relies on that
 * when it gathers the separate warnings. The Front passed in decides whether advice names a box of
 * the window or a command line option.
 */
#include "words/Report.h"

#include "common/Text.h"

#include <array>

namespace tarvilo::words {

namespace {

struct UnitNames {
    std::string_view English;
    std::string_view Russian;
};

// By $INSUNITS code, as DXF numbers them.
constexpr std::array<UnitNames, 25> Units = {{
    {"unitless", "без единиц"},
    {"inches", "дюймы"},
    {"feet", "футы"},
    {"miles", "мили"},
    {"millimetres", "миллиметры"},
    {"centimetres", "сантиметры"},
    {"metres", "метры"},
    {"kilometres", "километры"},
    {"microinches", "микродюймы"},
    {"mils", "тысячные дюйма"},
    {"yards", "ярды"},
    {"angstroms", "ангстремы"},
    {"nanometres", "нанометры"},
    {"microns", "микрометры"},
    {"decimetres", "дециметры"},
    {"decametres", "декаметры"},
    {"hectometres", "гектометры"},
    {"gigametres", "гигаметры"},
    {"astronomical units", "астрономические единицы"},
    {"light years", "световые годы"},
    {"parsecs", "парсеки"},
    {"US survey feet", "топографические футы США"},
    {"US survey inches", "топографические дюймы США"},
    {"US survey yards", "топографические ярды США"},
    {"US survey miles", "топографические мили США"},
}};

// Catalogue arguments are texts, so counts pass through here. One gives exactly "1", on which the
// English singular depends.
std::string Number(std::uint64_t n) {
    return std::to_string(n);
}

} // namespace

std::string UnitsName(int units, Language language) {
    if (units < 0) return Say(language, Msg::UnitsNotDeclared);
    if (units >= static_cast<int>(Units.size()))
        return Say(language, Msg::UnitsUnknown, {std::to_string(units)});
    // Only 0 to 24 get this far, so the cast cannot wrap. The code is the index: 1 is inches and 4
    // millimetres, and a row put in between would rename all units after it.
    const UnitNames& names = Units[static_cast<std::size_t>(units)];
    return std::string(language == Language::Russian ? names.Russian : names.English);
}

// Rounding, closed polylines removed and the entity counts are told even at zero, the other parts
// only when they apply. A comma continues a group and a semicolon opens the next, as in "no values
// rounded, 1 closed polyline removed; entities: 2 LWPOLYLINE, 5 LINE, 0 other".
std::string SummaryText(const FixReport& r, Language language) {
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
    // Those corrected; what was left is the warning's.
    if (const std::uint64_t fixed = r.R12Polylines - r.LeftR12Polylines; fixed != 0)
        text += ", " + say(Msg::EntitiesR12Polylines, {Number(fixed)});
    // The total includes those left alone: 10 in blocks with 4 left gives "6 in blocks". The
    // numbers are unsigned, so the part left must not exceed the total.
    if (const std::uint64_t fixed = r.BlockEntities - r.LeftBlockEntities; fixed != 0)
        text += ", " + say(Msg::EntitiesInBlocks, {Number(fixed)});
    if (r.JointsKept != 0) text += ", " + say(Msg::EndsKept, {Number(r.JointsKept)});
    if (r.ZeroLengthDropped != 0)
        text += ", " + say(Msg::ZeroLengthDropped, {Number(r.ZeroLengthDropped)});
    if (r.ReadAsPairs) text += "; " + say(Msg::ReadAsPairs);
    if (!r.JointsChecked) text += "; " + say(Msg::JointsCheckedInPart);
    return text;
}

std::string UnitsWarning(const FixReport& r, Language language) {
    if (!UnitsAreNotMillimetres(r)) return {};
    // Code 1 gives "the drawing's units are inches ($INSUNITS 1), not millimetres: the places
    // round inches".
    return Say(language, Msg::UnitsNotMillimetres,
               {UnitsName(r.Units, language), std::to_string(r.Units)});
}

std::string ShapeWarning(const FixReport& r, Language language, Front front) {
    if (r.ClosedRemovedOther == 0) return {};
    const std::string advice =
        Say(language, front == Front::Window ? Msg::KeepOutlinesByBox : Msg::KeepOutlinesByOption);
    // At least one removed polyline was no circle by now, so a total of 1 means it was that one.
    // The order of the tests matters: 1 of 1 must not reach the "1 of {1}" wording. 3 of 5 falls
    // through to the last.
    if (r.ClosedRemoved == 1) return Say(language, Msg::ShapeTheOne, {advice});
    if (r.ClosedRemovedOther == 1)
        return Say(language, Msg::ShapeOneOf, {Number(r.ClosedRemoved), advice});
    return Say(language, Msg::ShapeSomeOf,
               {Number(r.ClosedRemovedOther), Number(r.ClosedRemoved), advice});
}

std::string JointWarning(const FixReport& r, Language language) {
    if (r.JointsOpened == 0 && r.ZeroLengthMade == 0) return {};
    std::string text;
    if (r.JointsOpened != 0)
        text = Say(language, Msg::JointsOpened,
                   {Number(r.JointsOpened), Decimal(language, r.LargestGap)});
    // An empty text here means that no joint opened, so this sentence stands alone. Otherwise it
    // is shortened to "and made 2 segments of zero length" and joined to the first.
    if (r.ZeroLengthMade != 0) {
        const std::string made = Number(r.ZeroLengthMade);
        text = text.empty() ? Say(language, Msg::ZeroLengthMade, {made})
                            : Say(language, Msg::JointsAndZeroLength,
                                  {text, Say(language, Msg::AndZeroLengthMade, {made})});
    }
    // Wraps what was joined above, so the consequence is told once for both findings. The note on
    // a partial check comes after it, outside the wrapping.
    text = Say(language, Msg::CuttingMayStop, {text});
    if (!r.JointsChecked) {
        text += ' ';
        text += Say(language, Msg::CheckedStartOnly);
    }
    return text;
}

std::string PermissionsWarning(const FixReport& r, Language language) {
    if (!r.PermissionsLost) return {};
    return Say(language, Msg::PermissionsLost);
}

std::string LeftWarning(const FixReport& r, Language language, Front front) {
    const bool r12 = r.LeftR12Polylines != 0;
    const bool blocks = r.LeftBlockEntities != 0;
    if (!r12 && !blocks) return {};
    const bool window = front == Front::Window;
    // The window's box names come from the catalogue; option names are the same in both languages.
    auto name = [&](Msg box, std::string_view option) {
        return window ? Say(language, box) : std::string(option);
    };
    const std::string forR12 = name(Msg::BoxR12Polylines, "--r12-polylines N");
    const std::string forBlocks = name(Msg::BoxBlocks, "--blocks");
    const Msg one = window ? Msg::CorrectedByBox : Msg::CorrectedByOption;
    // One of the two is not zero here, so no blocks means R12 polylines alone, and one name is
    // enough for the advice.
    if (!blocks)
        return Say(language, Msg::LeftR12Polylines,
                   {Number(r.LeftR12Polylines), Say(language, one, {forR12})});
    if (!r12)
        return Say(language, Msg::LeftBlockEntities,
                   {Number(r.LeftBlockEntities), Say(language, one, {forBlocks})});
    const Msg two = window ? Msg::CorrectedByBoxes : Msg::CorrectedByOptions;
    return Say(language, Msg::LeftBoth,
               {Number(r.LeftR12Polylines), Number(r.LeftBlockEntities),
                Say(language, two, {forR12, forBlocks})});
}

std::vector<std::string> WarningLines(const FixReport& r, Language language, Front front) {
    std::vector<std::string> lines;
    // The order of this list is the order of the lines. The functions return bare sentences, and
    // the "warning:" prefix is added here, once for each that is not empty.
    for (const std::string& text :
         {UnitsWarning(r, language), ShapeWarning(r, language, front), JointWarning(r, language),
          PermissionsWarning(r, language), LeftWarning(r, language, front)})
        if (!text.empty()) lines.push_back(Say(language, Msg::Warning, {text}));
    return lines;
}

std::string FailureReason(const FileError& error, Language language) {
    switch (error.Kind) {
    case FileFault::ReadOnly:
        return Say(language, Msg::FaultReadOnly);
    case FileFault::NotFound:
        return Say(language, Msg::FaultNotFound);
    case FileFault::InUse:
        return Say(language, Msg::FaultInUse);
    case FileFault::DiskFull:
        return Say(language, Msg::FaultDiskFull);
    case FileFault::IsFolder:
        return Say(language, Msg::FaultIsFolder);
    default:
        // A fault without a sentence of its own shows the system's error number instead.
        return Say(language, Msg::FaultOther, {std::to_string(error.Code)});
    }
}

std::vector<std::string> FailureLines(const FixReport& r, std::string_view inputPath,
                                      std::string_view outputPath, Language language) {
    if (r.FailedFile == FixReport::File::None) return {};
    // Whichever file failed, if it is not the input it is reported under the output's path.
    const std::string_view path = r.FailedFile == FixReport::File::Input ? inputPath : outputPath;
    return {Say(language, Msg::FailedFileLine, {path}),
            Say(language, Msg::FailureReasonLine, {FailureReason(r.Failure, language)})};
}

// Fixed words that do not depend on the language, unlike FailureReason, which has a sentence for
// the same kinds.
std::string_view FaultName(FileFault fault) {
    switch (fault) {
    case FileFault::ReadOnly:
        return "readOnly";
    case FileFault::NotFound:
        return "notFound";
    case FileFault::InUse:
        return "inUse";
    case FileFault::DiskFull:
        return "diskFull";
    case FileFault::IsFolder:
        return "isFolder";
    default:
        return "other";
    }
}

std::string NotANumber(const EConvertError& error, Language language) {
    // Both slashes and a drive's colon end the folder part, so "C:plan.dxf" and "work/plan.dxf"
    // both give "plan.dxf". A name without any of them is kept whole.
    const std::size_t slash = error.File.find_last_of("/\\:");
    const std::string name = slash == std::string::npos ? error.File : error.File.substr(slash + 1);
    const std::string line = error.Line == 0 ? "?" : Number(error.Line);
    return Say(language, Msg::NotANumber, {error.Value, line, name});
}

// The error's own message comes first, then the value and its place on the next line, in Russian
// whatever language is in use elsewhere.
std::string ConversionErrorBox(const EConvertError& error) {
    return WithFullStop(error.Message) + "\n" + NotANumber(error, Language::Russian);
}

// Plain TextOf is enough, as neither message takes arguments. Other outcomes give an empty view.
std::string_view OutcomeReason(FixOutcome outcome, Language language) {
    switch (outcome) {
    case FixOutcome::BinaryDxf:
        return TextOf(language, Msg::ReasonBinaryDxf);
    case FixOutcome::InputChanged:
        return TextOf(language, Msg::ReasonInputChanged);
    default:
        return {};
    }
}

} // namespace tarvilo::words
