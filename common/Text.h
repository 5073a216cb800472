// Small rules of text that several parts of the program share. Text is
// UTF-8 throughout; these look at bytes, so that a drawing or a name that is
// not UTF-8 still goes through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvilo {

// Spaces and tabs off both ends: the blanks DXF writers pad codes and values with.
std::string_view TrimBlanks(std::string_view text);

// Spaces alone off both ends; a tab is kept, and makes the text no plain number.
std::string_view TrimSpaces(std::string_view text);

// The length of the UTF-8 character that starts at `i`, or 0 when the bytes
// there are not one: a stray continuation byte, a cut sequence, an overlong
// form, a surrogate or a code point past U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t i);

// Whether every byte of the text belongs to a character Utf8Length accepts.
bool IsUtf8(std::string_view text);

// UTF-8 to UTF-16; each byte that is not part of a character becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// The longest start of the text of at most `bytes` bytes that ends between
// characters, never inside one.
std::string_view CutAtCharacter(std::string_view text, std::size_t bytes);

// Where the last `count` characters start, or npos when the text has fewer;
// a stray continuation byte at the very start counts as a character.
std::size_t StartOfLastCharacters(std::string_view text, std::size_t count);

// Any of these ends a folder, whichever system wrote the path: a drawing
// named on Windows keeps its folder when read on Linux, and the other way.
inline constexpr std::string_view FolderSeparators = "/\\:";

// Where the file name starts: after the last folder separator, or at 0.
std::size_t FileNameStart(std::string_view path);

// A full stop added when the last byte comes after "." (a letter, a digit, a
// colon, any byte of a non-ASCII character); an empty message stays empty.
std::string WithFullStop(std::string message);

// "1 value", "2 values", "0 values": the count and the noun it takes in English.
std::string CountOf(std::uint64_t n, std::string_view one, std::string_view many);

} // namespace tarvilo
