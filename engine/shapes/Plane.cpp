// The one extrusion rule, and the one way a value reads as a number.
#include "common/Text.h"
#include "engine/Shapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tarvilo {

// DXF's arbitrary axis rule: the plane's X axis is the world's Y axis
// crossed with the normal, or its Z axis when the normal is near Z.
ShapePlane ShapePlane::Of(const double normal[3]) {
    ShapePlane plane;
    // Nearly every entity lies in the drawing's own plane.
    if (normal[0] == 0 && normal[1] == 0 && normal[2] == 1) return plane;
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

namespace {

// The usual form of a coordinate, read without a call: a sign, at most 19
// digits, at most 22 of them after the point. When the digits make a whole
// number below 2^53, both it and the power of ten are exact doubles, and
// one division rounds the quotient exactly as from_chars rounds the text;
// above, the division in the wider long double is as near as a double
// holds. False for any other form.
bool ReadUsualNumber(std::string_view text, double& value) {
    static constexpr double Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    std::uint64_t digits = 0;
    auto take = [&] {
        for (; p != end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p - '0');
            if (digit > 9) break;
            digits = digits * 10 + digit;
        }
    };
    const char* const wholeStart = p;
    take();
    const std::ptrdiff_t whole = p - wholeStart;
    std::ptrdiff_t fraction = 0;
    if (p != end && *p == '.') {
        const char* const fractionStart = ++p;
        take();
        fraction = p - fractionStart;
    }
    if (p != end || whole + fraction == 0 || whole + fraction > 19 || fraction > 22) return false;
    const double number = digits <= (std::uint64_t{1} << 53)
                              ? static_cast<double>(digits) / Tens[fraction]
                              : static_cast<double>(static_cast<long double>(digits) /
                                                    static_cast<long double>(Tens[fraction]));
    value = negative ? -number : number;
    return true;
}

} // namespace

NumberRead ReadNumber(std::string_view text, double& value) {
    if (ReadUsualNumber(text, value)) return NumberRead::Number;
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
