// The geometry of a corrected drawing, kept for its picture: the shapes a
// pass tells (polylines of both forms, lines, arcs, circles, ellipses and
// splines), the block definitions placed where INSERTs put them, up to a
// limit of vertices and a budget of placements, with the vertices that
// rounding moved. It listens to the shapes the pass reads and never reads a
// group itself.
#pragma once

#include "engine/FixOptions.h"
#include "engine/Shapes.h"
#include "preview/Budget.h"
#include "preview/Outline.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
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

class Geometry final : public ShapeListener {
  public:
    explicit Geometry(const FixOptions& options, std::size_t vertexLimit = DefaultVertexLimit,
                      std::uint64_t placementBudget = DefaultPlacementBudget);

    void Vertex(const EntityShape& entity, const VertexShape& vertex) override;
    void Entity(const EntityShape& entity) override;
    // A picture draws every value of a shape, and counts those it cannot.
    bool WantsEveryNumber() const override { return true; }

    const FixOptions& Options() const { return Options_; }
    std::size_t VertexLimit() const { return Limit_; }
    std::uint64_t PlacementLimit() const { return Budget_.Limit(); }
    // The shapes drawn, in the order drawn. Their vertices and arcs are in
    // world coordinates (an entity's own plane turned onto X and Y), or in
    // their block's when Place is not 0.
    const std::vector<Shape>& Shapes() const { return Shapes_; }
    const std::vector<preview::Vertex>& Vertices() const { return Vertices_; }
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
    // Entities of kinds not drawn by type, in the order first met; the
    // types past the first few are counted together under an empty name.
    // INSERTs are counted apart, and so are the entities of block definitions.
    const std::vector<std::pair<std::string, std::uint64_t>>& OtherKinds() const { return Others_; }

  private:
    // How far rounding moved a vertex, as exact changes of X and Y.
    struct Move {
        std::uint64_t Units[2] = {0, 0}; // 18 digits after the point
        bool Tail[2] = {false, false};   // a non-zero digit past those
    };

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

    // The entity being read, its room and its shape (Geometry.cpp).
    void Begin(const EntityShape& entity);
    bool Reserve(std::size_t vertices);
    void StartShape(ShapeKind kind);
    void Commit();
    void CountOther(std::string_view type);

    // Lines and polylines of both forms (Polylines.cpp).
    void PolylineVertex(const VertexShape& vertex);
    void R12Vertex(const VertexShape& vertex);
    bool TakeVertex(const VertexShape& told, preview::Vertex& vertex);
    void SetCoordinate(preview::Vertex& vertex, int axis, const ShapeValue& value, Move& move);
    bool MovedFar(const Move& move) const;
    void FinishLine(const EntityShape& entity);
    void FinishPolyline(const EntityShape& entity);
    void FinishR12(const EntityShape& entity);
    void FinishOutline(bool removed, const ShapePlane& plane, double height);

    // The numbers of an entity, finite or not (Finite.cpp): one that is not
    // finite marks the entity, which is then left out and counted.
    bool Number(const ShapeValue& value, double& number);
    void Check(const ShapeValue& value);
    void CheckOwnValues(const EntityShape& entity, std::initializer_list<int> notChecked = {});
    void NeedValues(const EntityShape& entity);
    bool CountNotFinite();    // true when the entity is marked, counting it
    void LeaveOutNotFinite(); // takes back the last shape started, counting it

    // Arcs, circles, ellipses and splines (Curves.cpp).
    void FinishCurve(const EntityShape& entity);
    void FinishSpline(const EntityShape& entity);
    void AddSplineCurve(const EntityShape& entity, int degree, bool weighted);

    // Blocks and the INSERTs that place them (Inserts.cpp).
    void FinishInsert(const EntityShape& entity);
    void FinishBlock(const EntityShape& entity);
    void PlaceBlock(const Block& block, const Placement& place, int depth);
    void PlaceInsert(const Insert& insert, const Placement& outer, int depth);

    FixOptions Options_;
    std::size_t Limit_;
    std::vector<Shape> Shapes_;
    std::vector<preview::Vertex> Vertices_;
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

    // The entity being read: begun at its first vertex, or when it is
    // told whole.
    std::uint32_t Reading_ = 0; // its number (ShapeHead::Entity); 0 for none
    bool Drawn_ = false;        // a line or polyline the limit left room for: its shape is started
    int Places_ = 0;            // its kind's rounding, 0 when that is off
    int Flags_ = 0;             // a polyline's flags (70), 0 when they are no number
    bool ShapeCut_ = false;     // the limit took vertices off a polyline
    bool Unreadable_ = false;   // a coordinate of the entity is no number
    bool NotFinite_ = false;    // a number of the entity is not finite: it is left out
    std::string Digits_;        // scratch for the exact change of a value
};

} // namespace tarvilo::preview
