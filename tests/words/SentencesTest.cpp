// The sentences made of a report, an outcome and a picture: the English
// word for word as scripts and the pictures have always read it, the
// Russian as tarvilo-cli and the window both say it.
#include "words/Preview.h"
#include "words/Report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvilo::words {
namespace {

// Two bytes in UTF-8, so code that looks for it or steps back over it goes by NoBreak.size(), not
// by one character.
constexpr std::string_view NoBreak = "\u00A0";

// Reports from every count zero to every count set, with every form of
// each warning among them.
struct Row {
    // Goes to SCOPED_TRACE, so a failed comparison says which report it was made from.
    const char* Name;
    FixReport Report;
};

// Takes any callable that changes a FixReport in place and gives back the changed report.
// Polylines and Lines are set before the change runs, which is why the expected summaries all read
// "2 LWPOLYLINE, 1 LINE"; a row that needs other numbers can overwrite them.
template <class Change> FixReport With(Change change) {
    FixReport r;
    r.Polylines = 2;
    r.Lines = 1;
    change(r);
    return r;
}

// The tests reach these rows by position: EnglishStaysWordForWord pairs row i with told[i], and
// RussianSentences takes rows 1 to 4 by number. A new row therefore goes at the end, with its
// English added to told.
const Row Reports[] = {
    {"nothing changed", With([](FixReport&) {})},
    {"every count one", With([](FixReport& r) {
         r.ValuesRounded = 1;
         r.LargestChange = "0.0049";
         r.ValuesExact = 1;
         // The only closed polyline removed is not a circle, so the warning speaks of "the closed
         // polyline removed" and not of "1 of 1".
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
         r.PermissionsLost = true;
     })},
    {"many of each", With([](FixReport& r) {
         r.ValuesRounded = 12;
         r.LargestChange = "0.00345";
         r.ValuesExact = 30;
         // The five removed are one other shape and four circles. The warning counts 1 of 5, and
         // its verb follows the 1, not the 5: "is not a circle".
         r.ClosedRemoved = 5;
         r.ClosedRemovedOther = 1;
         r.ClosedRemovedCircles = 4;
         r.PolylinesWithoutFlag = 2;
         r.ClosedKept = 3;
         r.R12Polylines = 4;
         r.BlockEntities = 7;
         r.JointsKept = 2;
         r.ZeroLengthDropped = 3;
         // JointsOpened is not set in this row, so the joint warning tells of the 2 segments alone
         // and names no gap.
         r.ZeroLengthMade = 2;
         r.ReadAsPairs = true;
         // Shows in two places: at the end of the summary, and in the brackets that close the
         // joint warning.
         r.JointsChecked = false;
         r.Units = 6;
     })},
    {"no circles at all", With([](FixReport& r) {
         r.ClosedRemoved = r.ClosedRemovedOther = 3;
         // Opened joints and a segment made zero-length meet in this report: the two facts share
         // one warning, joined by "and", with the gap given after the joints.
         r.JointsOpened = 4;
         r.LargestGap = "0.05";
         r.ZeroLengthMade = 1;
         // A code without a unit name of its own. The English warning then carries the number
         // three times: in the name, which it uses twice, and after $INSUNITS.
         r.Units = 99;
     })},
    {"unitless, checked in part", With([](FixReport& r) {
         r.ClosedRemoved = 2;
         r.ClosedRemovedOther = 2;
         r.ZeroLengthMade = 1;
         r.JointsChecked = false;
         // Code 0 gives no units warning, unlike 1, 6 and 99 in the rows above, so two warnings
         // are expected here.
         r.Units = 0;
     })},
};

// What one row of Reports must give: the whole summary line, and the warnings in the order they
// are told.
struct Told {
    std::string Summary;
    std::vector<std::string> Warnings;
};

// Scripts and the pictures' captions read the English: these are the words
// the program has always written for these reports.
TEST(SentencesTest, EnglishStaysWordForWord) {
    // Warnings come in a fixed order: units, shapes, joints, permissions. A row leaves out those
    // that do not apply to it, and the first row has none.
    const Told told[] = {
        {"no values rounded, 0 closed polylines removed; entities: 2 LWPOLYLINE, 1 LINE, 0 other",
         {}},
        {"1 value rounded (largest change 0.0049), 1 already exact, 1 closed polyline removed, 1 "
         "polyline without a flag kept as open, 1 closed polyline kept, not circles; entities: 2 "
         "LWPOLYLINE, 1 LINE, 0 other, 1 POLYLINE, 1 in blocks, 1 end kept as read to keep joints "
         "closed, 1 zero-length segment dropped",
         {"warning: the drawing's units are inches ($INSUNITS 1), not millimetres: the places "
          "round inches",
          "warning: the closed polyline removed is not a circle: part outlines may be gone "
          "(--delete-circles removes circles only)",
          "warning: rounding opened 1 joint between entities that met (largest gap 0.005): "
          "cutting may stop there",
          "warning: the copy could not take the older copy's permissions or owner: check who may "
          "use it"}},
        {"12 values rounded (largest change 0.00345), 30 already exact, 5 closed polylines "
         "removed, 2 polylines without a flag kept as open, 3 closed polylines kept, not circles; "
         "entities: 2 LWPOLYLINE, 1 LINE, 0 other, 4 POLYLINE, 7 in blocks, 2 ends kept as read "
         "to keep joints closed, 3 zero-length segments dropped; group codes not right-justified, "
         "read as code/value pairs; joints checked in the first part of the drawing only",
         {"warning: the drawing's units are metres ($INSUNITS 6), not millimetres: the places "
          "round metres",
          "warning: 1 of 5 closed polylines removed is not a circle: part outlines may be gone "
          "(--delete-circles removes circles only)",
          "warning: rounding made 2 segments of zero length: cutting may stop there (checked the "
          "start of the drawing only)"}},
        {"no values rounded, 3 closed polylines removed; entities: 2 LWPOLYLINE, 1 LINE, 0 other",
         {"warning: the drawing's units are unknown units (code 99) ($INSUNITS 99), not "
          "millimetres: the places round unknown units (code 99)",
          "warning: 3 of 3 closed polylines removed are not circles: part outlines may be gone "
          "(--delete-circles removes circles only)",
          "warning: rounding opened 4 joints between entities that met (largest gap 0.05) and "
          "made 1 segment of zero length: cutting may stop there"}},
        {"no values rounded, 2 closed polylines removed; entities: 2 LWPOLYLINE, 1 LINE, 0 "
         "other; joints checked in the first part of the drawing only",
         {"warning: 2 of 2 closed polylines removed are not circles: part outlines may be gone "
          "(--delete-circles removes circles only)",
          "warning: rounding made 1 segment of zero length: cutting may stop there (checked the "
          "start of the drawing only)"}},
    };
    // A row added to one table and not to the other stops the build here, before the loop could
    // read past the end of told. Only the lengths are compared: rows in a different order show up
    // as wrong texts.
    static_assert(std::size(told) == std::size(Reports));
    for (std::size_t i = 0; i < std::size(Reports); ++i) {
        SCOPED_TRACE(Reports[i].Name);
        const FixReport& r = Reports[i].Report;
        EXPECT_EQ(SummaryText(r, Language::English), told[i].Summary);
        // Whole vectors are compared, so a warning that is missing, added or out of place fails
        // just as a wrong word does. The front must be the command line, as the expected advice
        // names --delete-circles.
        EXPECT_EQ(WarningLines(r, Language::English, Front::CommandLine), told[i].Warnings);
    }
}

// The numbers of a text that have no no-break space on either side: a
// line that wraps there would part a count from the words it counts.
std::vector<std::string> LooseNumbers(std::string_view text) {
    // Answers false past the end, so the scan below may ask about end + 1 without a check of its
    // own.
    auto digit = [&text](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    std::vector<std::string> loose;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!digit(i)) continue;
        // Ends up one past the last digit. A comma is taken in only with a digit right after it:
        // "0,005" is one number, while in "2, LINE" the number is 2 and the comma stays out.
        std::size_t end = i;
        // "0,0049" is one number.
        while (digit(end) || (end < text.size() && text[end] == ',' && digit(end + 1)))
            ++end;
        // One bound side is enough. The size check comes first because i - NoBreak.size() would
        // wrap round for a number at the very start. Behind the number no check is needed: end is
        // at most text.size(), where substr gives an empty view, which differs from NoBreak.
        const bool bound =
            (i >= NoBreak.size() && text.substr(i - NoBreak.size(), NoBreak.size()) == NoBreak) ||
            text.substr(end, NoBreak.size()) == NoBreak;
        if (!bound) loose.emplace_back(text.substr(i, end - i));
        // text[end] is known not to be a digit, so the loop's own ++i can step over it without
        // missing the start of a number.
        i = end;
    }
    return loose;
}

