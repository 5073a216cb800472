// The one extrusion rule, and the one way a value reads as a number.
#include "common/Text.h"
#include "engine/Shapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvilo {

// DXF's arbitrary axis rule: the plane's X axis is the world's Y axis
// crossed with the normal, or its Z axis when the normal is near Z.
ShapePlane ShapePlane::Of(const double normal[3]) {
    ShapePlane plane;
    const double length = std::hypot(normal[0], normal[1], normal[2]);
    if (length == 0 || !std::isfinite(length)) return plane;
    const double n[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
    if (n[0] == 0 && n[1] == 0 && n[2] == 1) return plane;
    constexpr double Near = 1.0 / 64;
    double* ax = plane.Ax;
    if (std::abs(n[0]) < Near && std::abs(n[1]) < Near) {
        ax[0] = n[2], ax[1] = 0, ax[2] = -n[0]; // (0, 1, 0) x n
    } else {
        ax[0] = -n[1], ax[1] = n[0], ax[2] = 0; // (0, 0, 1) x n
    }
    const double axLength = std::hypot(ax[0], ax[1], ax[2]);
    for (int i = 0; i < 3; ++i)
        ax[i] /= axLength;
    double* ay = plane.Ay;
    ay[0] = n[1] * ax[2] - n[2] * ax[1];
    ay[1] = n[2] * ax[0] - n[0] * ax[2];
    ay[2] = n[0] * ax[1] - n[1] * ax[0];
    std::copy(n, n + 3, plane.N);
    plane.Level = false;
    plane.Mirrored = ax[0] * ay[1] - ax[1] * ay[0] < 0;
    return plane;
}

void ShapePlane::ToWorld(double x, double y, double z, double& wx, double& wy) const {
    if (Level) {
        wx = x;
        wy = y;
        return;
    }
    wx = x * Ax[0] + y * Ay[0] + z * N[0];
    wy = x * Ax[1] + y * Ay[1] + z * N[1];
}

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
    if (!(std::abs(number) <= LargestNumber)) return NumberRead::NotFinite; // nan too
    value = number;
    return NumberRead::Number;
}

bool ReadFlags(std::string_view text, int& flags) {
    text = TrimBlanks(text);
    int value = 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || stop != text.data() + text.size()) return false;
    flags = value;
    return true;
}

} // namespace tarvilo
