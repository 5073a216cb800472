/*
 * Starts the program on Windows, runs its message loop and shows its message boxes. The
 * constructor derives the title from the program's path and publishes the object through
 * Application; Run and both boxes call Initialize themselves, which acts only once.
 */
#include "widgets/Application.h"

#include "common/WindowsText.h"
#include "widgets/Form.h"
#include "widgets/win32/Win32Native.h"

#include <commctrl.h>

#include <vector>

namespace widgets {

struct TApplication::Native {
    bool Initialized = false;
};

namespace {

std::wstring ProgramPath() {
    // Long paths do not fit MAX_PATH; the largest path Windows has will.
    std::vector<wchar_t> path(32768);
    // The length excludes the terminator and is 0 on failure, which gives an empty path.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

bool IsForm(HWND window) {
    wchar_t name[32] = {};
    return GetClassNameW(window, name, 32) > 0 && std::wstring_view(name) == FormClassName;
}

} // namespace

// Cuts the folder and everything from the first dot, then lowers all but the first letter:
// "C:\Apps\VIEWER.OLD.EXE" gives "Viewer".
std::string ApplicationTitle(const std::string& programPath) {
    std::wstring name = tarvilo::WideText(programPath);
    const std::size_t folder = name.find_last_of(L"\\/");
    if (folder != std::wstring::npos) name.erase(0, folder + 1);
    const std::size_t dot = name.find(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    if (name.size() > 1) CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    return tarvilo::Utf8FromWide(name);
}

TApplication::TApplication() : Native_(std::make_unique<Native>()) {
    Title_ = ApplicationTitle(tarvilo::Utf8FromWide(ProgramPath()));
    Application = this;
}

TApplication::~TApplication() {
    // The forms go while Application still points here, so code run by their destruction can use
    // it.
    Forms_.clear();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    if (Native_->Initialized) return;
    Native_->Initialized = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

void TApplication::Run() {
    Initialize();
    TForm* mainForm = MainForm();
    if (mainForm == nullptr) return;
    mainForm->Show();
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, Shift+Tab and Return move and press as in a dialog box.
        const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        // IsDialogMessageW has already dispatched a message it accepts, so dispatching it again
        // would handle it twice.
        if (root != nullptr && IsForm(root) && IsDialogMessageW(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TApplication::ShowException(const tarvilo::Exception& error) {
    Initialize();
    // Null when no window of this thread is active; the visible main form then owns the box, or
    // else nothing does.
    HWND owner = GetActiveWindow();
    if (owner == nullptr && MainForm() != nullptr && MainForm()->Visible())
        owner = MainForm()->NativePart().Window;
    const std::u16string text = ErrorBoxText(error.Message);
    // Both strings hold UTF-16 units on Windows, so copying them one by one is enough.
    MessageBoxW(owner, std::wstring(text.begin(), text.end()).c_str(), ScreenText(Title_).c_str(),
                MB_OK | MB_ICONERROR);
}

void TApplication::ShowInformation(const std::string& text, const std::string& caption) {
    Initialize();
    HWND owner = GetActiveWindow();
    if (owner == nullptr && MainForm() != nullptr && MainForm()->Visible())
        owner = MainForm()->NativePart().Window;
    MessageBoxW(owner, ScreenText(text).c_str(), ScreenText(caption).c_str(),
                MB_OK | MB_ICONINFORMATION);
}

} // namespace widgets
