// Every sentence tarvilo-cli writes, in English and in Russian, and the
// choice between the two. The status texts are the system's own and stay as
// they are (engine/Outcome.h); the JSON report is for scripts and stays
// English whatever the language.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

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
    // Warnings.
    Warning,
    UnitsNotMillimetres,
    ShapeTheOne,
    ShapeOneOf,
    ShapeSomeOf,
    JointsOpened,
    ZeroLengthMade,
    AndZeroLengthMade,
    CuttingMayStop,
    CheckedStartOnly,
    // The picture.
    PreviewLine,
    VerticesMoved,
    PreviewFirstPartOnly,
    PreviewCannotCreate,
    PreviewCannotWrite,
    PreviewNotWritten,
    Count
};

inline constexpr std::size_t MessageCount = static_cast<std::size_t>(Msg::Count);

// One message in both languages. "{1}", "{2}"... stand for its arguments.
// A count's noun in English takes the singular when {1} is 1: EnglishOne,
// when given, is the text then. A Russian text names a count after a colon
// ("удалено замкнутых полилиний: 3"), which reads right for any number.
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

// The language TARVILO_LANG forces: "ru" or "en", in either letter case;
// any other value forces none.
std::optional<Language> ForcedLanguage(std::string_view value);

// The language of a POSIX locale: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty decides, Russian when it starts with "ru".
Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages,
                          std::string_view lang);

// "0.0041" as the language writes a decimal: "0,0041" in Russian.
std::string Decimal(Language language, std::string_view number);

} // namespace cli
