// Blocks and the INSERTs that place them: each copy an INSERT asks for,
// nested or not, counts against the picture's placement budget.
#include "common/Text.h"
#include "preview/Finite.h"
#include "preview/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvilo::preview {

namespace {

// A block's name is looked up as a key; no CAD program writes a longer one.
constexpr std::size_t LongestBlockName = 1024;

std::string NameOf(const EntityShape& entity) {
    return std::string(TrimBlanks(entity.Name).substr(0, LongestBlockName));
}

} // namespace

void Geometry::FinishBlock(const EntityShape& entity) {
    NeedValues(entity);
    InBlock_ = true;
    // No copy of a block whose base point is not finite could be drawn.
    // Each definition costs a vertex: a drawing of countless blocks is held
    // up to the limit like one of countless shapes.
    BlockKept_ = !CountNotFinite() && Reserve(1);
    if (!BlockKept_) return;
    Block block;
    block.BaseX = NumberOr(entity, 10, 0);
    block.BaseY = NumberOr(entity, 20, 0);
    Blocks_.push_back(std::move(block));
    // A name defined twice keeps its first definition.
    BlockNames_.emplace(NameOf(entity), Blocks_.size() - 1);
}

void Geometry::FinishInsert(const EntityShape& entity) {
    // Without the blocks told, there is nothing to place.
    if (!Options_.FixBlocks) {
        ++(InBlock_ ? Tally_.BlockNotDrawn : Tally_.InsertsNotDrawn);
        return;
    }
    NeedValues(entity);
    if (Unreadable_ || (InBlock_ && !BlockKept_) || CountNotFinite()) return;
    Insert insert;
    insert.Name = NameOf(entity);
    const ShapePlane& plane = entity.Plane;
    const double sx = NumberOr(entity, 41, 1), sy = NumberOr(entity, 42, 1);
    const double angle = NumberOr(entity, 50, 0) * std::numbers::pi / 180;
    const double c = std::cos(angle), s = std::sin(angle);
    // In its own plane: scaled, turned, moved to its point.
    Placement own{
        c * sx, s * sx, -s * sy, c * sy, NumberOr(entity, 10, 0), NumberOr(entity, 20, 0)};
    // Its plane seen from above, at its height along the normal.
    const double z = NumberOr(entity, 30, 0);
    Placement onto{plane.Ax[0], plane.Ax[1],    plane.Ay[0],
                   plane.Ay[1], z * plane.N[0], z * plane.N[1]};
    insert.Place = onto.After(own);
    // An array of copies, its steps along the turned axes.
    auto count = [&entity](int code) {
        return HasNumber(entity, code)
                   ? static_cast<std::uint32_t>(std::clamp(NumberOr(entity, code, 1), 1.0, 1e6))
                   : 1u;
    };
    insert.Columns = count(70);
    insert.Rows = count(71);
    const double column = NumberOr(entity, 44, 0), row = NumberOr(entity, 45, 0);
    onto.E = onto.F = 0;
    onto.Apply(c * column, s * column, insert.ColumnX, insert.ColumnY);
    onto.Apply(-s * row, c * row, insert.RowX, insert.RowY);
    for (double v : {insert.Place.A, insert.Place.B, insert.Place.C, insert.Place.D, insert.Place.E,
                     insert.Place.F, insert.ColumnX, insert.ColumnY, insert.RowX, insert.RowY}) {
        if (std::isfinite(v)) continue;
        ++Tally_.NotFinite;
        return;
    }
    if (InBlock_) {
        Blocks_.back().Inserts.push_back(std::move(insert));
        return;
    }
    ++Tally_.Inserts;
    if (!Full_) PlaceInsert(insert, Placement(), 0);
    if (Full_) ++Tally_.LeftOut;
}

// Every copy of the array counts against the budget before anything is
// done for it, whatever becomes of it: a copy of a block not defined or
// nested too deep draws nothing, but an array of a billion of them would
// still take minutes. Past the budget, the rest of the array is counted
// left out without being walked.
void Geometry::PlaceInsert(const Insert& insert, const Placement& outer, int depth) {
    const Block* block = nullptr;
    if (const auto found = BlockNames_.find(insert.Name); found != BlockNames_.end())
        block = &Blocks_[found->second];
    const std::uint64_t copies = std::uint64_t{insert.Rows} * insert.Columns;
    for (std::uint64_t i = 0; i < copies; ++i) {
        if (!Budget_.Take()) {
            Budget_.LeaveOut(copies - i);
            Tally_.PlacementsLeftOut = Budget_.LeftOut();
            Tally_.Complete = false;
            return;
        }
        if (depth > MaxInsertDepth) {
            ++Tally_.TooDeep;
        } else if (block == nullptr) {
            ++Tally_.Undefined;
        } else {
            const auto row = static_cast<double>(i / insert.Columns);
            const auto column = static_cast<double>(i % insert.Columns);
            Placement place = insert.Place;
            place.E += column * insert.ColumnX + row * insert.RowX;
            place.F += column * insert.ColumnY + row * insert.RowY;
            PlaceBlock(*block, outer.After(place), depth);
            if (Full_) return;
        }
    }
}

// Draws a copy of a block's shapes, and of the blocks it inserts in turn.
void Geometry::PlaceBlock(const Block& block, const Placement& place, int depth) {
    const Placement at = place.After(Placement{1, 0, 0, 1, -block.BaseX, -block.BaseY});
    std::uint32_t index = 0;
    for (const Shape& shape : block.Shapes) {
        if (!Reserve(shape.Kind == ShapeKind::Curve ? CurveVertices : shape.Count)) return;
        if (index == 0) {
            index = static_cast<std::uint32_t>(Placements_.size());
            Placements_.push_back(at);
        }
        Shape placed = shape;
        placed.Place = index;
        // Scaled or moved far enough, a copy's numbers overflow.
        if (!Drawable(*this, placed)) {
            ++Tally_.NotFinite;
            continue;
        }
        Shapes_.push_back(placed);
        ++Tally_.Placed;
        ++(placed.Removed ? Tally_.Removed : Tally_.Kept);
        if (placed.Kind != ShapeKind::Curve)
            for (std::size_t i = placed.First; i < placed.First + placed.Count; ++i)
                Tally_.Moved += Vertices_[i].Moved;
    }
    for (const Insert& nested : block.Inserts) {
        PlaceInsert(nested, at, depth + 1);
        if (Full_) return;
    }
}

} // namespace tarvilo::preview
