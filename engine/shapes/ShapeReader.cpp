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

} // namespace

ShapeReader::ShapeReader(const FixOptions& options, const KeepPolicy* keep)
    : Options_(options), Keep_(keep) {}

void ShapeReader::Listen(ShapeListener& listener) {
    if (ListenerCount_ == 2) return;
    Listeners_[ListenerCount_++] = &listener;
    Eager_ = Eager_ || listener.WantsEveryNumber();
}

// The keep policy names ends only where the listeners cover the drawing:
// it found them in a reading that covered as much.
bool ShapeReader::Satisfied() const {
    for (std::size_t i = 0; i < ListenerCount_; ++i)
        if (!Listeners_[i]->Satisfied()) return false;
    return true;
}

// The texts are kept; the numbers read now only for a listener that wants
// them all, else when one asks (InNumber, OutNumber).
void ShapeReader::Take(ShapeValue& value, Slot& slot, std::string_view read,
                       std::string_view written) {
    slot.Read.assign(read);
    value.Read = slot.Read;
    // A value written as read is told as one text.
    const bool same = written.data() == read.data() && written.size() == read.size();
    if (!same) slot.Written.assign(written);
    value.Written = same ? value.Read : std::string_view(slot.Written);
    value.InState = value.OutState = NumberRead::Unread;
    if (!Eager_) return;
    // What is drawn is what is written; the texts as read are rarely read
    // as numbers, and then when asked.
    double unused = 0;
    OutNumber(value, unused);
}

// The groups a reader keeps of an entity's own when no listener wants them
// all: those ends, planes and outlines are worked out from.
bool ShapeReader::Keeps(int code) const {
    if (Eager_) return true;
    switch (Shape_.Head.Kind) {
    case ShapeKind::Arc:
    case ShapeKind::Ellipse:
        return code >= 40 && code <= 51;
    default:
        return false;
    }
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
    // Only marked missing: a value's texts are looked at only when it is there.
    auto reset = [](ShapeValue& value) { value.InState = value.OutState = NumberRead::Missing; };
    for (int code : Touched_)
        reset(Shape_.Values[static_cast<std::size_t>(code)]);
    Touched_.clear();
    for (ShapePoint* point : {&Shape_.First, &Shape_.Second, &FirstVertex_})
        for (ShapeValue& axis : point->Axis)
            reset(axis);
    reset(Shape_.Flags);
    reset(Shape_.Elevation);
    for (ShapeValue& n : Shape_.Normal)
        reset(n);
    Shape_.Plane = ShapePlane();
    Shape_.Name = {};
    Shape_.Removed = Shape_.Dropped = false;
    Shape_.Vertices = 0;
    Shape_.Controls.clear();
    Shape_.Fits.clear();
    Shape_.Knots.clear();
    Shape_.Weights.clear();
    Shape_.ListsCut = Shape_.ListNotFinite = false;
    Shape_.ListNoNumbers = 0;
    Shape_.EndCount = 0;
    Kept_ = -1;
    Current_ = 0;
    for (bool& seen : SplineSeen_)
        seen = false;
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
    // Without a listener that wants every value, only what ends, planes
    // and outlines are worked out from: points, sizes and angles, flags,
    // heights, normals.
    if (!Eager_ && !((code >= dxf::FirstX && code <= 51) || code == dxf::FlagsCode ||
                     (code >= dxf::ExtrusionX && code <= dxf::ExtrusionZ)))
        return;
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
        if (!Eager_) return;
        Name_.Read.assign(read);
        Shape_.Name = Name_.Read;
        return;
    }
    if (code == dxf::FlagsCode) {
        Take(Shape_.Flags, Flags_, read, written);
        return;
    }
    if (code == dxf::ElevationCode) Take(Shape_.Elevation, Elevation_, read, written);
    if (code < 0 || code >= 100 || !Keeps(code)) return;
    ShapeValue& value = Shape_.Values[static_cast<std::size_t>(code)];
    if (!value.Present()) Touched_.push_back(code);
    Take(value, Values_[static_cast<std::size_t>(code)], read, written);
}

// 10, 20, 30 and 11, 21, 31 of an entity's own.
void ShapeReader::PointGroup(int code, std::string_view read, std::string_view written) {
    const int which = code % 10;
    const int axis = code / 10 - 1;
    // A line's ends are the drawing's own: their heights take no part in
    // where it meets others.
    if (!Eager_ && axis == 2 && Shape_.Head.Kind == ShapeKind::Line) return;
    ShapePoint& point = which == 0 ? Shape_.First : Shape_.Second;
    Take(point.Axis[axis], Points_[which][axis], read, written);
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
    for (int axis = 0; axis < 3; ++axis) {
        double number = 0;
        if (Shape_.Normal[axis].Present() &&
            OutNumber(Shape_.Normal[axis], number) == NumberRead::Number)
            normal[axis] = number;
    }
    Shape_.Plane = ShapePlane::Of(normal);
    Shape_.FirstVertex = Shape_.Vertices == 0 ? nullptr : &FirstVertex_;
    Shape_.LastKeptVertex = Kept_ < 0 ? nullptr : &Buffers_[Kept_].Shape.Point;
    FindEnds();
    if (Shape_.Head.Kind == ShapeKind::Block) InBlock_ = true;
    for (std::size_t i = 0; i < ListenerCount_; ++i)
        Listeners_[i]->Entity(Shape_);
}

} // namespace tarvilo
