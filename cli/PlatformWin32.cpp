// tarvilo-cli on Windows: the command line comes as UTF-16 from the system
// (the narrow argv has been through the code page already), cmd.exe leaves
// wildcards to the program, and a console shows UTF-8 only as characters.
#include "cli/Platform.h"

#include "engine/FileHandle.h"

#include "common/Text.h"
#include "common/WindowsText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>

namespace cli {

namespace {

using tarvilo::Utf8FromWide;
using tarvilo::WidePath;

wchar_t Upper(wchar_t c) {
    wchar_t text[2] = {c, L'\0'};
    CharUpperBuffW(text, 1);
    return text[0];
}

// Whether `name` matches `pattern` ("*" any run, "?" one character), case
// aside as Windows sets names aside. FindFirstFileW alone also matches the
// short 8.3 names, so that "*.dxf" would take "plan.dxf2" (PLAN~1.DXF).
bool Matches(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == L'?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

BOOL WINAPI OnControl(DWORD) {
    tarvilo::RemoveUnfinishedOutput();
    // Not handled: the system's own handler ends the program, as it would
    // have without this one.
    return FALSE;
}

// An environment variable as the system holds it, in UTF-16 (the C
// library's copy is in the ANSI code page); only short values are looked for.
std::string Variable(const wchar_t* name) {
    wchar_t value[16];
    const DWORD length = GetEnvironmentVariableW(name, value, 16);
    return length > 0 && length < 16 ? Utf8FromWide(value) : std::string();
}

} // namespace

std::vector<std::string> StartUp(int, char**) {
    // Status lines are UTF-8 with "\n", the same bytes as on Linux, when
    // they go into a file or a pipe.
    for (int fd : {0, 1, 2})
        _setmode(fd, _O_BINARY);
    int count = 0;
    std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(Utf8FromWide(wide.get()[i]));
    return arguments;
}

std::vector<std::string> InputsNamedBy(const std::string& argument) {
    const std::size_t nameStart = tarvilo::FileNameStart(argument);
    if (argument.find_first_of("*?", nameStart) == std::string::npos) return {argument};
    const std::wstring pattern = WidePath(argument.substr(nameStart));

    WIN32_FIND_DATAW found{};
    FindHandle find(FindFirstFileExW(WidePath(argument).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0));
    std::vector<std::wstring> names;
    if (find.get() != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring_view name = found.cFileName;
            if (name != L"." && name != L".." && Matches(pattern, name)) names.emplace_back(name);
        } while (FindNextFileW(find.get(), &found));
    }
    if (names.empty()) return {argument};
    // In the order Windows lists a folder in, whatever order the file
    // system keeps: letters alike whatever their case, then by code.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const int order = CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                               static_cast<int>(b.size()), TRUE);
        return order != CSTR_EQUAL ? order == CSTR_LESS_THAN : a < b;
    });
    std::vector<std::string> inputs;
    for (const std::wstring& name : names)
        inputs.push_back(argument.substr(0, nameStart) + Utf8FromWide(name));
    return inputs;
}

void Print(std::FILE* stream, std::string_view text) {
    HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) == 0) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    // The console shows Cyrillic rightly as characters only, whatever its
    // code page.
    std::fflush(stream);
    const std::wstring wide = tarvilo::WideText(text);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    // "C:" is the current folder of drive C, which a backslash would make its root.
    if (folder.find_last_of("\\/:") == folder.size() - 1) return folder + name;
    return folder + '\\' + name;
}

// The language of the user's Windows, not of its locale for numbers and
// dates: a Russian keyboard and date format on an English Windows is not a
// Russian reader.
Language UserLanguage() {
    if (std::optional<Language> forced = ForcedLanguage(Variable(L"TARVILO_LANG"))) return *forced;
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? Language::Russian
                                                                     : Language::English;
}

void RemoveUnfinishedOutputOnInterrupt() {
    SetConsoleCtrlHandler(OnControl, TRUE);
}

} // namespace cli
