// The geometry of a corrected drawing, kept for its picture: the entities a
// pass tells (polylines of both forms, lines, arcs, circles, ellipses and
// splines), the block definitions placed where INSERTs put them, up to a
// limit of vertices and a budget of placements, with the vertices that
// rounding moved.
#pragma once

#include "engine/CorrectionPass.h"
#include "engine/JointCheck.h"
#include "engine/PassObserver.h"
#include "preview/Budget.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvilo::preview {

// A picture holds at most this many vertices, a LINE counting two: a few
// MiB while the pass runs and an SVG of at most a few MB, which a browser
// still draws in a second or two.
inline constexpr std::size_t DefaultVertexLimit = 50'000;
// An arc, circle or ellipse is one path element, but costs the browser
// about as much as a few straight segments.
inline constexpr std::size_t CurveVertices = 4;
// How deep INSERTs inside block definitions are followed: a block that
// inserts itself, directly or through others, stops there.
inline constexpr int MaxInsertDepth = 8;
// A spline's curve is drawn as straight segments, this many to a knot span.
inline constexpr int SplineSegmentsPerSpan = 8;

struct Vertex {
    double X = 0;
    double Y = 0;
    double Bulge = 0;        // of the segment to the next vertex; 0 is straight
    bool Moved = false;      // rounding moved it by more than a tenth of the step
    bool Unreadable = false; // a coordinate is no number: left out of the shape
};

enum class ShapeKind : std::uint8_t {
    Polyline,    // LWPOLYLINE
    Line,        // LINE: two vertices
    R12Polyline, // POLYLINE with its VERTEXes
    Spline,      // SPLINE, as the points of its curve (or of its control polygon)
    Curve,       // ARC, CIRCLE or ELLIPSE: one EllipticArc
};

struct Shape {
    std::size_t First = 0; // index of its first vertex; of its arc for a Curve
    std::size_t Count = 0; // its vertices; 1 for a Curve
    ShapeKind Kind = ShapeKind::Polyline;
    bool Closed = false;     // its end joins its start
    bool Removed = false;    // a closed polyline the copy left out
    std::uint32_t Place = 0; // its placement: 0 where drawn, else where an INSERT put it
};

// An affine map of the drawing's plane: x' = A x + C y + E, y' = B x + D y + F.
struct Placement {
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

    void Apply(double x, double y, double& outX, double& outY) const {
        outX = A * x + C * y + E;
        outY = B * x + D * y + F;
    }
    // `this` after `first`.
    Placement After(const Placement& first) const;
};

// P(t) = centre + U cos t + V sin t for t from Start through Start + Sweep:
// an arc of a circle (U and V perpendicular and as long), or of an ellipse,
// or of the ellipse a circle becomes when placed by an uneven scale. The
// sweep is signed; it runs counter-clockwise (Y up) when it and U x V have
// the same sign.
struct EllipticArc {
    double CenterX = 0, CenterY = 0;
    double Ux = 0, Uy = 0, Vx = 0, Vy = 0;
    double Start = 0, Sweep = 0;

    void At(double t, double& x, double& y) const;
    EllipticArc Placed(const Placement& place) const;
};

struct Extent {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool Empty = true;

    void Add(double x, double y);
    // The arc's ends and its extremes along the axes.
    void Add(const EllipticArc& arc);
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

// Takes a shape's outline in the drawing's coordinates, placement applied.
class Tracer {
  public:
    virtual ~Tracer() = default;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    // From the current point, the arc's start, to (x, y), its end.
    virtual void ArcTo(const EllipticArc& arc, double x, double y) = 0;
    virtual void Close() = 0;

  protected:
    Tracer() = default;
    Tracer(const Tracer&) = default;
    Tracer& operator=(const Tracer&) = default;
};

class Geometry final : public PassObserver {
  public:
    explicit Geometry(const FixOptions& options, std::size_t vertexLimit = DefaultVertexLimit,
                      std::uint64_t placementBudget = DefaultPlacementBudget);

    void BeginEntity(std::string_view type) override;
    void Group(int code, std::string_view read, std::string_view written) override;
    void EndEntity(bool removed) override;
    void PointDropped() override;