TEST(SentencesTest, RussianCountsStayWithTheirWords) {
    for (const Row& row : Reports) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(LooseNumbers(SummaryText(row.Report, Language::Russian)),
                  std::vector<std::string>{});
        // Both fronts are walked because the advice in the shape warning differs between them.
        for (Front front : {Front::CommandLine, Front::Window})
            for (const std::string& line : WarningLines(row.Report, Language::Russian, front))
                EXPECT_EQ(LooseNumbers(line), std::vector<std::string>{}) << line;
    }
    // The check itself: a count after a plain space is loose.
    EXPECT_EQ(LooseNumbers("стыков: 94, зазор\u00A00,005"), std::vector<std::string>{"94"});
}

// The Russian that tarvilo-cli prints and the window shows: each count
// after the words it counts, a decimal with its comma, and the advice of a
// warning naming what can be changed where the user reads it.
TEST(SentencesTest, RussianSentences) {
    // The expected texts write "~" for the no-break space, which looks like a plain one in the
    // source. Each round turns one "~" into NoBreak, which holds no "~" itself, so the loop comes
    // to an end.
    auto ru = [](std::string text) {
        for (std::size_t at; (at = text.find('~')) != std::string::npos;)
            text.replace(at, 1, NoBreak);
        return text;
    };
    // The row "every count one". Its LargestChange and LargestGap are set with a point, and must
    // come out as 0,0049 and 0,005.
    const FixReport& ones = Reports[1].Report;
    EXPECT_EQ(SummaryText(ones, Language::Russian),
              ru("округлено значений:~1 (наибольшее изменение~0,0049), уже точных:~1, удалено "
                 "замкнутых полилиний:~1, полилиний без флага (оставлены открытыми):~1, "
                 "оставлено замкнутых полилиний, не окружностей:~1; объекты: LWPOLYLINE~2, "
                 "LINE~1, прочие~0, POLYLINE~1, в блоках~1, концов записано как было, чтобы стыки "
                 "не разомкнулись:~1, удалено отрезков нулевой длины:~1"));
    // The second and fourth lines hold no number, so they need no ru.
    EXPECT_EQ(WarningLines(ones, Language::Russian, Front::CommandLine),
              (std::vector<std::string>{
                  ru("внимание: единицы чертежа — дюймы ($INSUNITS~1), а не миллиметры: знаки "
                     "после точки отсчитаны в них"),
                  "внимание: удалённая замкнутая полилиния — не окружность: возможно, это контур "
                  "детали (--delete-circles удаляет только окружности)",
                  ru("внимание: разомкнуто стыков при округлении:~1 (наибольший зазор~0,005) — "
                     "резка может на них остановиться"),
                  "внимание: копии не удалось передать права доступа или владельца прежней "
                  "копии: проверьте, кому она доступна"}));
    // Asked for on its own, a warning comes without the "внимание: " that stands before it in
    // WarningLines. The window's advice names a check box where the command line's names an
    // option.
    EXPECT_EQ(ShapeWarning(ones, Language::Russian, Front::Window),
              "удалённая замкнутая полилиния — не окружность: возможно, это контур детали "
              "(чтобы не удалять замкнутые полилинии, снимите «Удалить окружности»)");
    // One shape out of several: the count and the total stand in front, and "не окружность" stays
    // singular.
    EXPECT_EQ(ShapeWarning(Reports[2].Report, Language::Russian, Front::CommandLine),
              ru("1~из~5~удалённых замкнутых полилиний — не окружность: возможно, это контур "
                 "детали (--delete-circles удаляет только окружности)"));
    // The row "no circles at all". With more than one such shape the counts move behind the words,
    // as "3 из 3".
    const FixReport& shapes = Reports[3].Report;
    EXPECT_EQ(ShapeWarning(shapes, Language::Russian, Front::Window),
              ru("удалено замкнутых полилиний, не являющихся окружностями:~3~из~3; возможно, это "
                 "контуры деталей (чтобы не удалять замкнутые полилинии, снимите «Удалить "
                 "окружности»)"));
    // 4 opened joints and 1 zero-length segment make one sentence, parted by a semicolon, and the
    // advice on cutting follows once for both.
    EXPECT_EQ(JointWarning(shapes, Language::Russian),
              ru("разомкнуто стыков при округлении:~4 (наибольший зазор~0,05); отрезков нулевой "
                 "длины:~1 — резка может на них остановиться"));
    // This row sets no opened joints, so the sentence starts from the zero-length segments;
    // JointsChecked is false, which adds the closing brackets.
    EXPECT_EQ(JointWarning(Reports[4].Report, Language::Russian),
              ru("округление дало отрезков нулевой длины:~1 — резка может на них остановиться "
                 "(проверено только начало чертежа)"));
    EXPECT_EQ(UnitsWarning(shapes, Language::Russian),
              ru("единицы чертежа — неизвестные единицы (код~99) ($INSUNITS~99), а не "
                 "миллиметры: знаки после точки отсчитаны в них"));
}

