// Whether a closed polyline is a circle: what tells a hole, which the user
// may want gone, from a part's outline, which must stay.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvilo {

// The vertices of one polyline, taken from its groups as they go by: 10
// starts a vertex, 20 gives its Y, 42 its bulge. Bounded: a polyline of more
// vertices than a circle is ever drawn with is no circle.
class PolylineShape {
  public:
    static constexpr std::size_t MaxVertices = 16384;

    void Reset() {
        Vertices_.clear();
        NoCircle_ = false;
        Bulged_ = false;
        Counted_ = false;
    }
    // One group of a vertex (10 starts one, 20 gives its Y, 42 its bulge),
    // or the vertex count (90); other codes are ignored. `padded`: the 32
    // bytes from the value's start may be read, as in the reader's buffer,
    // so that a number is read without a branch per character.
    void Group(int code, std::string_view value, bool padded = false) {
        if (NoCircle_) return;
        if (code == 10 || code == 20 || code == 42) {
            Take(code, value, padded);
        } else if (code == 90 && !Counted_) {
            Counted_ = true;
            NoCircle_ = OfFewSides(value);
        }
    }
    // What was taken already rules a circle out, whatever follows: the
    // rest of the polyline need not be read for it.
    bool NoCircle() const { return NoCircle_; }

    // Two vertices whose bulges are both 1 or both -1 (two half circles),
    // or eight or more vertices without bulges, all within 1 % of one
    // distance from their centroid (a polygon drawn for a round hole). A
    // last vertex that repeats the first is not counted.
    bool IsCircle() const;

  private:
    void Take(int code, std::string_view value, bool padded);
    // A count of four to seven: too many sides for two half circles, even
    // with the first repeated, too few for a round polygon. The rest of the
    // polyline need not be read.
    static bool OfFewSides(std::string_view count);

    struct Vertex {
        double X = 0;
        double Y = 0;
        double Bulge = 0;
    };
    bool IsTwoHalves(std::size_t count) const;
    bool IsRoundPolygon(std::size_t count) const;

    std::vector<Vertex> Vertices_;
    // A value that is no number, too many vertices, or a bulge no circle
    // has: IsCircle is false whatever follows.
    bool NoCircle_ = false;
    bool Bulged_ = false;  // a vertex taken has a bulge
    bool Counted_ = false; // the vertex count was read; a second one is not
};

// A value of a polyline as its shape is judged from it: a decimal number,
// read near enough for the tests above (to one part in 10^14).
// `padded`: the 32 bytes from the text's start may be read. False for a
// text that is no finite number.
bool ReadShapeNumber(std::string_view text, bool padded, double& number);

// Whether a POLYLINE's flags (code 70, a whole number among blanks) close
// its outline: the closed bit set, and no mesh bit. Either reading.
bool IsClosedOutline(std::string_view flags);
// Whether they make it a mesh, whose vertices are no outline.
bool IsMeshPolyline(std::string_view flags);

} // namespace tarvilo
