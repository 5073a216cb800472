// Text between the program, which speaks UTF-8, and the screen and the
// system's dialogs, which speak UTF-16.
#pragma once

#include <cstddef>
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

// The longest line of a tip, in characters: a summary of several sentences
// reads as a block of this width rather than as one line across the screen.
inline constexpr std::size_t TipLineLength = 60;

// `text` with each of its lines broken at spaces into lines of at most
// `width` characters (not bytes, nor UTF-16 units): the space where a line
// ends becomes a line break, and nothing else changes. A word longer than
// `width` stands whole on a line of its own, and a dash stays on the line of
// the word before it.
std::u16string WrapText(std::u16string_view text, std::size_t width);

// A hint as its tip shows it: read as DisplayText reads it, in lines of at
// most TipLineLength characters. Both backends show the tip's line breaks as
// they stand, so the lines are the same on every system.
std::u16string TipText(std::string_view hint);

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
