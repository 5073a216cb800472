// The text rules the engine, the command-line tool, the picture and the
// window share.
#include "common/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvilo {
namespace {

// Both functions trim the two ends and leave the inside alone; they differ in the tab. For " \t 4
// \t " TrimBlanks gives "4", while TrimSpaces stops at the first tab from either end and gives "\t
// 4 \t". A carriage return or newline stops both, so "\r5\n" comes back whole.
TEST(Trim, BlanksAreSpacesAndTabsAndSpacesAreSpacesAlone) {
    const struct {
        const char* Name;
        std::string Text;
        std::string Blanks;
        std::string Spaces;
    } cases[] = {
        {"padded code", "  10 ", "10", "10"},
        {"tabs around", "\t1\t", "1", "\t1\t"},
        {"tab inside spaces", " \t 4 \t ", "4", "\t 4 \t"},
        {"blanks inside stay", " 1 2 ", "1 2", "1 2"},
        {"only blanks", " \t ", "", "\t"},
        {"only spaces", "   ", "", ""},
        {"empty", "", "", ""},
        {"other white space stays", "\r5\n", "\r5\n", "\r5\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(TrimBlanks(row.Text), row.Blanks);
        EXPECT_EQ(TrimSpaces(row.Text), row.Spaces);
    }
}

// The result is the byte length of the character that starts at the given offset, and 0 says that
// none does. Zero therefore covers a continuation byte, a sequence cut short, an overlong form, a
// surrogate and anything past U+10FFFF: F4 8F BF BF is the last code point and gives 4, F4 90 80
// 80 is one beyond it and gives 0.
TEST(Utf8Length, TakesWellFormedCharactersOnly) {
    const struct {
        const char* Name;
        std::string Text;
        // A byte offset, not a character index: offset 1 of "Ж" is its second byte.
        std::size_t At;
        std::size_t Length;
    } cases[] = {
        {"ASCII", "a", 0, 1},
        {"NUL is a character", std::string(1, '\0'), 0, 1},
        {"two bytes", "Ж", 0, 2},
        {"three bytes", "№", 0, 3},
        {"four bytes", "\xF0\x9F\x93\x90", 0, 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", 0, 4},
        {"after another character", "aЖ", 1, 2},
        {"stray continuation", "Ж", 1, 0},
        {"cut at the end", "\xD0", 0, 0},
        {"cut by an ASCII byte",
         "\xE2\x84"
         "a",
         0, 0},
        {"overlong two bytes", "\xC0\xAF", 0, 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0, 0},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0, 0},
        {"encoded surrogate", "\xED\xA0\x80", 0, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"no lead byte past F4", "\xF5\x80\x80\x80", 0, 0},
        {"Windows-1251 letter", "\xD2\xE5", 0, 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Utf8Length(row.Text, row.At), row.Length) << row.Name;
}

// Each byte that starts no well-formed character becomes one U+FFFD, and reading goes on at the
// next byte. ED A0 80 thus gives three replacements: ED opens an encoded surrogate, and A0 and 80
// are then stray continuations.
TEST(Utf16, RoundTripsWellFormedTextAndReplacesWhatIsNot) {
    const struct {
        const char* Name;
        std::string Utf8;
        std::u16string Utf16;
        bool WellFormed;
    } cases[] = {
        {"ASCII", "plan_fix.dxf", u"plan_fix.dxf", true},
        {"Cyrillic", "Чертёж №1", u"Чертёж №1", true},
        {"beyond the first plane", "\xF0\x9F\x93\x90", u"\U0001F4D0", true},
        {"empty", "", u"", true},
        {"Windows-1251 bytes", "\xD2\xE5", u"\uFFFD\uFFFD", false},
        {"cut short at the end", "ab\xD0", u"ab\uFFFD", false},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"past Unicode's end", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(IsUtf8(row.Utf8), row.WellFormed);
        EXPECT_EQ(Utf16FromUtf8(row.Utf8), row.Utf16);
        // Replacement loses the original bytes, so the way back can be checked for well-formed
        // rows alone.
        if (row.WellFormed) {
            EXPECT_EQ(Utf8FromUtf16(row.Utf16), row.Utf8);
        }
    }
}

// Each unpaired surrogate gives its own EF BF BD, the UTF-8 form of U+FFFD. A low one before a
// high one is no pair, so that row expects two. The literals are split before "b" because a hex
// escape would take it as another digit.
TEST(Utf16, ALoneSurrogateBecomesTheReplacementCharacter) {
    const struct {
        const char* Name;
        std::u16string Utf16;
        std::string Utf8;
    } cases[] = {
        {"high surrogate inside",
         u"a\xD800"
         u"b",
         "a\xEF\xBF\xBD"
         "b"},
        {"high surrogate at the end", u"a\xDBFF", "a\xEF\xBF\xBD"},
        {"low surrogate alone", u"\xDC00", "\xEF\xBF\xBD"},
        {"pair the wrong way round", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Utf8FromUtf16(row.Utf16), row.Utf8) << row.Name;
}

// The limit counts bytes, and a cut that falls inside a character moves back to its start. "ЖЖ" is
// four bytes: a limit of 3 lands in the second letter, so 2 bytes are kept.
TEST(CutAtCharacter, KeepsAtMostTheBytesAndNeverHalfACharacter) {
    const struct {
        const char* Name;
        std::string Text;
        std::size_t Bytes;
        std::string Kept;
    } cases[] = {
        {"shorter than the limit", "plan", 10, "plan"},
        {"exactly the limit", "plan", 4, "plan"},
        {"ASCII cut", "plan", 2, "pl"},
        {"cut between letters", "ЖЖ", 2, "Ж"},
        {"cut inside a letter", "ЖЖ", 3, "Ж"},
        {"cut inside the first letter", "Ж", 1, ""},
        {"cut inside four bytes", "a\xF0\x9F\x93\x90", 4, "a"},
        {"nothing kept", "plan", 0, ""},
        {"empty", "", 5, ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CutAtCharacter(row.Text, row.Bytes), row.Kept) << row.Name;
}

// Count is in characters but the result is a byte offset: the last four characters of "план.чрт"
// start at 8, after four two-byte letters. Continuation bytes are joined to what precedes them
// without checking the sequence, so D0 80 80 is one character here, though D0 80 is already
// complete; one at the very start counts by itself.
TEST(StartOfLastCharacters, CountsCharactersFromTheEnd) {
    // Too few characters must be told apart from exactly enough, which gives 0.
    constexpr std::size_t None = std::string_view::npos;
    const struct {
        const char* Name;
        std::string Text;
        std::size_t Count;
        std::size_t Start;
    } cases[] = {
        {"extension", "plan.dxf", 4, 4},
        {"Cyrillic extension", "план.чрт", 4, 8},
        {"four bytes is one character", "ab\xF0\x9F\x93\x90", 1, 2},
        {"exactly as many", "a.dx", 4, 0},
        {"fewer", "dxf", 4, None},
        {"empty", "", 1, None},
        {"none asked", "plan", 0, 4},
        {"stray continuation at the start counts",
         "\x80"
         "abc",
         4, 0},
        {"stray continuation inside joins its lead", "a\xD0\x80\x80", 2, 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(StartOfLastCharacters(row.Text, row.Count), row.Start) << row.Name;
}

// Slash, backslash and a drive's colon all count, mixed or not: in "a\b/c" the last one is at 3,
// so the name starts at 4. With no separator the start is 0; after a trailing one it is the length
// of the path, an empty name.
TEST(FileNameStart, IsAfterTheLastSeparatorOfAnySystem) {
    const struct {
        const char* Path;
        std::size_t Start;
    } cases[] = {
        {"plan.dxf", 0},   {"/home/a/plan.dxf", 8}, {"C:\\Drawings\\plan.dxf", 12},
        {"C:plan.dxf", 2}, {"a\\b/c", 4},           {"folder/", 7},
        {"", 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FileNameStart(row.Path), row.Start) << row.Path;
}

// The choice is by byte value, not by punctuation: a last byte above 0x2E gets a full stop, so "?"
// (0x3F) and ":" (0x3A) get one while "!" (0x21), ")" (0x29) and a closing quote (0x27) do not.
// The byte must be compared as unsigned, or 0xC0 and the last byte of a Cyrillic letter would be
// negative where char is signed and get none. An empty message has no last byte and stays empty.
TEST(WithFullStop, FollowsALastByteThatComesAfterTheFullStop) {
    const struct {
        const char* Message;
        const char* Ended;
    } cases[] = {
        {"'2.' is not a valid integer value", "'2.' is not a valid integer value."},
        {"Нет файла", "Нет файла."},
        {"Stopped at line 12", "Stopped at line 12."},
        {"Replace it?", "Replace it?."},
        {"Reason:", "Reason:."},
        {"a/", "a/."}, // 0x2F, just above
        {"Stopped.", "Stopped."},
        {"a-", "a-"}, // 0x2D, just below
        {"Stopped!", "Stopped!"},
        {"(see above)", "(see above)"},
        {"trailing blank ", "trailing blank "},
        {"", ""},
        {"'\xD2\xE5\xEA\xF1\xF2'", "'\xD2\xE5\xEA\xF1\xF2'"},
        {"'1,\xC0", "'1,\xC0."}, // a byte that is not UTF-8
    };
    for (const auto& row : cases)
        EXPECT_EQ(WithFullStop(row.Message), row.Ended) << row.Message;
}

// The whole number decides, not its last digit: 21 takes the plural, as does 0. The last row is
// the largest 64-bit count, which a signed or narrower conversion would misprint.
TEST(CountOf, TakesTheSingularForOneOnly) {
    const struct {
        std::uint64_t N;
        const char* Text;
    } cases[] = {
        {0, "0 vertices"},
        {1, "1 vertex"},
        {2, "2 vertices"},
        {21, "21 vertices"},
        {18446744073709551615u, "18446744073709551615 vertices"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CountOf(row.N, "vertex", "vertices"), row.Text) << row.N;
}

} // namespace
} // namespace tarvilo
