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

} // namespace tarvilo
