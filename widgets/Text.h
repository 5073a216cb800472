// Text between the program, which speaks UTF-8, and the screen and the
// system's dialogs, which speak UTF-16.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace widgets {

// Text as the user is shown it. The program's own texts are UTF-8, but a
// message may quote a value straight from a drawing, and the drawings' makers
// write Windows-1251. A drawing is written in one code page, so a text that is
// not UTF-8 throughout is read as Windows-1251 throughout, rather than letter
// by letter, where a Windows-1251 pair that happens to look like UTF-8 would
// turn into a wrong letter.
std::u16string DisplayText(std::string_view text);

// The entries of a file dialog's filter, written "description|masks", pairs
// separated by "|", masks within a pair by ";". A description without its
// masks is dropped.
struct TFilterEntry {
    std::string Description;
    std::string Masks;

    friend bool operator==(const TFilterEntry&, const TFilterEntry&) = default;
};
std::vector<TFilterEntry> FilterEntries(std::string_view filter);

} // namespace widgets
