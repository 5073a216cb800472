// The catalogue of tarvilo-cli's messages, and the sentences it builds of a
// pass's report.
#include "cli/Messages.h"
#include "cli/Printing.h"
#include "engine/ChangeReport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace cli {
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
TEST(MessagesTest, EveryMessageIsThereInBothLanguages) {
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

TEST(MessagesTest, ArgumentsArePutInAndTheCountChoosesTheEnglishForm) {
    EXPECT_EQ(Say(Language::English, Msg::ClosedRemoved, {"1"}), "1 closed polyline removed");
    EXPECT_EQ(Say(Language::English, Msg::ClosedRemoved, {"11"}), "11 closed polylines removed");
    EXPECT_EQ(Say(Language::Russian, Msg::ClosedRemoved, {"1"}), "удалено замкнутых полилиний: 1");
    // An argument is put in as it stands, braces and all.
    EXPECT_EQ(Say(Language::English, Msg::PlacesOutOfRange, {"--lines", "{2}"}),
              "--lines takes 1, 2 or 3, not '{2}'");
    EXPECT_EQ(Message({Msg::Skipped, {"a.dxf"}}).In(Language::Russian),
              "пропущен: это исправленная копия a.dxf");
}

// Scripts and tests read the English summary and warnings: the CLI's are
// word for word those the engine writes in English, whatever the counts.
TEST(MessagesTest, EnglishSentencesAreTheEnginesWords) {
    using tarvilo::FixReport;
    FixReport plain;
    plain.Polylines = 2;
    plain.Lines = 1;
    auto with = [&plain](auto change) {
        FixReport r = plain;
        change(r);
        return r;
    };
    const FixReport reports[] = {
        plain,
        with([](FixReport& r) {
            r.ValuesRounded = 1;
            r.LargestChange = "0.0049";
            r.ValuesExact = 1;
            r.ClosedRemoved = r.ClosedRemovedOther = 1;
            r.PolylinesWithoutFlag = 1;
            r.ClosedKept = 1;
            r.R12Polylines = 1;
            r.BlockEntities = 1;
            r.JointsKept = 1;
            r.ZeroLengthDropped = 1;
            r.JointsOpened = 1;
            r.LargestGap = "0.005";
            r.Units = 1;
        }),
        with([](FixReport& r) {
            r.ValuesRounded = 12;
            r.LargestChange = "0.00345";
            r.ValuesExact = 30;
            r.ClosedRemoved = 5;
            r.ClosedRemovedOther = 1;
            r.ClosedRemovedCircles = 4;
            r.PolylinesWithoutFlag = 2;
            r.ClosedKept = 3;
            r.R12Polylines = 4;
            r.BlockEntities = 7;
            r.JointsKept = 2;
            r.ZeroLengthDropped = 3;
            r.ZeroLengthMade = 2;
            r.ReadAsPairs = true;
            r.JointsChecked = false;
            r.Units = 6;
        }),
        with([](FixReport& r) {
            r.ClosedRemoved = r.ClosedRemovedOther = 3;
            r.JointsOpened = 4;
            r.LargestGap = "0.05";
            r.ZeroLengthMade = 1;
            r.Units = 99;
        }),
        with([](FixReport& r) {
            r.ClosedRemoved = 2;
            r.ClosedRemovedOther = 2;
            r.ZeroLengthMade = 1;
            r.JointsChecked = false;
            r.Units = 0; // unitless: no warning
        }),
    };
    for (const FixReport& r : reports) {
        const std::string shown = tarvilo::SummaryText(r);
        EXPECT_EQ(SummaryText(r, Language::English), shown);
        EXPECT_EQ(UnitsWarning(r, Language::English), tarvilo::UnitsWarning(r)) << shown;
        EXPECT_EQ(ShapeWarning(r, Language::English), tarvilo::ShapeWarning(r)) << shown;
        EXPECT_EQ(JointWarning(r, Language::English), tarvilo::JointWarning(r)) << shown;
    }
}

// Russian writes a decimal with a comma, the units by their Russian names,
// and each count after the words it counts.
TEST(MessagesTest, RussianSentences) {
    tarvilo::FixReport r;
    r.ValuesRounded = 3;
    r.LargestChange = "0.0049";
    r.ClosedRemoved = 1;
    r.ClosedRemovedOther = 1;
    r.JointsOpened = 2;
    r.LargestGap = "0.005";
    r.Units = 1;
    EXPECT_EQ(SummaryText(r, Language::Russian),
              "округлено значений: 3 (наибольшее изменение 0,0049), удалено замкнутых "
              "полилиний: 1; объекты: LWPOLYLINE 0, LINE 0, прочие 0");
    EXPECT_EQ(UnitsWarning(r, Language::Russian),
              "единицы чертежа — дюймы ($INSUNITS 1), а не миллиметры: знаки после точки "
              "отсчитаны в них");
    EXPECT_EQ(JointWarning(r, Language::Russian),
              "округление разомкнуло стыков: 2 (наибольший зазор 0,005) — резка может на них "
              "остановиться");
    PreviewResult preview{"pictures\\a_fix.svg", {}, "cannot write pictures\\a_fix.svg"};
    EXPECT_EQ(PreviewErrorText(preview, Language::Russian),
              "рисунок не записан: не удалось записать pictures\\a_fix.svg");
    EXPECT_EQ(PreviewErrorText(preview, Language::English),
              "preview not written: " + preview.Error);
}

} // namespace
} // namespace cli
