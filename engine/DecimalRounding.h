// Rounding of decimal numbers written as text, done on the characters so
// that no binary floating-point error can creep into a coordinate.
#pragma once

#include "engine/RoundingEffect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvilo {

// Rounds `text` to `places` digits after the "." (halves away from zero) and
// returns the new text. Only 1, 2 and 3 take effect; any other `places`
// gives the text back unchanged. Throws EConvertError when a part of the
// text that must be read as a whole number is not one.
std::string RoundDecimalText(std::string_view text, int places);

// The same, writing the result into `out` (its capacity is reused, so a
// caller that keeps `out` across calls allocates nothing per value).
void RoundDecimalText(std::string_view text, int places, std::string& out);

// The same for the usual form of a coordinate (an optional sign, digits, a
// point and digits, and no carry), written straight into `out`, which must
// have room for text.size() + 3 bytes. Returns the length written, or 0
// when the text is not in that form and needs RoundDecimalText. Never throws.
std::size_t RoundCommonDecimalText(std::string_view text, int places, char* out,
                                   RoundingEffect& effect);

// The same as RoundDecimalText for a text that RoundCommonDecimalText or
// RoundShortDecimalText has just declined, without trying that again.
void RoundDeclinedDecimalText(std::string_view text, int places, std::string& out);

// The same for a text of at most 32 bytes whose storage may be read for 40
// bytes from its start (a line in the reader's buffer, which keeps slack
// after its data), into `out`, which must have room for 35 bytes. Finds the
// point and checks the digits 16 bytes at a time, so that the varying
// lengths of coordinates cost no mispredicted branches.
std::size_t RoundShortDecimalText(std::string_view text, int places, char* out,
                                  RoundingEffect& effect);

// The exact change that rounding `text` to `places` makes, as the digits
// after "0." without trailing zeros ("0049" for 0.0049); empty when the
// number does not change. `text` must be one that RoundDecimalText takes.
void ChangeOfRounding(std::string_view text, int places, std::string& digits);

// Reads a whole number the way values are read here: spaces (code 32 only),
// an optional sign and decimal digits within the signed 32-bit range, or,
// with no sign, a "$", "x", "X", "0x" or "0X" prefix and at most eight
// significant hexadecimal digits. Nothing may follow. Returns false when the
// text is not such a number.
bool ReadWholeNumber(std::string_view text, std::int32_t& value);

// The exact distance between two decimal numbers written as text ("0.004"),
// or, for a text in another form, the distance of their values with fifteen
// significant digits; empty when either is no number.
std::string DecimalDistance(std::string_view a, std::string_view b);

} // namespace tarvilo
