// The numbers a picture is drawn with: the values of a shape as the reader
// tells them (engine/Shapes.h), each read once. A value that is not finite
// (nan, inf, or 1e309, past what a double holds) cannot be drawn, and
// neither can the shape it belongs to: such a shape is left out and
// counted, and the SVG never holds a number that no viewer reads.
#pragma once

#include "engine/Shapes.h"
#include "preview/Geometry.h"

namespace tarvilo::preview {

// The value of an entity's own group `code`, 0 to 99, wherever the reader
// keeps it: the points of 10, 20, 30 and 11, 21, 31, the flags of 70, or by
// its code.
const ShapeValue& ValueOf(const EntityShape& entity, int code);
// Its number as written, or `otherwise` when it has none.
double NumberOr(const EntityShape& entity, int code, double otherwise);
bool HasNumber(const EntityShape& entity, int code);

// A value as the pass told it of what the copy leaves out as a point: as
// read. The reader has it written where rounding would have put it, which
// is for the joints; the picture draws such a LINE where it was read.
ShapeValue AsRead(const ShapeValue& value);

// Whether every number of the shape's outline as drawn, its placement
// applied (its points, the centres and half diameters of its arcs, their
// angles), is finite and within LargestNumber.
bool Drawable(const Geometry& geometry, const Shape& shape);

} // namespace tarvilo::preview
