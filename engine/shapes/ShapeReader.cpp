#include "engine/shapes/ShapeReader.h"

#include "engine/DecimalRounding.h"
#include "engine/DxfNames.h"

#include <algorithm>

namespace tarvilo {

namespace {

ShapeKind KindOf(std::string_view type) {
    struct Name {
        std::string_view Type;
        ShapeKind Kind;
    };
    static constexpr Name Names[] = {
        {dxf::Line, ShapeKind::Line},
        {dxf::Polyline, ShapeKind::Polyline},
        {dxf::R12Polyline, ShapeKind::R12Polyline},
        {"ARC", ShapeKind::Arc},
        {"CIRCLE", ShapeKind::Circle},
        {"ELLIPSE", ShapeKind::Ellipse},
        {"SPLINE", ShapeKind::Spline},
        {"INSERT", ShapeKind::Insert},
        {dxf::Block, ShapeKind::Block},
        {dxf::BlockEnd, ShapeKind::BlockEnd},
    };
    for (const Name& name : Names)
        if (dxf::Reads(type, name.Type)) return name.Kind;
    return ShapeKind::Other;
}

void Clear(ShapePoint& point) {
    for (ShapeValue& axis : point.Axis)
        axis = ShapeValue();
}

} // namespace

ShapeReader::ShapeReader(const FixOptions& options, const KeepPolicy* keep)
    : Options_(options), Keep_(keep) {}

void ShapeReader::Listen(ShapeListener& listener) {
    if (ListenerCount_ < 2) Listeners_[ListenerCount_++] = &listener;
}

// The keep policy names ends only where the listeners cover the drawing:
// it found them in a reading that covered as much.
bool ShapeReader::Satisfied() const {
    for (std::size_t i = 0; i < ListenerCount_; ++i)
        if (!Listeners_[i]->Satisfied()) return false;
    return true;
}

void ShapeReader::Take(ShapeValue& value, Slot& slot, std::string_view read,
                       std::string_view written) {
    slot.Read.assign(read);
    value.Read = slot.Read;
    value.InState = ReadNumber(read, value.In);
    if (written == read) {
        value.Written = slot.Read;
        value.Out = value.In;
        value.OutState = value.InState;
        return;
    }
    slot.Written.assign(written);
    value.Written = slot.Written;
    value.OutState = ReadNumber(written, value.Out);
}

bool ShapeReader::Corrected(ShapeKind kind) const {
    switch (kind) {
    case ShapeKind::Line:
        return Options_.FixLines;
    case ShapeKind::Polyline:
        return Options_.FixPolylines;
    case ShapeKind::R12Polyline:
        return Options_.FixR12Polylines;
    default:
        return false;
    }
}

int ShapeReader::PlacesOf(ShapeKind kind) const {
    if (!Corrected(kind)) return 0;
    return kind == ShapeKind::Line       ? Options_.LinePlaces
           : kind == ShapeKind::Polyline ? Options_.PolylinePlaces
                                         : Options_.R12Places;
}

void ShapeReader::StartEntity(ShapeKind kind, std::string_view type) {
    for (int code : Touched_)
        Shape_.Values[static_cast<std::size_t>(code)] = ShapeValue();
    Touched_.clear();
    Clear(Shape_.First);
    Clear(Shape_.Second);
    Shape_.Flags = Shape_.Elevation = ShapeValue();
    for (ShapeValue& n : Shape_.Normal)
        n = ShapeValue();
    Shape_.Plane = ShapePlane();
    Shape_.Name = {};
    Name_.Read.clear();
    Shape_.Removed = Shape_.Dropped = false;
    Shape_.Vertices = 0;
    Shape_.Controls.clear();
    Shape_.Fits.clear();
    Shape_.Knots.clear();
    Shape_.Weights.clear();
    Shape_.ListsCut = Shape_.ListNotFinite = false;
    Shape_.ListNoNumbers = 0;
    Shape_.EndCount = 0;
    Clear(FirstVertex_);
    Clear(LastVertex_);
    for (int i = 0; i < 4; ++i) {
        Clear(SplinePoints_[i]);
        SplineSeen_[i] = false;
    }
    VertexOpen_ = VertexDropped_ = LineDropped_ = false;
    ShapeHead& head = Shape_.Head;
    head.Kind = kind;
    head.Entity = Owner_;
    head.Space = Space_;
    head.InBlock = InBlock_;
    head.Corrected = Corrected(kind);
    head.Places = PlacesOf(kind);
    TypeText_.assign(type);
    head.Type = TypeText_;
}

void ShapeReader::BeginEntity(std::string_view type) {
    ++Entity_;
    const bool vertex = dxf::Reads(type, dxf::Vertex);
    const bool end = dxf::Reads(type, dxf::SequenceEnd);
    if (InSequence_ && !vertex && !end) EndSequence(); // its SEQEND is missing
    if (InSequence_) {
        Part_ = vertex ? Part::Vertex : Part::End;
        InVertex_ = vertex;
        CloseVertex();
        if (vertex) OpenVertex();
        return;
    }
    Part_ = Part::Own;
    Owner_ = Entity_;
    const ShapeKind kind = KindOf(type);
    if (kind == ShapeKind::Block) {
        Space_ = ++Blocks_;
    } else if (kind == ShapeKind::BlockEnd) {
        Space_ = 0;
        InBlock_ = false;
    }
    StartEntity(kind, type);
    if (kind == ShapeKind::R12Polyline) {
        InSequence_ = true;
        InVertex_ = false;
        EndHeld_ = false;
        SequenceRemoved_ = false;
    }
}

void ShapeReader::Group(int code, std::string_view read, std::string_view written) {
    if (code == dxf::StartCode) {
        // A VERTEX or SEQEND held inside its POLYLINE.
        if (Shape_.Head.Kind == ShapeKind::R12Polyline && InSequence_) {
            CloseVertex();
            InVertex_ = dxf::Reads(read, dxf::Vertex);
            EndHeld_ = EndHeld_ || dxf::Reads(read, dxf::SequenceEnd);
            if (InVertex_) OpenVertex();
        }
        return;
    }
    if (InVertex_) {
        VertexGroup(code, read, written);
        return;
    }
    switch (Shape_.Head.Kind) {
    case ShapeKind::Polyline:
        if (code == dxf::FirstX || code == dxf::FirstY || code == dxf::FirstZ ||
            code == dxf::BulgeCode || code == 40 || code == 41)
            VertexGroup(code, read, written);
        else
            OwnGroup(code, read, written);
        return;
    case ShapeKind::Spline:
        SplineGroup(code, read, written);
        return;
    default:
        OwnGroup(code, read, written);
        return;
    }
}

// A group of the entity's own, not of a vertex or a spline's lists.
void ShapeReader::OwnGroup(int code, std::string_view read, std::string_view written) {
    if (code >= dxf::ExtrusionX && code <= dxf::ExtrusionZ && code % 10 == 0) {
        const int axis = (code - dxf::ExtrusionX) / 10;
        Take(Shape_.Normal[axis], Normal_[axis], read, written);
        return;
    }
    if ((code >= dxf::FirstX && code <= dxf::FirstZ) ||
        (code >= dxf::SecondX && code <= dxf::SecondZ)) {
        if (code % 10 <= 1) {
            PointGroup(code, read, written);
            return;
        }
    }
    if (code == dxf::NameCode) {
        Name_.Read.assign(read);
        Shape_.Name = Name_.Read;
        return;
    }
    if (code == dxf::FlagsCode) {
        Take(Shape_.Flags, Flags_, read, written);
        return;
    }
    if (code == dxf::ElevationCode) Take(Shape_.Elevation, Elevation_, read, written);
    if (code < 0 || code >= 100) return;
    ShapeValue& value = Shape_.Values[static_cast<std::size_t>(code)];
    if (!value.Present()) Touched_.push_back(code);
    Take(value, Values_[static_cast<std::size_t>(code)], read, written);
}

// 10, 20, 30 and 11, 21, 31 of an entity's own.
void ShapeReader::PointGroup(int code, std::string_view read, std::string_view written) {
    const int which = code % 10;
    const int axis = code / 10 - 1;
    ShapePoint& point = which == 0 ? Shape_.First : Shape_.Second;
    Take(point.Axis[axis], Points_[which][axis], read, written);
}

// A vertex's groups: 10 starts one, the others fill it.
void ShapeReader::VertexGroup(int code, std::string_view read, std::string_view written) {
    // An LWPOLYLINE's 10 starts a vertex; an R12 polyline's VERTEX starts
    // one of its own, and its 10 is its X.
    if (code == dxf::FirstX && !(InVertex_ && VertexOpen_ && !Vertex_.Point.Axis[0].Present())) {
        CloseVertex();
        OpenVertex();
    }
    if (code == dxf::FirstX) {
        Take(Vertex_.Point.Axis[0], VertexSlots_[0], read, written);
        return;
    }
    if (!VertexOpen_) {
        // An R12 POLYLINE's own groups before its first vertex.
        if (!InVertex_) OwnGroup(code, read, written);
        return;
    }
    switch (code) {
    case dxf::FirstY:
        Take(Vertex_.Point.Axis[1], VertexSlots_[1], read, written);
        return;
    case dxf::FirstZ:
        Take(Vertex_.Point.Axis[2], VertexSlots_[2], read, written);
        return;
    case dxf::BulgeCode:
        Take(Vertex_.Bulge, BulgeSlot_, read, written);
        return;
    case 40:
    case 41:
        Take(code == 40 ? Vertex_.StartWidth : Vertex_.EndWidth, WidthSlots_[code - 40], read,
             written);
        return;
    case dxf::FlagsCode:
        if (InVertex_) Take(Vertex_.Flags, VertexFlags_, read, written);
        return;
    default:
        return;
    }
}

void ShapeReader::OpenVertex() {
    Vertex_ = VertexShape();
    Vertex_.Index = Shape_.Vertices;
    VertexOpen_ = true;
    VertexDropped_ = false;
}

// The vertex read last is whole: told, and kept where an end may need it.
void ShapeReader::CloseVertex() {
    if (!VertexOpen_) return;
    VertexOpen_ = false;
    Vertex_.Dropped = VertexDropped_;
    VertexDropped_ = false;
    if (Vertex_.Dropped) StandWhereRounded(Vertex_.Point, VertexSlots_);
    ++Shape_.Vertices;
    for (std::size_t i = 0; i < ListenerCount_; ++i)
        Listeners_[i]->Vertex(Shape_, Vertex_);
    auto copy = [this](ShapePoint& to, Slot(&slots)[3]) {
        for (int axis = 0; axis < 3; ++axis) {
            const ShapeValue& from = Vertex_.Point.Axis[axis];
            slots[axis].Read.assign(from.Read);
            slots[axis].Written.assign(from.Written);
            to.Axis[axis] = from;
            to.Axis[axis].Read = slots[axis].Read;
            to.Axis[axis].Written = slots[axis].Written;
        }
    };
    if (Vertex_.Index == 0) copy(FirstVertex_, FirstSlots_);
    copy(LastVertex_, LastSlots_);
}

// A spline's control points (10, 20), fit points (11, 21), knots (40) and
// weights (41) come as many groups of one code each.
void ShapeReader::SplineGroup(int code, std::string_view read, std::string_view written) {
    const bool list =
        code == 10 || code == 20 || code == 11 || code == 21 || code == 40 || code == 41;
    if (!list) {
        OwnGroup(code, read, written);
        return;
    }
    double number = 0;
    const NumberRead state = ReadNumber(written, number);
    if (state == NumberRead::NoNumber) ++Shape_.ListNoNumbers;
    Shape_.ListNotFinite = Shape_.ListNotFinite || state == NumberRead::NotFinite;
    const bool fit = code == 11 || code == 21;
    if (code == 10 || code == 11) {
        // Its first and last point, with their texts, are where it may end.
        const int first = fit ? 2 : 0;
        const int which = SplineSeen_[first] ? first + 1 : first;
        SplineSeen_[which] = true;
        Clear(SplinePoints_[which]);
        Take(SplinePoints_[which].Axis[0], SplineSlots_[which][0], read, written);
    } else if (code == 20 || code == 21) {
        const int first = fit ? 2 : 0;
        const int which = SplineSeen_[first + 1] ? first + 1 : first;
        Take(SplinePoints_[which].Axis[1], SplineSlots_[which][1], read, written);
    }
    if (state != NumberRead::Number) return;
    auto add = [this](auto& list, auto value) {
        if (list.size() < EntityShape::ListLimit)
            list.push_back(value);
        else
            Shape_.ListsCut = true;
    };
    switch (code) {
    case 40:
        add(Shape_.Knots, number);
        return;
    case 41:
        add(Shape_.Weights, number);
        return;
    case 10:
    case 11:
        add(fit ? Shape_.Fits : Shape_.Controls, std::array<double, 2>{number, 0.0});
        return;
    default: {
        auto& points = fit ? Shape_.Fits : Shape_.Controls;
        if (!points.empty()) points.back()[1] = number;
        return;
    }
    }
}

void ShapeReader::PointDropped() {
    if (Shape_.Head.Kind != ShapeKind::Line) {
        VertexDropped_ = VertexOpen_;
        return;
    }
    LineDropped_ = true;
    StandWhereRounded(Shape_.First, Points_[0]);
    StandWhereRounded(Shape_.Second, Points_[1]);
}

// What the copy leaves out as a point stands where rounding would have
// put it: its groups were told as read.
void ShapeReader::StandWhereRounded(ShapePoint& point, Slot (&slots)[3]) {
    for (int axis = 0; axis < 2; ++axis) {
        ShapeValue& value = point.Axis[axis];
        if (!value.Present()) continue;
        slots[axis].Written = RoundDecimalText(value.Read, Shape_.Head.Places);
        value.Written = slots[axis].Written;
        value.OutState = ReadNumber(value.Written, value.Out);
    }
}

void ShapeReader::EndEntity(bool removed) {
    if (InSequence_) {
        if (Part_ == Part::Own) {
            SequenceRemoved_ = removed;
            if (EndHeld_) EndSequence();
        } else if (Part_ == Part::Vertex) {
            CloseVertex();
            InVertex_ = false;
        } else {
            EndSequence();
        }
        return;
    }
    FinishEntity(removed);
}

void ShapeReader::EndSequence() {
    InSequence_ = false;
    InVertex_ = false;
    CloseVertex();
    FinishEntity(SequenceRemoved_);
}

void ShapeReader::Finish() {
    if (InSequence_) EndSequence();
}

void ShapeReader::FinishEntity(bool removed) {
    CloseVertex();
    Shape_.Removed = removed;
    Shape_.Dropped = LineDropped_;
    double normal[3] = {0, 0, 1};
    for (int axis = 0; axis < 3; ++axis)
        if (Shape_.Normal[axis].OutState == NumberRead::Number)
            normal[axis] = Shape_.Normal[axis].Out;
    Shape_.Plane = ShapePlane::Of(normal);
    FindEnds();
    if (Shape_.Head.Kind == ShapeKind::Block) InBlock_ = true;
    for (std::size_t i = 0; i < ListenerCount_; ++i)
        Listeners_[i]->Entity(Shape_);
}

bool ShapeReader::KeepsVertex(std::size_t vertex) {
    if (Keep_ == nullptr || !Shape_.Head.Corrected) return false;
    return Keep_->Keeps({Owner_, static_cast<std::uint32_t>(vertex)}, KeepAt_);
}

// The vertex a value about to be written belongs to, asked before the
// value is told: an LWPOLYLINE's 10 opens the next vertex, its 20 and 30
// belong to the open one; an R12 polyline's VERTEX is its own; a line's
// start is 0 and its end 1.
std::size_t ShapeReader::VertexOfValue(int code, bool& known) const {
    known = true;
    switch (Shape_.Head.Kind) {
    case ShapeKind::Line:
        known = code % 10 == 0 || code % 10 == 1;
        return static_cast<std::size_t>(code % 10);
    case ShapeKind::Polyline:
        known =
            code == dxf::FirstX || (VertexOpen_ && (code == dxf::FirstY || code == dxf::FirstZ));
        return code == dxf::FirstX && VertexOpen_ ? Vertex_.Index + 1
               : VertexOpen_                      ? Vertex_.Index
                                                  : Shape_.Vertices;
    case ShapeKind::R12Polyline:
        known = InVertex_ && VertexOpen_ &&
                (code == dxf::FirstX || code == dxf::FirstY || code == dxf::FirstZ);
        return Vertex_.Index;
    default:
        known = false;
        return 0;
    }
}

bool ShapeReader::KeepsValue(int code) {
    if (Keep_ == nullptr || !Shape_.Head.Corrected) return false;
    bool known = false;
    const std::size_t vertex = VertexOfValue(code, known);
    if (!known || !KeepsVertex(vertex)) return false;
    const KeepPolicy::Key key{Owner_, static_cast<std::uint32_t>(vertex)};
    if (EndsKept_ == 0 || key != LastKept_) ++EndsKept_;
    LastKept_ = key;
    return true;
}

} // namespace tarvilo
