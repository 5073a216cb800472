// The catalogue of sentences: every key in both languages with the same
// arguments, and how arguments are put in.
#include "words/Catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace tarvilo::words {
namespace {

// The argument numbers a text puts in: {1} gives 1.
std::set<int> PlaceholdersOf(std::string_view text) {
    std::set<int> found;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '9')
            found.insert(text[i + 1] - '0');
    return found;
}

// Every message is there in both languages, each text puts in exactly the
// arguments its callers give, and no Russian text is the English one left
// untranslated.
TEST(CatalogueTest, EveryMessageIsThereInBothLanguages) {
    ASSERT_EQ(Catalogue().size(), MessageCount);
    for (std::size_t i = 0; i < MessageCount; ++i) {
        const CatalogueEntry& entry = Catalogue()[i];
        const Msg id = static_cast<Msg>(i);
        SCOPED_TRACE("message " + std::to_string(i) + ": " + std::string(entry.English));
        EXPECT_EQ(entry.Id, id);
        EXPECT_FALSE(TextOf(Language::English, id).empty());
        EXPECT_FALSE(TextOf(Language::Russian, id).empty());
        EXPECT_NE(entry.Russian, entry.English);
        std::set<int> expected;
        for (int n = 1; n <= static_cast<int>(entry.Arguments); ++n)
            expected.insert(n);
        EXPECT_EQ(PlaceholdersOf(entry.English), expected);
        EXPECT_EQ(PlaceholdersOf(entry.Russian), expected);
        if (!entry.EnglishOne.empty()) {
            EXPECT_EQ(PlaceholdersOf(entry.EnglishOne), expected);
            // The form for one is chosen by {1}, which must then be a count.
            EXPECT_GE(entry.Arguments, 1u);
        }
    }
}

TEST(CatalogueTest, ArgumentsArePutInAndTheCountChoosesTheEnglishForm) {
    EXPECT_EQ(Say(Language::English, Msg::ClosedRemoved, {"1"}), "1 closed polyline removed");
    EXPECT_EQ(Say(Language::English, Msg::ClosedRemoved, {"11"}), "11 closed polylines removed");
    EXPECT_EQ(Say(Language::Russian, Msg::ClosedRemoved, {"1"}),
              "удалено замкнутых полилиний:\u00A01");
    // An argument is put in as it stands, braces and all.
    EXPECT_EQ(Say(Language::English, Msg::PlacesOutOfRange, {"--lines", "{2}"}),
              "--lines takes 1, 2 or 3, not '{2}'");
    EXPECT_EQ(Message({Msg::Skipped, {"a.dxf"}}).In(Language::Russian),
              "пропущен: это исправленная копия a.dxf");
    EXPECT_EQ(Decimal(Language::Russian, "0.0049"), "0,0049");
    EXPECT_EQ(Decimal(Language::English, "0.0049"), "0.0049");
}

} // namespace
} // namespace tarvilo::words
