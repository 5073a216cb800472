// Looks at a running program's windows from outside, as accessibility tools
// do, and prints what it sees as JSON: the test drives the program with the
// keyboard and mouse and reads the answers here, so the program itself needs
// nothing for its tests.
//
//   tarvilo_probe CAPTION   the top-level window with that caption, its
//                           controls, and the windows it owns (dialogs, boxes)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace {

// Converts in two calls: the first, with no buffer, returns the size in bytes, and the second
// fills the string. Lengths are passed explicitly, so no terminator is counted. Empty text returns
// early because the API treats a zero length as an error.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (char c : Utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Json(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "]";
}

// A bare wchar_t pointer would choose this overload, as pointer to bool beats building a
// std::wstring. Text must be passed as std::wstring.
std::string Json(bool value) {
    return value ? "true" : "false";
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// WM_GETTEXT crosses processes; GetWindowText does not for other programs'
// controls.
std::wstring TextOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // The extra unit is for the terminator, which WM_GETTEXT writes and counts in its buffer size;
    // the resize below drops it.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Returns a complete JSON object whose last character is the closing brace, which Window relies on
// to add more fields.
std::string Describe(HWND window) {
    RECT place;
    GetWindowRect(window, &place);
    const std::wstring kind = ClassOf(window);
    std::string out = "{\"class\":" + Json(kind) + ",\"text\":" + Json(TextOf(window)) +
                      ",\"rect\":" + Json(place) +
                      ",\"enabled\":" + Json(IsWindowEnabled(window) != FALSE) +
                      ",\"visible\":" + Json(IsWindowVisible(window) != FALSE) +
                      ",\"style\":" + std::to_string(GetWindowLongW(window, GWL_STYLE)) +
                      ",\"handle\":" + std::to_string(reinterpret_cast<std::uintptr_t>(window));
    // Window class names ignore case, so the comparison does too. A box in the indeterminate state
    // reports false.
    if (_wcsicmp(kind.c_str(), L"Button") == 0)
        out += ",\"checked\":" + Json(SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED);
    // With nothing selected the message returns CB_ERR, so the output is -1.
    if (_wcsicmp(kind.c_str(), L"ComboBox") == 0)
        out += ",\"selection\":" + std::to_string(SendMessageW(window, CB_GETCURSEL, 0, 0));
    return out + "}";
}

// EnumChildWindows also visits children of children, so the result is one flat list that does not
// show nesting.
std::string Children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            // Returning FALSE would end the enumeration at the first child.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    std::string out = "[";
    for (HWND child : found)
        out += (out.size() > 1 ? "," : "") + Describe(child);
    return out + "]";
}

// Extends what Describe gives. Window rectangles are in screen coordinates while the client one
// starts at 0,0, so origin links them: a control whose left is 110 in a window with origin 100
// sits at client x 10.
std::string Window(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    GUITHREADINFO thread{};
    // GetGUIThreadInfo fails unless the size is set first. The zeroed structure then leaves focus
    // and active as 0.
    thread.cbSize = sizeof thread;
    // GetFocus would see only this process's own thread, so the focus is asked for by the thread
    // that owns the window.
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);
    std::string out = Describe(window);
    out.pop_back();
    return out + ",\"exstyle\":" + std::to_string(GetWindowLongW(window, GWL_EXSTYLE)) +
           ",\"client\":" + Json(client) + ",\"origin\":[" + std::to_string(origin.x) + "," +
           std::to_string(origin.y) + "]" +
           ",\"focus\":" + std::to_string(reinterpret_cast<std::uintptr_t>(thread.hwndFocus)) +
           ",\"active\":" + std::to_string(reinterpret_cast<std::uintptr_t>(thread.hwndActive)) +
           ",\"children\":" + Children(window) + "}";
}

// Carries both the owner to look for and the list to fill through the callback's single LPARAM.
struct Owned {
    HWND Owner;
    std::vector<HWND> Windows;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Keeps the C runtime from turning each "\n" into "\r\n", so the UTF-8 bytes go out as built.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) {
        std::fputs("usage: tarvilo_probe CAPTION\n", stderr);
        return 2;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) {
        // A missing window is an answer, not an error: the exit code stays 0, while wrong usage
        // gives 2.
        std::fputs("{\"found\":false}\n", stdout);
        return 0;
    }
    Owned owned{window, {}};
    EnumWindows(
        [](HWND top, LPARAM state) {
            auto& seen = *reinterpret_cast<Owned*>(state);
            // Matches direct owners only, so a box owned by a dialog is not listed under the main
            // window. Hidden windows are skipped.
            if (GetWindow(top, GW_OWNER) == seen.Owner && IsWindowVisible(top))
                seen.Windows.push_back(top);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&owned));
    // This is the work area of the primary monitor, whichever one the window is on.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::string out = "{\"found\":true,\"dpi\":" + std::to_string(GetDpiForWindow(window)) +
                      ",\"work\":" + Json(work) + ",\"window\":" + Window(window) + ",\"owned\":[";
    for (std::size_t i = 0; i < owned.Windows.size(); ++i)
        out += (i > 0 ? "," : "") + Window(owned.Windows[i]);
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
