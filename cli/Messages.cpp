/*
 * Picks the language from text the caller supplies, reading no environment itself: ForcedLanguage
 * may decline to choose, while LanguageOfLocale falls back to English.
 */
#include "cli/Messages.h"

namespace cli {

namespace {

// Whether the text starts with the letters, given in lower case, in either case.
bool StartsWithLetters(std::string_view text, std::string_view letters) {
    if (text.size() < letters.size()) return false;
    // Setting bit 0x20 lowers an ASCII capital: 'R' (0x52) becomes 'r' (0x72).
    for (std::size_t i = 0; i < letters.size(); ++i)
        if ((text[i] | 0x20) != letters[i]) return false;
    return true;
}

} // namespace

std::optional<Language> ForcedLanguage(std::string_view value) {
    if (value.size() != 2) return std::nullopt;
    if (StartsWithLetters(value, "ru")) return Language::Russian;
    if (StartsWithLetters(value, "en")) return Language::English;
    return std::nullopt;
}

Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages,
                          std::string_view lang) {
    // The first non-empty value ends the search: LC_ALL "C" gives English even when LANG is
    // "ru_RU.UTF-8".
    for (std::string_view locale : {lcAll, lcMessages, lang})
        if (!locale.empty())
            return StartsWithLetters(locale, "ru") ? Language::Russian : Language::English;
    return Language::English;
}

} // namespace cli
