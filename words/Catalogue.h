// Every sentence the programs say, keyed, each written once in English and
// once in Russian: what a pass changed and the warnings about it, the
// reasons of its outcomes, refusals, what became of a picture, and the
// command line's usage texts. Callers keep reports and errors as data and
// ask here for the words in the user's language; the choice of that
// language is theirs. The status texts are the engine's own and stay in its
// table of outcomes (engine/Outcome.h).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvilo::words {

enum class Language { English, Russian };

enum class Msg : std::size_t {
    Help,
    UsageHint,
    // Usage errors.
    NoInput,
    UnknownOption,
    TakesNoValue,
    NeedsPlaces,
    PlacesOutOfRange,
    OutputNeedsPath,
    OutputWithOneInput,
    PreviewNeedsPath,
    PreviewNotStandardOutput,
    PreviewNeedsFolder,
    ReportNeedsForm,
    ReportFormUnknown,
    KeepJointsNeedsFile,
    // What became of an input the pass did not run on, or failed in.
    Skipped,
    RefusedOutputTaken,
    RefusedOutputIsInput,
    RefusedPreviewIsInput,
    RefusedPreviewIsOtherInput,
    RefusedPreviewIsOutput,
    RefusedPreviewIsOtherOutput,
    RefusedPreviewTaken,
    InternalError,
    InternalErrorUnknown,
    NotANumber,
    // What the user can do about an outcome whose status does not say.
    ReasonBinaryDxf,
    ReasonInputChanged,
    // The summary of a pass: its parts, joined by ", " and "; ".
    NoValuesRounded,
    ValuesRounded,
    ValuesExact,
    ClosedRemoved,
    PolylinesWithoutFlag,
    ClosedKept,
    Entities,
    EntitiesR12Polylines,
    EntitiesInBlocks,
    EndsKept,
    ZeroLengthDropped,
    ReadAsPairs,
    JointsCheckedInPart,
    // The drawing's units, beside the names of those DXF defines.
    UnitsNotDeclared,
    UnitsUnknown,
    // Warnings.
    Warning,
    UnitsNotMillimetres,
    ShapeTheOne,
    ShapeOneOf,
    ShapeSomeOf,
    KeepOutlinesByOption,
    KeepOutlinesByBox,
    JointsOpened,
    ZeroLengthMade,
    AndZeroLengthMade,
    JointsAndZeroLength,
    CuttingMayStop,
    CheckedStartOnly,
    PermissionsLost,
    LeftR12Polylines,
    LeftBlockEntities,
    LeftBoth,
    CorrectedByOption,
    CorrectedByOptions,
    CorrectedByBox,
    CorrectedByBoxes,
    BoxR12Polylines,
    BoxBlocks,
    // The file a pass could not use, and the system's reason.
    FailedFileLine,
    FailureReasonLine,
    FaultReadOnly,
    FaultNotFound,
    FaultInUse,
    FaultDiskFull,
    FaultIsFolder,
    FaultOther,
    // The picture.
    PreviewLine,
    VerticesMoved,
    PreviewFirstPartOnly,
    PreviewNotWritten,
    PreviewCannotCreate,
    PreviewCannotWrite,
    // The window's own.
    WindowCompletedWithWarnings,
    Count
};

inline constexpr std::size_t MessageCount = static_cast<std::size_t>(Msg::Count);

// One message in both languages. "{1}", "{2}"... stand for its arguments.
// A count's noun in English takes the singular when {1} is 1: EnglishOne,
// when given, is the text then. A Russian text names a count after a colon
// ("удалено замкнутых полилиний: 3"), which reads right for any number, and
// binds a count to its words with a no-break space, so that a line that
// wraps never parts them.
struct CatalogueEntry {
    Msg Id;
    std::size_t Arguments;
    std::string_view English;
    std::string_view Russian;
    std::string_view EnglishOne = {};
};

// Every message, in the order of Msg.
std::span<const CatalogueEntry> Catalogue();

std::string_view TextOf(Language language, Msg id);

// The message in the language, its arguments put in.
std::string Say(Language language, Msg id, std::initializer_list<std::string_view> arguments = {});

// A message told later, or in both languages: a usage error, or a refusal
// that the JSON report carries in English and the line in the user's.
struct Message {
    Msg Id;
    std::vector<std::string> Arguments = {};

    std::string In(Language language) const;
};

// "0.0041" as the language writes a decimal: "0,0041" in Russian.
std::string Decimal(Language language, std::string_view number);

} // namespace tarvilo::words
