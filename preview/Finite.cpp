#include "preview/Finite.h"

#include "common/Text.h"

#include <charconv>
#include <cmath>

namespace tarvilo::preview {

namespace {

bool Within(double value) {
    return std::abs(value) <= LargestCoordinate; // false for nan
}

// Follows a shape's outline and notes any number it could not draw.
class Check final : public Tracer {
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

} // namespace

NumberRead ReadNumber(std::string_view text, double& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    double number = 0;
    auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || stop != end) return NumberRead::NoNumber;
    // Out of range is too large (1e309) or too small (1e-400); only a
    // mantissa of hundreds of digits makes the exponent's sign mislead.
    if (error == std::errc::result_out_of_range)
        return text.find("e-") == std::string_view::npos &&
                       text.find("E-") == std::string_view::npos
                   ? NumberRead::NotFinite
                   : NumberRead::NoNumber;
    if (error != std::errc()) return NumberRead::NoNumber;
    if (!Within(number)) return NumberRead::NotFinite;
    value = number;
    return NumberRead::Number;
}

bool Drawable(const Geometry& geometry, const Shape& shape) {
    Check check;
    geometry.Trace(shape, check);
    return check.Ok;
}

bool Geometry::Number(std::string_view written, double& value) {
    const NumberRead read = ReadNumber(written, value);
    NotFinite_ = NotFinite_ || read == NumberRead::NotFinite;
    return read == NumberRead::Number;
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
