#include "engine/rules/PolylineShape.h"

#include "common/Text.h"
#include "engine/DxfNames.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tarvilo {

namespace {

bool ReadAnyNumber(std::string_view text, double& number) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end && std::isfinite(number);
}

// Near enough for a 1 % test, and several times faster than the general
// reading, which matters as every closed polyline removed is judged: the
// usual form (a sign, digits and a point) in one pass, anything else by the
// library.
bool ReadNumber(std::string_view text, double& number) {
    static constexpr double Tenths[] = {1e0,  1e-1, 1e-2, 1e-3,  1e-4,  1e-5, 1e-6,
                                        1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    const char* point = nullptr;
    std::uint64_t mantissa = 0;
    int significant = 0; // digits taken, leading zeros left out
    int scale = 0;       // powers of ten the digits taken are short of (integer digits left out)
    int fraction = 0;    // fraction digits taken
    bool any = false;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p - '0');
        if (digit <= 9) {
            any = true;
            // Twelve significant digits are far more than a 1 % test needs;
            // the rest are only passed over.
            if (significant == 12) {
                if (point != nullptr) break;
                ++scale;
                continue;
            }
            mantissa = mantissa * 10 + digit;
            significant += mantissa != 0;
            fraction += point != nullptr;
        } else if (*p == '.' && point == nullptr) {
            point = p;
        } else {
            return ReadAnyNumber(TrimBlanks(text), number);
        }
    }
    // Nothing read, or a fraction with more leading zeros than the table.
    if (!any || fraction > 12) return ReadAnyNumber(TrimBlanks(text), number);
    number = static_cast<double>(mantissa) * Tenths[fraction];
    for (; scale > 0; --scale)
        number *= 10;
    if (negative) number = -number;
    return true;
}

} // namespace

bool IsClosedOutline(std::string_view flags) {
    const std::string_view digits = TrimBlanks(flags);
    if (digits.empty() || digits.size() > 6) return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return (value & dxf::ClosedBit) != 0 && (value & dxf::MeshBits) == 0;
}

void PolylineShape::Take(int code, std::string_view value) {
    if (Unreadable_) return;
    double number = 0;
    if (!ReadNumber(value, number)) {
        Unreadable_ = true;
        return;
    }
    if (code == dxf::FirstX) {
        if (Vertices_.size() == MaxVertices) {
            Unreadable_ = true;
            Vertices_.clear();
            return;
        }
        Vertices_.push_back({number, 0, 0});
    } else if (Vertices_.empty()) {
        Unreadable_ = true; // a Y or a bulge before any vertex
    } else if (code == dxf::FirstY) {
        Vertices_.back().Y = number;
    } else {
        Vertices_.back().Bulge = number;
    }
}

bool PolylineShape::IsCircle() const {
    if (Unreadable_) return false;
    std::size_t count = Vertices_.size();
    if (count > 2) {
        const Vertex& first = Vertices_.front();
        const Vertex& last = Vertices_.back();
        const double scale = std::fmax(std::fabs(first.X), std::fabs(first.Y)) + 1;
        if (std::fabs(first.X - last.X) <= 1e-9 * scale &&
            std::fabs(first.Y - last.Y) <= 1e-9 * scale && last.Bulge == 0)
            --count;
    }
    return IsTwoHalves(count) || IsRoundPolygon(count);
}

// Both halves must turn the same way: bulges 1 and -1 draw one half circle
// there and back.
bool PolylineShape::IsTwoHalves(std::size_t count) const {
    if (count != 2) return false;
    const Vertex& a = Vertices_[0];
    const Vertex& b = Vertices_[1];
    if (a.X == b.X && a.Y == b.Y) return false;
    return std::fabs(std::fabs(a.Bulge) - 1) <= 1e-9 && a.Bulge == b.Bulge;
}

bool PolylineShape::IsRoundPolygon(std::size_t count) const {
    if (count < 8) return false;
    double cx = 0;
    double cy = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (Vertices_[i].Bulge != 0) return false;
        cx += Vertices_[i].X;
        cy += Vertices_[i].Y;
    }
    cx /= static_cast<double>(count);
    cy /= static_cast<double>(count);
    double nearest = INFINITY;
    double farthest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double d = std::hypot(Vertices_[i].X - cx, Vertices_[i].Y - cy);
        nearest = std::fmin(nearest, d);
        farthest = std::fmax(farthest, d);
    }
    // Some distance r has every vertex within [0.99 r, 1.01 r].
    return nearest > 0 && farthest * 0.99 <= nearest * 1.01;
}

} // namespace tarvilo
