// The groups of a polyline's vertices and of a spline's lists.
#include "engine/DxfNames.h"
#include "engine/shapes/ShapeReader.h"

namespace tarvilo {

namespace {

void Clear(ShapePoint& point) {
    for (ShapeValue& axis : point.Axis)
        axis = ShapeValue();
}

} // namespace

// A vertex's groups: 10 starts one, the others fill it.
void ShapeReader::VertexGroup(int code, std::string_view read, std::string_view written) {
    // An LWPOLYLINE's 10 starts a vertex; an R12 polyline's VERTEX starts
    // one of its own, and its 10 is its X.
    if (code == dxf::FirstX && !(InVertex_ && VertexOpen_ && !Open().Point.Axis[0].Present())) {
        CloseVertex();
        OpenVertex();
    }
    VertexBuffer& buffer = Buffers_[Current_];
    VertexShape& vertex = buffer.Shape;
    if (code == dxf::FirstX) {
        Take(vertex.Point.Axis[0], buffer.Point[0], read, written);
        return;
    }
    if (!VertexOpen_) {
        // An R12 POLYLINE's own groups before its first vertex.
        if (!InVertex_) OwnGroup(code, read, written);
        return;
    }
    switch (code) {
    case dxf::FirstY:
    case dxf::FirstZ:
        Take(vertex.Point.Axis[code / 10 - 1], buffer.Point[code / 10 - 1], read, written);
        return;
    case dxf::BulgeCode:
        if (Eager_) Take(vertex.Bulge, buffer.Bulge, read, written);
        return;
    case 40:
    case 41:
        if (Eager_)
            Take(code == 40 ? vertex.StartWidth : vertex.EndWidth, buffer.Widths[code - 40], read,
                 written);
        return;
    case dxf::FlagsCode:
        if (InVertex_ && Eager_) Take(vertex.Flags, buffer.Flags, read, written);
        return;
    default:
        return;
    }
}

void ShapeReader::OpenVertex() {
    VertexShape& vertex = Open();
    // A value with no group is only marked so: its texts are not looked at.
    for (ShapeValue* value : {&vertex.Point.Axis[0], &vertex.Point.Axis[1], &vertex.Point.Axis[2],
                              &vertex.Bulge, &vertex.StartWidth, &vertex.EndWidth, &vertex.Flags})
        value->InState = value->OutState = NumberRead::Missing;
    vertex.Dropped = false;
    vertex.PreviousKept = nullptr;
    vertex.Index = Shape_.Vertices;
    VertexOpen_ = true;
    VertexDropped_ = false;
}

// The vertex read last is whole: told, with the one kept before it. One the
// copy keeps stays in its buffer while the next is read into the other.
void ShapeReader::CloseVertex() {
    if (!VertexOpen_) return;
    VertexOpen_ = false;
    VertexBuffer& buffer = Buffers_[Current_];
    VertexShape& vertex = buffer.Shape;
    vertex.Dropped = VertexDropped_;
    VertexDropped_ = false;
    if (vertex.Dropped) StandWhereRounded(vertex.Point, buffer.Point);
    vertex.PreviousKept = Kept_ < 0 ? nullptr : &Buffers_[Kept_].Shape.Point;
    ++Shape_.Vertices;
    for (std::size_t i = 0; i < ListenerCount_; ++i)
        Listeners_[i]->Vertex(Shape_, vertex);
    if (vertex.Index == 0) {
        for (int axis = 0; axis < 3; ++axis) {
            const ShapeValue& from = vertex.Point.Axis[axis];
            FirstSlots_[axis].Read.assign(from.Read);
            FirstSlots_[axis].Written.assign(from.Written);
            FirstVertex_.Axis[axis] = from;
            FirstVertex_.Axis[axis].Read = FirstSlots_[axis].Read;
            FirstVertex_.Axis[axis].Written = FirstSlots_[axis].Written;
        }
    }
    if (!vertex.Dropped) {
        Kept_ = Current_;
        Current_ ^= 1;
    }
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
    if (!Eager_) return;
    double number = 0;
    const NumberRead state = ReadNumber(written, number);
    if (state == NumberRead::NoNumber) ++Shape_.ListNoNumbers;
    Shape_.ListNotFinite = Shape_.ListNotFinite || state == NumberRead::NotFinite;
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

} // namespace tarvilo
