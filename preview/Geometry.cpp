// The picture's listening to the shapes a pass reads: each entity begun,
// given room under the limit, and its shape drawn or kept for the INSERTs
// that place its block.
#include "preview/Geometry.h"

#include "engine/DxfNames.h"
#include "preview/Finite.h"

namespace tarvilo::preview {

namespace {

using EntityKind = tarvilo::ShapeKind;

// Types of other entities named one by one; a drawing may make up any
// number of them, so the rest are counted together.
constexpr std::size_t NamedKinds = 12;
constexpr std::size_t LongestKindName = 40;

} // namespace

Geometry::Geometry(const FixOptions& options, std::size_t vertexLimit,
                   std::uint64_t placementBudget)
    : Options_(options), Limit_(vertexLimit), Placements_(1), Budget_(placementBudget) {}

bool Geometry::Reserve(std::size_t vertices) {
    // Block definitions are held apart from what is drawn: a large library
    // of blocks does not take the picture's room, nor the other way.
    std::size_t& used = InBlock_ ? BlockUsed_ : Used_;
    bool& full = InBlock_ ? BlocksFull_ : Full_;
    if (!full && used + vertices <= Limit_) {
        used += vertices;
        return true;
    }
    full = true;
    Tally_.VertexLimitReached = true;
    Tally_.Complete = false;
    return false;
}

void Geometry::StartShape(ShapeKind kind) {
    Shape shape;
    shape.First = kind == ShapeKind::Curve ? Curves_.size() : Vertices_.size();
    shape.Kind = kind;
    Shapes_.push_back(shape);
}

// An entity is begun where the picture first hears of it: a polyline at
// its first vertex, any other when it is told whole. A line or polyline
// takes its room then; past the limit it is left out, and so are its
// vertices.
void Geometry::Begin(const EntityShape& entity) {
    const ShapeHead& head = entity.Head;
    Reading_ = head.Entity;
    InBlock_ = head.InBlock;
    Places_ = head.Places;
    ShapeCut_ = Unreadable_ = NotFinite_ = false;
    Drawn_ = false;
    Flags_ = 0;
    switch (head.Kind) {
    case EntityKind::Polyline:
    case EntityKind::R12Polyline:
        if (entity.Flags.Present()) ReadFlags(entity.Flags.Written, Flags_);
        Drawn_ = Reserve(0);
        if (Drawn_)
            StartShape(head.Kind == EntityKind::Polyline ? ShapeKind::Polyline
                                                         : ShapeKind::R12Polyline);
        break;
    case EntityKind::Line:
        Drawn_ = Reserve(2);
        // A line's ends default to the origin, as DXF has them.
        if (Drawn_) StartShape(ShapeKind::Line);
        if (Drawn_) Vertices_.resize(Vertices_.size() + 2);
        break;
    default:
        return;
    }
    if (!Drawn_) ++Tally_.LeftOut;
}

void Geometry::Vertex(const EntityShape& entity, const VertexShape& vertex) {
    if (Reading_ != entity.Head.Entity) Begin(entity);
    if (!Drawn_) return;
    if (entity.Head.Kind == EntityKind::Polyline)
        PolylineVertex(vertex);
    else
        R12Vertex(vertex);
}

void Geometry::Entity(const EntityShape& entity) {
    if (Reading_ != entity.Head.Entity) Begin(entity);
    Reading_ = 0;
    switch (entity.Head.Kind) {
    case EntityKind::Line:
        FinishLine(entity);
        return;
    case EntityKind::Polyline:
        FinishPolyline(entity);
        return;
    case EntityKind::R12Polyline:
        FinishR12(entity);
        return;
    case EntityKind::Arc:
    case EntityKind::Circle:
    case EntityKind::Ellipse:
        FinishCurve(entity);
        return;
    case EntityKind::Spline:
        FinishSpline(entity);
        return;
    case EntityKind::Insert:
        FinishInsert(entity);
        return;
    case EntityKind::Block:
        FinishBlock(entity);
        return;
    case EntityKind::BlockEnd:
        return;
    default:
        // The end of an INSERT's attributes, or a stray one: nothing to
        // draw and no entity of its own.
        if (!dxf::Reads(entity.Head.Type, dxf::SequenceEnd)) CountOther(entity.Head.Type);
        return;
    }
}

// A finished shape, the last of Shapes_, is drawn, or, inside a block
// definition, kept for the INSERTs that place it. Numbers worked out from
// finite ones may still overflow, in an arc or in another plane.
void Geometry::Commit() {
    if (!Drawable(*this, Shapes_.back())) {
        LeaveOutNotFinite();
        return;
    }
    Shape& shape = Shapes_.back();
    const bool outline = shape.Kind != ShapeKind::Curve;
    if (outline)
        for (std::size_t i = shape.First; i < shape.First + shape.Count; ++i)
            Vertices_[i].Moved = Vertices_[i].Moved && !shape.Removed;
    if (InBlock_) {
        if (BlockKept_) Blocks_.back().Shapes.push_back(shape);
        Shapes_.pop_back();
        return;
    }
    ++(shape.Removed ? Tally_.Removed : Tally_.Kept);
    if (outline)
        for (std::size_t i = shape.First; i < shape.First + shape.Count; ++i)
            Tally_.Moved += Vertices_[i].Moved;
}

void Geometry::CountOther(std::string_view type) {
    if (InBlock_) {
        ++Tally_.BlockNotDrawn;
        return;
    }
    ++Tally_.NotDrawn;
    type = type.substr(0, LongestKindName);
    for (std::size_t i = 0; i < Others_.size() && i < NamedKinds; ++i) {
        if (Others_[i].first == type) {
            ++Others_[i].second;
            return;
        }
    }
    if (Others_.size() < NamedKinds) {
        Others_.emplace_back(std::string(type), 1);
        return;
    }
    if (Others_.size() == NamedKinds) Others_.emplace_back(std::string(), 0);
    ++Others_.back().second;
}

} // namespace tarvilo::preview
