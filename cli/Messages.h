// The language tarvilo-cli speaks, and the catalogue's words under the
// names the command line uses. The status texts are the system's own and
// stay as they are (engine/Outcome.h); the JSON report is for scripts and
// stays English whatever the language.
#pragma once

#include "words/Catalogue.h"

#include <optional>
#include <string_view>

namespace cli {

using tarvilo::words::Language;
using tarvilo::words::Message;
using tarvilo::words::Msg;
using tarvilo::words::Say;

// The language TARVILO_LANG forces: "ru" or "en", in either letter case;
// any other value forces none.
std::optional<Language> ForcedLanguage(std::string_view value);

// The language of a POSIX locale: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty decides, Russian when it starts with "ru".
Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages,
                          std::string_view lang);

} // namespace cli
