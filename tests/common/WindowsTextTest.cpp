// The conversions at the Windows edge. A path must name the file it says or
// none: a stand-in character could name another file that exists.
#include "common/WindowsText.h"
#include "engine/FileHandle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace tarvilo {
namespace {

// An empty Path marks bytes that are refused as a name; the "empty" row has one too, since no text
// gives no path. Shown gets one U+FFFD for each byte that fits no character: four for the
// Windows-1251 name, two for the overlong slash, three for the encoded surrogate.
TEST(WindowsText, PathsThatAreNotUtf8BecomeNoPathAndShownTextKeepsAMark) {
    const struct {
        const char* Name;
        std::string Utf8;
        std::wstring Path;
        std::wstring Shown;
    } cases[] = {
        {"ASCII", "C:\\Drawings\\plan.dxf", L"C:\\Drawings\\plan.dxf", L"C:\\Drawings\\plan.dxf"},
        {"Cyrillic", "чертёж №1.dxf", L"чертёж №1.dxf", L"чертёж №1.dxf"},
        {"beyond the first plane", "\xF0\x9F\x93\x90.dxf", L"\U0001F4D0.dxf", L"\U0001F4D0.dxf"},
        {"empty", "", L"", L""},
        {"Windows-1251 name", "\xEF\xEB\xE0\xED.dxf", L"", L"\uFFFD\uFFFD\uFFFD\uFFFD.dxf"},
        {"cut short at the end", "plan\xD0", L"", L"plan\uFFFD"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         L"", L"a\uFFFD\uFFFDb"},
        {"encoded surrogate", "\xED\xA0\x80", L"", L"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WidePath(row.Utf8), row.Path);
        EXPECT_EQ(WideText(row.Utf8), row.Shown);
        // An empty path holds nothing to convert back, so the round trip is asked only of rows
        // whose bytes were accepted.
        if (!row.Path.empty()) {
            EXPECT_EQ(Utf8FromWide(row.Path), row.Utf8);
        }
    }
}

// Windows names are 16-bit units whose surrogates need not be paired, while UTF-8 has no form for
// a lone one. The literals are split after an escape because a following b would be read as one
// more hex digit.
TEST(WindowsText, ALoneSurrogateFromTheSystemBecomesTheReplacementCharacter) {
    const struct {
        const char* Name;
        std::wstring Wide;
        std::string Utf8;
    } cases[] = {
        {"high surrogate inside",
         L"a\xD800"
         L"b",
         "a\xEF\xBF\xBD"
         "b"},
        {"low surrogate alone", L"\xDC00", "\xEF\xBF\xBD"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Utf8FromWide(row.Wide), row.Utf8) << row.Name;
}

// The file a lenient conversion would reach: the Windows-1251 name's bytes
// each read as U+FFFD.
TEST(WindowsText, ANameThatIsNotUtf8OpensNoOtherFile) {
    wchar_t temporary[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temporary), 0u);
    // GetTempPathW ends its path with a backslash, so the folder name is joined directly. The
    // process id keeps runs at the same time apart.
    const std::wstring folder =
        std::wstring(temporary) + L"tarvilo-text-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring standIn = folder + L"\\\uFFFD\uFFFD.dxf";
    HANDLE file = CreateFileW(standIn.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file was created with share mode 0, so the reading below would be refused while this
    // handle is open.
    CloseHandle(file);

    const std::string folderUtf8 = Utf8FromWide(folder);
    FileHandle reading;
    // This open shows the file can be reached by its true name, so the refusals below come from
    // the bytes EF EB and not from a missing file.
    EXPECT_TRUE(reading.OpenForReading(folderUtf8 + "\\\xEF\xBF\xBD\xEF\xBF\xBD.dxf"));
    reading.Close();
    EXPECT_FALSE(reading.OpenForReading(folderUtf8 + "\\\xEF\xEB.dxf"));
    EXPECT_FALSE(IdentityOf(folderUtf8 + "\\\xEF\xEB.dxf").has_value());

    // The file goes first, as RemoveDirectoryW removes only an empty folder.
    DeleteFileW(standIn.c_str());
    RemoveDirectoryW(folder.c_str());
}

} // namespace
} // namespace tarvilo