// 24 and 25 stand on either side of the edge between a named unit and an unknown one. -1 and 0
// must keep different names: units not declared are not the same as a unitless drawing.
TEST(SentencesTest, UnitsAreNamedByTheirCode) {
    const struct {
        int Code;
        const char* English;
        const char* Russian;
    } cases[] = {
        {-1, "not declared", "не указаны"},
        {0, "unitless", "без единиц"},
        {4, "millimetres", "миллиметры"},
        {24, "US survey miles", "топографические мили США"},
        {25, "unknown units (code 25)", "неизвестные единицы (код\u00A025)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitsName(c.Code, Language::English), c.English) << c.Code;
        EXPECT_EQ(UnitsName(c.Code, Language::Russian), c.Russian) << c.Code;
    }
}

// An outcome either has something to say in both languages or in neither;
// the English is what the JSON report carries.
TEST(SentencesTest, OutcomeReasonsAreThereInBothLanguagesOrNeither) {
    // Walks the whole Outcomes table, so an outcome added there is checked too, and fails if it
    // has a reason that hasReason does not name.
    for (const OutcomeFacts& facts : Outcomes) {
        const std::string_view english = OutcomeReason(facts.Outcome, Language::English);
        const std::string_view russian = OutcomeReason(facts.Outcome, Language::Russian);
        EXPECT_EQ(english.empty(), russian.empty()) << facts.Name;
        const bool hasReason =
            facts.Outcome == FixOutcome::BinaryDxf || facts.Outcome == FixOutcome::InputChanged;
        EXPECT_EQ(!english.empty(), hasReason) << facts.Name;
    }
    // The loop tests only whether a reason is there; here the words themselves are held, for
    // BinaryDxf.
    EXPECT_EQ(OutcomeReason(FixOutcome::BinaryDxf, Language::English),
              "binary DXF: save the drawing as ASCII DXF");
    EXPECT_EQ(OutcomeReason(FixOutcome::BinaryDxf, Language::Russian),
              "двоичный DXF: сохраните чертёж как ASCII DXF");
}

// A picture that was not written is a kind; the path is the caller's, put
// in as it stands, whatever it looks like.
TEST(SentencesTest, EachPreviewFailureIsOneSentence) {
    // The path contains "cannot write", which also opens one of the sentences. The CannotCreate
    // case must still give "cannot create pictures\cannot write a_fix.svg".
    const std::string path = "pictures\\cannot write a_fix.svg";
    const struct {
        PreviewOutcome Outcome;
        std::string English, Russian;
    } cases[] = {
        {PreviewOutcome::CannotCreate, "cannot create " + path, "не удалось создать " + path},
        {PreviewOutcome::CannotWrite, "cannot write " + path, "не удалось записать " + path},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviewFailure(c.Outcome, path, Language::English), c.English);
        EXPECT_EQ(PreviewFailure(c.Outcome, path, Language::Russian), c.Russian);
        // The same sentence behind a fixed opening, so one expected text serves both functions.
        EXPECT_EQ(PreviewErrorText(c.Outcome, path, Language::English),
                  "preview not written: " + c.English);
        EXPECT_EQ(PreviewErrorText(c.Outcome, path, Language::Russian),
                  "рисунок не записан: " + c.Russian);
    }
    // A picture that was written gives an empty text, without even the path.
    EXPECT_EQ(PreviewFailure(PreviewOutcome::Written, path, Language::English), "");
    EXPECT_EQ(PreviewFailure(PreviewOutcome::Written, path, Language::Russian), "");
}

} // namespace
} // namespace tarvilo::words
