#include "engine/rules/PolylineShape.h"

#include "common/Text.h"
#include "engine/DxfNames.h"

#include <charconv>
#include <cmath>

namespace tarvilo {

namespace {

bool ReadNumber(std::string_view text, double& number) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end && std::isfinite(number);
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

void PolylineShape::Group(int code, std::string_view value) {
    if (Unreadable_) return;
    if (code != dxf::FirstX && code != dxf::FirstY && code != dxf::BulgeCode) return;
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
