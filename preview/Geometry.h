// The geometry of a corrected entity section, kept for its picture: the
// LWPOLYLINE and LINE entities as a pass tells them, up to a limit of
// vertices, with the vertices that rounding moved.
#pragma once

#include "engine/CorrectionPass.h"
#include "engine/PassObserver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvilo::preview {

// A picture holds at most this many vertices, a LINE counting two: a few
// MiB while the pass runs and an SVG of at most a few MB, which a browser
// still draws in a second or two.
inline constexpr std::size_t DefaultVertexLimit = 50'000;

struct Vertex {
    double X = 0;
    double Y = 0;
    double Bulge = 0;        // of the segment to the next vertex; 0 is straight
    bool Moved = false;      // rounding moved it by more than a tenth of the step
    bool Unreadable = false; // a coordinate is no number: left out of the shape
};

struct Shape {
    std::size_t First = 0; // index of its first vertex
    std::size_t Count = 0;
    bool IsLine = false;
    bool Closed = false;  // a polyline whose last vertex joins its first
    bool Removed = false; // a closed polyline the copy left out
};

struct Extent {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool Empty = true;

    void Add(double x, double y);
};

// The circular arc a bulge makes of the segment from `from` to `to`.
struct Arc {
    double CenterX = 0, CenterY = 0, Radius = 0;
    bool Large = false;            // more than half a circle
    bool CounterClockwise = false; // seen with Y up
    double Start = 0;              // the angle of `from` about the centre
    double Sweep = 0;              // signed, counter-clockwise positive
};
// False for a straight segment (no bulge, or no length).
bool ArcOf(const Vertex& from, const Vertex& to, Arc& arc);

// The extent of the shapes, arcs included.
Extent Bounds(const std::vector<Shape>& shapes, const std::vector<Vertex>& vertices);

class Geometry final : public PassObserver {
  public:
    explicit Geometry(const FixOptions& options, std::size_t vertexLimit = DefaultVertexLimit);

    void BeginEntity(std::string_view type) override;
    void Group(int code, std::string_view read, std::string_view written) override;
    void EndEntity(bool removed) override;

    const FixOptions& Options() const { return Options_; }
    std::size_t VertexLimit() const { return Limit_; }
    // In world coordinates (a polyline's own plane is turned onto X and Y).
    const std::vector<Shape>& Shapes() const { return Shapes_; }
    const std::vector<Vertex>& Vertices() const { return Vertices_; }
    Extent Bounds() const { return preview::Bounds(Shapes_, Vertices_); }

    struct Counts {
        std::uint64_t Kept = 0;       // shapes drawn dark
        std::uint64_t Removed = 0;    // shapes drawn red
        std::uint64_t Moved = 0;      // vertices ringed
        std::uint64_t LeftOut = 0;    // LWPOLYLINE and LINE entities past the limit
        std::uint64_t Empty = 0;      // polylines without a vertex to draw
        std::uint64_t NotNumbers = 0; // coordinates that are no number
        bool Complete = true;         // the limit cut nothing off
    };
    const Counts& Tally() const { return Tally_; }
    // Entities of other kinds by type, in the order first met; the types
    // past the first few are counted together under an empty name.
    const std::vector<std::pair<std::string, std::uint64_t>>& OtherKinds() const { return Others_; }

  private:
    enum class Kind { None, Polyline, Line, Skipped };

    // How far rounding moved a vertex, as exact changes of X and Y.
    struct Move {
        std::uint64_t Units[2] = {0, 0}; // 18 digits after the point
        bool Tail[2] = {false, false};   // a non-zero digit past those
    };

    bool Reserve(std::size_t vertices);
    void FinishVertex(std::size_t vertex, const Move& move);
    void SetCoordinate(std::size_t vertex, int axis, std::string_view read,
                       std::string_view written, Move& move);
    void FinishShape(bool removed);
    void TurnToWorld(const Shape& shape);
    void CountOther(std::string_view type);

    FixOptions Options_;
    std::size_t Limit_;
    std::vector<Shape> Shapes_;
    std::vector<Vertex> Vertices_;
    std::vector<std::pair<std::string, std::uint64_t>> Others_;
    Counts Tally_;

    // The entity being told.
    Kind Kind_ = Kind::None;
    int Places_ = 0; // its kind's rounding, 0 when that is off
    Move Moves_[2];  // a polyline's current vertex, or a line's two ends
    bool VertexOpen_ = false;
    bool ShapeCut_ = false;   // the limit took vertices off a polyline
    bool Unreadable_ = false; // a coordinate of the entity is no number
    double Normal_[3] = {0, 0, 1};
    double Elevation_ = 0;
    std::string Digits_; // scratch for the exact change of a value
};

} // namespace tarvilo::preview