    const FixOptions& Options() const { return Options_; }
    std::size_t VertexLimit() const { return Limit_; }
    std::uint64_t PlacementLimit() const { return Budget_.Limit(); }
    // The shapes drawn, in the order drawn. Their vertices and arcs are in
    // world coordinates (an entity's own plane turned onto X and Y), or in
    // their block's when Place is not 0.
    const std::vector<Shape>& Shapes() const { return Shapes_; }
    const std::vector<Vertex>& Vertices() const { return Vertices_; }
    const std::vector<EllipticArc>& Curves() const { return Curves_; }
    const Placement& PlaceOf(const Shape& shape) const { return Placements_[shape.Place]; }
    // A shape's outline, as drawn.
    void Trace(const Shape& shape, Tracer& tracer) const;
    // The extent of the shapes, arcs included.
    Extent Bounds() const;

    struct Counts {
        std::uint64_t Kept = 0;            // shapes drawn dark
        std::uint64_t Removed = 0;         // shapes drawn red
        std::uint64_t Moved = 0;           // vertices ringed
        std::uint64_t LeftOut = 0;         // entities and INSERTs past the limit
        std::uint64_t Empty = 0;           // polylines without a vertex to draw
        std::uint64_t NotNumbers = 0;      // coordinates that are no number
        std::uint64_t NotDrawn = 0;        // entities of kinds not drawn, OtherKinds() together
        std::uint64_t Placed = 0;          // of Kept and Removed, the shapes INSERTs placed
        std::uint64_t Inserts = 0;         // INSERTs of the entities placed
        std::uint64_t InsertsNotDrawn = 0; // INSERTs of a pass that did not tell the blocks
        std::uint64_t Undefined = 0;       // INSERTs of a block that was not defined
        std::uint64_t TooDeep = 0;         // INSERTs nested deeper than MaxInsertDepth
        std::uint64_t BlockNotDrawn = 0;   // entities of kinds not drawn, in block definitions
        std::uint64_t Splines = 0;         // drawn as their curves
        std::uint64_t SplinePolygons = 0;  // drawn by their points: no usable knots
        std::uint64_t NotFinite = 0;       // shapes left out for a number not finite (Finite.h)
        // Copies asked for by the arrays being placed once the placement
        // budget was spent; not those that the copies left out would ask for.
        std::uint64_t PlacementsLeftOut = 0;
        bool VertexLimitReached = false; // the vertex limit cut something off
        bool Complete = true;            // nothing was cut off, by the vertex limit or the budget
    };
    const Counts& Tally() const { return Tally_; }
    // Where rounding opened joints in the entities section (see JointCheck),
    // found once the pass has told everything.
    const std::vector<std::array<double, 2>>& OpenedJoints() const;
    // Entities of kinds not drawn by type, in the order first met; the
    // types past the first few are counted together under an empty name.
    // INSERTs are counted apart, and so are the entities of block definitions.
    const std::vector<std::pair<std::string, std::uint64_t>>& OtherKinds() const { return Others_; }

  private:
    enum class Kind { None, Polyline, Line, R12, Vertex, Curve, Spline, Insert, Block, Skipped };

    // How far rounding moved a vertex, as exact changes of X and Y.
    struct Move {
        std::uint64_t Units[2] = {0, 0}; // 18 digits after the point
        bool Tail[2] = {false, false};   // a non-zero digit past those
    };

    // The axes of an entity's own plane, seen from above (DXF's arbitrary
    // axis rule): a point (x, y, z) of it is at x Ax + y Ay + z N.
    struct Plane {
        double Ax[3] = {1, 0, 0}, Ay[3] = {0, 1, 0}, N[3] = {0, 0, 1};
        bool Level = true;     // the drawing's own plane
        bool Mirrored = false; // seen from below: its arcs turn the other way
    };
    static Plane PlaneOf(const double normal[3]);

    // An INSERT: of a block of the entities, or inside a block definition.
    struct Insert {
        std::string Name;
        Placement Place; // of the block's first copy, its base point already taken off
        std::uint32_t Columns = 1, Rows = 1;
        double ColumnX = 0, ColumnY = 0, RowX = 0, RowY = 0; // steps, placed
    };
    struct Block {
        double BaseX = 0, BaseY = 0;
        std::vector<Shape> Shapes;
        std::vector<Insert> Inserts;
    };

