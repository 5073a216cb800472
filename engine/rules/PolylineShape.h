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
        Unreadable_ = false;
    }
    // One group of a vertex; other codes are ignored.
    void Group(int code, std::string_view value) {
        if (code == 10 || code == 20 || code == 42) Take(code, value);
    }

    // Two vertices whose bulges are both 1 or both -1 (two half circles),
    // or eight or more vertices without bulges, all within 1 % of one
    // distance from their centroid (a polygon drawn for a round hole). A
    // last vertex that repeats the first is not counted.
    bool IsCircle() const;

  private:
    void Take(int code, std::string_view value);

    struct Vertex {
        double X = 0;
        double Y = 0;
        double Bulge = 0;
    };
    bool IsTwoHalves(std::size_t count) const;
    bool IsRoundPolygon(std::size_t count) const;

    std::vector<Vertex> Vertices_;
    bool Unreadable_ = false; // a value that is no number, or too many vertices
};

// Whether a POLYLINE's flags (code 70, a whole number among blanks) close
// its outline: the closed bit set, and no mesh bit. Either reading.
bool IsClosedOutline(std::string_view flags);

} // namespace tarvilo
