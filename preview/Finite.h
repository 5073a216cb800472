// The numbers a picture is drawn with. A value that is not finite (nan,
// inf, or 1e309, past what a double holds) cannot be drawn, and neither
// can the shape it belongs to: such a shape is left out and counted, and
// the SVG never holds a number that no viewer reads.
#pragma once

#include "preview/Geometry.h"

#include <cstdint>
#include <string_view>

namespace tarvilo::preview {

// Past this a number is taken as not finite: the extent of two such, or
// the square of a radius, would overflow.
inline constexpr double LargestCoordinate = 1e300;

enum class NumberRead : std::uint8_t {
    Number,    // finite, within LargestCoordinate
    NotFinite, // nan, inf, too large for a double, or past LargestCoordinate
    NoNumber,  // text that is no number, or a number too small for a double
};
// A value as a number, read as the drawing wrote it.
NumberRead ReadNumber(std::string_view text, double& value);

// Whether every number of the shape's outline as drawn, its placement
// applied (its points, the centres and half diameters of its arcs, their
// angles), is finite and within LargestCoordinate.
bool Drawable(const Geometry& geometry, const Shape& shape);

} // namespace tarvilo::preview
