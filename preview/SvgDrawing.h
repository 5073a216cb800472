// The drawing part of a picture: the page it stands on, the window onto
// the drawing's extent, and its shapes and rings as SVG paths, written as a
// stream of pieces. The caption under it is Svg.cpp's.
#pragma once

#include "engine/ChangeReport.h"
#include "preview/Geometry.h"
#include "preview/Svg.h"

#include <cstddef>
#include <string>

namespace tarvilo::preview {

// The page, in CSS pixels: as wide as a browser window shows at once, the
// drawing on top and the caption under it.
inline constexpr double PageWidth = 1000;
inline constexpr double Margin = 12;
inline constexpr double DrawingWidth = PageWidth - 2 * Margin;
inline constexpr double MinDrawingHeight = 240;
inline constexpr double MaxDrawingHeight = 1200;

// The drawing's window in its own units, Y negated, with a margin that
// leaves room for the rings; a single point or a straight run still gets
// an area to show it in.
struct Window {
    double X = 0, Y = 0, Width = 1, Height = 1;
};

// A ring's radius in the drawing's units: a few pixels at the scale the
// picture first shows, to two significant digits, and the places that
// writes it.
struct RingSize {
    double Radius = 0;
    int Places = 0;
};

Window WindowOf(const Extent& extent);
RingSize RingSizeOf(const Window& window, double drawingHeight);
// The places of coordinates that were not rounded.
int FinePlaces(const Window& window);

// The picture as it is written: its text is handed on in pieces, so that
// no more than a piece of it is ever held.
class Stream {
  public:
    explicit Stream(const SvgSink& sink) : Sink_(sink) {}

    std::string Text; // written, not yet handed on

    void Spill() {
        if (Text.size() >= PieceSize) Flush();
    }
    bool Flush() {
        Ok_ = Ok_ && Sink_(Text);
        Text.clear();
        return Ok_;
    }

  private:
    static constexpr std::size_t PieceSize = 256 * 1024;
    const SvgSink& Sink_;
    bool Ok_ = true;
};

// The kept or the removed shapes, a group of paths.
void AppendShapes(Stream& stream, const Geometry& geometry, bool removed, int fine);
// A ring at each vertex rounding moved.
void AppendRings(Stream& stream, const Geometry& geometry, const RingSize& ring, int fine);
// A larger ring of its own colour where rounding opened a joint.
void AppendJointRings(Stream& stream, const FixReport& report, const RingSize& ring, int fine);

} // namespace tarvilo::preview
