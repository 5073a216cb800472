#include "widgets/Desktop.h"

#include "common/WindowsText.h"

#include <windows.h>

#include <shellapi.h>

namespace widgets {

bool OpenDocument(const std::string& path) {
    const std::wstring file = tarvilo::WideText(path);
    const HINSTANCE started =
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute tells success by a value above 32.
    return reinterpret_cast<INT_PTR>(started) > 32;
}

} // namespace widgets
