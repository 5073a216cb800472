#include "widgets/OpenDialog.h"

#include "common/WindowsText.h"
#include "widgets/Form.h"
#include "widgets/Text.h"
#include "widgets/win32/Win32Native.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace widgets {

namespace {

// The system's form of a filter: each description and its masks closed by a
// null, and one more null at the end.
std::wstring SystemFilter(std::string_view filter) {
    std::wstring pairs;
    for (const TFilterEntry& entry : FilterEntries(filter)) {
        pairs += ScreenText(entry.Description);
        pairs += L'\0';
        pairs += ScreenText(entry.Masks);
        pairs += L'\0';
    }
    pairs += L'\0';
    return pairs;
}

} // namespace

bool TOpenDialog::Execute() {
    auto* form = dynamic_cast<TForm*>(Owner());
    const std::wstring filter = SystemFilter(Filter);
    // Room for the longest path Windows has; the last file is shown filled
    // in, its folder opened.
    std::vector<wchar_t> name(32768, L'\0');
    const std::wstring last = tarvilo::WidePath(FileName);
    last.copy(name.data(), std::min(last.size(), name.size() - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = form != nullptr ? form->NativePart().Window : nullptr;
    dialog.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    // A typed name need not exist. The program's current folder stays where
    // it was, so no folder the user picked stays in use, and the file is not
    // added to the system's list of recent documents.
    dialog.Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    if (!GetOpenFileNameW(&dialog)) return false;
    FileName = tarvilo::Utf8FromWide(name.data());
    return true;
}

} // namespace widgets