    // An R12 polyline, from its POLYLINE through its VERTEXes to its SEQEND.
    struct Sequence {
        bool Open = false;
        bool Drawn = false;      // its shape is the last of Shapes_; not past the limit
        bool Mesh = false;       // a mesh's vertices are no outline
        bool Spatial = false;    // a 3D polyline: its vertices are in world coordinates
        bool InHead = true;      // the POLYLINE's own groups, before any vertex
        bool Ended = false;      // its SEQEND was told
        bool VertexOpen = false; // the current vertex is kept
        int VertexFlags = 0;
        Plane OwnPlane;
        double Elevation = 0;
    };

    bool Reserve(std::size_t vertices);
    void StartShape(ShapeKind kind);
    void FinishVertex(std::size_t vertex, const Move& move);
    void SetCoordinate(std::size_t vertex, int axis, std::string_view read,
                       std::string_view written, Move& move);
    // A real value of the entity (Finite.cpp); one that is not finite
    // marks the entity, which is then left out and counted.
    bool Number(std::string_view written, double& value);
    bool CountNotFinite();    // true when the entity is marked, counting it
    void LeaveOutNotFinite(); // takes back the last shape started, counting it
    void FinishShape(bool removed);
    void Commit();
    void TurnToWorld(const Shape& shape);
    void CountOther(std::string_view type);

    void PolylineGroup(int code, std::string_view read, std::string_view written);
    void R12Group(int code, std::string_view read, std::string_view written);
    void StartR12Vertex();
    void FinishR12Vertex();
    void CloseSequence();
    void ValueGroup(int code, std::string_view written);
    void FinishCurve(std::string_view type);
    void FinishSpline();
    void FinishInsert();
    void FinishBlock();
    void PlaceBlock(const Block& block, const Placement& place, int depth);
    void PlaceInsert(const Insert& insert, const Placement& outer, int depth);

    FixOptions Options_;
    // Told what the picture is told, to find the joints it marks.
    mutable JointCheck Joints_{Options_};
    mutable bool JointsFound_ = false;
    std::size_t Limit_;
    std::vector<Shape> Shapes_;
    std::vector<Vertex> Vertices_;
    std::vector<EllipticArc> Curves_;
    std::vector<Placement> Placements_;
    std::vector<std::pair<std::string, std::uint64_t>> Others_;
    Counts Tally_;
    std::size_t Used_ = 0;      // vertices counted against the limit, placements included
    std::size_t BlockUsed_ = 0; // the same for block definitions, held apart
    bool Full_ = false;
    bool BlocksFull_ = false;
    PlacementBudget Budget_;

    std::vector<Block> Blocks_;
    std::unordered_map<std::string, std::size_t> BlockNames_;
    bool InBlock_ = false;   // between a BLOCK and its ENDBLK
    bool BlockKept_ = false; // that block is held: the last of Blocks_

    // The entity being told.
    Kind Kind_ = Kind::None;
    std::string_view Type_;
    int Places_ = 0; // its kind's rounding, 0 when that is off
    Move Moves_[2];  // a polyline's current vertex, or a line's two ends
    bool VertexOpen_ = false;
    bool ShapeCut_ = false;   // the limit took vertices off a polyline
    bool Unreadable_ = false; // a coordinate of the entity is no number
    bool NotFinite_ = false;  // a number of the entity is not finite: it is left out
    double Normal_[3] = {0, 0, 1};
    double Elevation_ = 0;
    Sequence R12_;
    std::string Digits_; // scratch for the exact change of a value
    // The values of an ARC, CIRCLE, ELLIPSE, INSERT or BLOCK by code, and of a SPLINE.
    static constexpr int ValueCodes = 100;
    double Values_[ValueCodes] = {};
    bool Has_[ValueCodes] = {};
    std::string Name_;
    std::vector<double> Knots_, Weights_;
    std::vector<std::pair<double, double>> Controls_, Fits_;
    bool SplineTooLarge_ = false;
};

} // namespace tarvilo::preview
