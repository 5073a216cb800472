// What both backends share: the text as the screen shows it, the error box's
// text, the program's title and the dialog's filter. The conversions under
// them are tested with the other shared text rules, in tests/common.
#include "widgets/Text.h"
#include "widgets/Application.h"

#include <gtest/gtest.h>

#include <string>

namespace widgets {
namespace {

// The choice of encoding is made once for the whole text: valid UTF-8 is read as such, and one
// invalid sequence sends all of it through the code page. In the row with two words, CF B8 is
// valid UTF-8, but D2 followed by E5 is not, so both words are read as Windows-1251.
TEST(DisplayText, ReadsTextThatIsNotUtf8AsWindows1251) {
    const struct {
        const char* Name;
        std::string Bytes;
        // In the long row the last 64 bytes, C0 to FF, run in step with the letters from U+0410 to
        // U+044F, a constant distance of 0x350: D2 gives U+0422. The bytes before them follow no
        // such rule and are spelled out one by one.
        std::u16string Shown;
    } cases[] = {
        {"UTF-8", "'1,5' is not a valid integer value", u"'1,5' is not a valid integer value"},
        {"UTF-8 Cyrillic", "Сбой", u"Сбой"},
        {"Windows-1251 word", "'\xD2\xE5\xEA\xF1\xF2'", u"'Текст'"},
        // "Пё" alone would pass for UTF-8; the rest of the text decides.
        {"whole text, one code page", "\xD2\xE5\xEA\xF1\xF2 \xCF\xB8", u"Текст Пё"},
        {"the byte the code page leaves out", "\x98", u"\u0098"},
        {"every byte from 0x80 but 0x98",
         std::string("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
                     "\x90\x91\x92\x93\x94\x95\x96\x97\x99\x9A\x9B\x9C\x9D\x9E\x9F"
                     "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
                     "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF"
                     "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
                     "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
                     "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                     "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"),
         u"\u0402\u0403\u201A\u0453\u201E\u2026\u2020\u2021\u20AC\u2030\u0409\u2039\u040A\u040C"
         u"\u040B\u040F\u0452\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u2122\u0459\u203A\u045A"
         u"\u045C\u045B\u045F\u00A0\u040E\u045E\u0408\u00A4\u0490\u00A6\u00A7\u0401\u00A9\u0404"
         u"\u00AB\u00AC\u00AD\u00AE\u0407\u00B0\u00B1\u0406\u0456\u0491\u00B5\u00B6\u00B7\u0451"
         u"\u2116\u0454\u00BB\u0458\u0405\u0455\u0457"
         u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(DisplayText(row.Bytes), row.Shown) << row.Name;
}

// The width is 10 throughout. A break takes the place of one space, and that space does not count:
// "three four" fills its line exactly. Characters are counted, not UTF-16 units: three emoji, a
// space and six letters make 10, though they take 13 units.
TEST(WrapText, BreaksLinesAtSpacesIntoLinesOfAtMostTheWidthInCharacters) {
    const struct {
        const char* Name;
        std::u16string Text;
        std::u16string Wrapped;
    } cases[] = {
        {"short enough", u"one two", u"one two"},
        {"exactly the width", u"abcde fghi", u"abcde fghi"},
        {"one character more", u"abcde fghij", u"abcde\nfghij"},
        {"greedy, at the last space that fits", u"one two three four five",
         u"one two\nthree four\nfive"},
        {"a full line ends at the space after it", u"abcdefghij klm", u"abcdefghij\nklm"},
        // 10 Cyrillic letters are 20 bytes; they are counted as 10.
        {"Cyrillic letters", u"Привет мир, пока", u"Привет\nмир, пока"},
        {"a character beyond the BMP counts once", u"\U0001F600\U0001F600\U0001F600 abcdef",
         u"\U0001F600\U0001F600\U0001F600 abcdef"},
        {"line breaks kept, each line counted anew", u"abcdefgh\nab cd ef gh ij",
         u"abcdefgh\nab cd ef\ngh ij"},
        {"a long word whole on its own line", u"a verylongwordindeed b",
         u"a\nverylongwordindeed\nb"},
        {"a dash stays with the word before it", u"abc defgh \u2014 ij", u"abc\ndefgh \u2014 ij"},
        {"blanks other than one space are kept", u"ab  cd\u00A0efghij", u"ab \ncd\u00A0efghij"},
        {"nothing", u"", u""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(WrapText(row.Text, 10), row.Wrapped) << row.Name;
}

// A summary with its warning, as the window's tip shows it.
TEST(TipText, IsTheHintInLinesOfAtMostSixtyCharacters) {
    // Each count is bound to its words by a no-break space, which is kept.
    const std::string hint =
        "округлено значений:\u00A02 (наибольшее изменение\u00A00,0045), уже точных:\u00A01, "
        "удалено замкнутых полилиний:\u00A03; объекты: LWPOLYLINE\u00A04, LINE\u00A01, "
        "прочие\u00A00\n"
        "внимание: 1\u00A0из\u00A03\u00A0удалённых замкнутых полилиний — не окружность: "
        "возможно, это контур детали (чтобы не удалять замкнутые полилинии, снимите «Удалить "
        "окружности»)";
    // The first line has 56 characters; the next piece, bound to its number by the no-break space,
    // has 10 more and would make 67 with the space between. The third line is short because the
    // hint's own line break ends it, and counting starts anew after it.
    EXPECT_EQ(TipText(hint), u"округлено значений:\u00A02 (наибольшее изменение\u00A00,0045), уже\n"
                             u"точных:\u00A01, удалено замкнутых полилиний:\u00A03; объекты:\n"
                             u"LWPOLYLINE\u00A04, LINE\u00A01, прочие\u00A00\n"
                             u"внимание: 1\u00A0из\u00A03\u00A0удалённых замкнутых полилиний — не\n"
                             u"окружность: возможно, это контур детали (чтобы не удалять\n"
                             u"замкнутые полилинии, снимите «Удалить окружности»)");
    // A hint from a drawing's own bytes is read as the screen shows it.
    EXPECT_EQ(TipText("'\xD2\xE5\xEA\xF1\xF2'"), u"'Текст'");
}

// The rule goes by the code of the last character, not by whether the text reads as finished:
// above 0x2E a full stop is added, at or below it nothing is. So "?" (0x3F) and ":" (0x3A) get
// one, while "!" (0x21), ")" (0x29), a blank and a closing apostrophe (0x27) do not. Empty text
// stays empty.
TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveTheFullStop) {
    const struct {
        const char* Message;
        // What is expected is the text after decoding, so the rows in Windows-1251 check the added
        // stop and the change of encoding together.
        std::u16string Shown;
    } cases[] = {
        {"'2.' is not a valid integer value", u"'2.' is not a valid integer value."},
        {"Нет файла", u"Нет файла."}, // a Cyrillic letter is two bytes, both above 0x7F
        {"Stopped at line 12", u"Stopped at line 12."},
        {"Replace it?", u"Replace it?."},
        {"Reason:", u"Reason:."},
        {"a/", u"a/."}, // 0x2F, just above
        {"Stopped.", u"Stopped."},
        {"a-", u"a-"}, // 0x2D, just below
        {"Stopped!", u"Stopped!"},
        {"(see above)", u"(see above)"},
        {"trailing blank ", u"trailing blank "},
        {"", u""},
        {"'\xD2\xE5\xEA\xF1\xF2' is not a valid integer value",
         u"'Текст' is not a valid integer value."},
        {"'1,\xC0'", u"'1,А'"},
    };
    // The message itself labels a failure, as these rows have no name.
    for (const auto& row : cases)
        EXPECT_EQ(ErrorBoxText(row.Message), row.Shown) << row.Message;
}

// The folders go first, so the dot in "old.versions" cuts nothing; then "my.prog.bin" ends at its
// first dot, not its last. The first letter is kept as it is, not raised: "tarvilo" stays in lower
// case, and "TARVILO" becomes "Tarvilo". Lowering works on letters beyond ASCII too. A name that
// starts with a dot leaves an empty title.
TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstDotWithTheRestInLowerCase) {
    const struct {
        const char* Path;
        const char* Title;
    } cases[] = {
        {"/usr/bin/tarvilo", "tarvilo"},
        {"/opt/TARVILO.EXE", "Tarvilo"},
        {"/opt/my.prog.bin", "my"},
        {"/opt/old.versions/tool", "tool"},
        {"/opt/ПРОГРАММА", "Программа"},
        {"/opt/.hidden", ""},
        {"bare", "bare"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ApplicationTitle(row.Path), row.Title) << row.Path;
}

// Pieces between the bars are taken in twos, a label and then its mask: "A|*.a|B|*.b" gives two
// entries, in the order written. A label left without a mask at the end is dropped, and an empty
// filter gives no entries. Semicolons are not split, so several patterns stay together in one
// mask.
TEST(FilterEntries, SplitsThePairs) {
    const struct {
        const char* Filter;
        std::vector<TFilterEntry> Entries;
    } cases[] = {
        {"DXF-файл (*.dxf)|*.dxf", {{"DXF-файл (*.dxf)", "*.dxf"}}},
        {"Drawings|*.dxf;*.dwg", {{"Drawings", "*.dxf;*.dwg"}}},
        {"A|*.a|B|*.b", {{"A", "*.a"}, {"B", "*.b"}}},
        {"A|*.a|B", {{"A", "*.a"}}},
        {"", {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FilterEntries(row.Filter), row.Entries) << row.Filter;
}

} // namespace
} // namespace widgets
