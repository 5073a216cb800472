#include "preview/Finite.h"

#include <algorithm>
#include <cmath>

namespace tarvilo::preview {

namespace {

bool Within(double value) {
    return std::abs(value) <= LargestNumber; // false for nan
}

// Follows a shape's outline and notes any number it could not draw.
class FiniteCheck final : public Tracer {
  public:
    bool Ok = true;

    void MoveTo(double x, double y) override { Ok = Ok && Within(x) && Within(y); }
    void LineTo(double x, double y) override { Ok = Ok && Within(x) && Within(y); }
    void ArcTo(const EllipticArc& arc, double x, double y) override {
        Ok = Ok && Within(arc.CenterX) && Within(arc.CenterY) && Within(arc.Ux) && Within(arc.Uy) &&
             Within(arc.Vx) && Within(arc.Vy) && std::isfinite(arc.Start) &&
             std::isfinite(arc.Sweep) && Within(x) && Within(y);
    }
    void Close() override {}
};

// Codes 10 to 59 are an entity's coordinates, sizes and angles.
constexpr int FirstRealCode = 10;
constexpr int PastRealCodes = 60;

} // namespace

const ShapeValue& ValueOf(const EntityShape& entity, int code) {
    switch (code) {
    case 10:
    case 20:
    case 30:
        return entity.First.Axis[code / 10 - 1];
    case 11:
    case 21:
    case 31:
        return entity.Second.Axis[code / 10 - 1];
    case 70:
        return entity.Flags;
    default:
        return entity.Value(code);
    }
}

double NumberOr(const EntityShape& entity, int code, double otherwise) {
    const ShapeValue& value = ValueOf(entity, code);
    return value.OutState == NumberRead::Number ? value.Out : otherwise;
}

bool HasNumber(const EntityShape& entity, int code) {
    return ValueOf(entity, code).OutState == NumberRead::Number;
}

ShapeValue AsRead(const ShapeValue& value) {
    ShapeValue read = value;
    read.Written = value.Read;
    read.OutState = InNumber(value, read.Out);
    return read;
}

bool Drawable(const Geometry& geometry, const Shape& shape) {
    FiniteCheck check;
    geometry.Trace(shape, check);
    return check.Ok;
}

bool Geometry::Number(const ShapeValue& value, double& number) {
    Check(value);
    if (value.OutState != NumberRead::Number) return false;
    number = value.Out;
    return true;
}

void Geometry::Check(const ShapeValue& value) {
    NotFinite_ = NotFinite_ || value.OutState == NumberRead::NotFinite;
}

// The values an entity is not drawn by (heights, thickness, its plane) are
// still numbers of it: one that is not finite leaves it out all the same.
// `notChecked` are codes whose values the entity's kind leaves unread.
void Geometry::CheckOwnValues(const EntityShape& entity, std::initializer_list<int> notChecked) {
    for (const ShapeValue& normal : entity.Normal)
        Check(normal);
    for (int code = FirstRealCode; code < PastRealCodes; ++code)
        if (std::find(notChecked.begin(), notChecked.end(), code) == notChecked.end())
            Check(ValueOf(entity, code));
}

// An arc, circle, ellipse, spline, INSERT or BLOCK is drawn by its values
// alone: without any of its coordinates, sizes and angles there is nothing
// to draw.
void Geometry::NeedValues(const EntityShape& entity) {
    for (const ShapeValue& normal : entity.Normal)
        Check(normal);
    for (int code = FirstRealCode; code < PastRealCodes; ++code) {
        const NumberRead state = ValueOf(entity, code).OutState;
        NotFinite_ = NotFinite_ || state == NumberRead::NotFinite;
        Tally_.NotNumbers += state == NumberRead::NoNumber;
        Unreadable_ = Unreadable_ || state == NumberRead::NoNumber;
    }
    // A spline's points, knots and weights, each counted.
    NotFinite_ = NotFinite_ || entity.ListNotFinite;
    Tally_.NotNumbers += entity.ListNoNumbers;
    Unreadable_ = Unreadable_ || entity.ListNoNumbers != 0;
}

bool Geometry::CountNotFinite() {
    Tally_.NotFinite += NotFinite_;
    return NotFinite_;
}

void Geometry::LeaveOutNotFinite() {
    const Shape& shape = Shapes_.back();
    if (shape.Kind == ShapeKind::Curve)
        Curves_.resize(shape.First);
    else
        Vertices_.resize(shape.First);
    Shapes_.pop_back();
    ++Tally_.NotFinite;
}

} // namespace tarvilo::preview
