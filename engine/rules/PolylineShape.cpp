#include "engine/rules/PolylineShape.h"

#include "common/Text.h"
#include "engine/DxfNames.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvilo {

namespace {

bool ReadAnyNumber(std::string_view text, double& number) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end && std::isfinite(number);
}

// Each exact in a double, so that digits read as a whole number and divided
// by one are within a rounding of the text.
constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// Several times faster than the general reading, which matters as every
// closed polyline removed is judged: the usual form (a sign, up to 18
// digits and a point) in one pass, anything else by the library. Equal
// texts give equal numbers.
bool ReadNumber(std::string_view text, double& number) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    auto digits = [&] {
        for (; p != end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p - '0');
            if (digit > 9) break;
            mantissa = mantissa * 10 + digit;
        }
    };
    const char* const wholeStart = p;
    digits();
    const std::ptrdiff_t whole = p - wholeStart;
    std::ptrdiff_t fraction = 0;
    if (p != end && *p == '.') {
        const char* const fractionStart = ++p;
        digits();
        fraction = p - fractionStart;
    }
    if (p != end || whole + fraction == 0 || whole + fraction > 18)
        return ReadAnyNumber(TrimBlanks(text), number);
    number = static_cast<double>(mantissa) / Powers[fraction];
    if (negative) number = -number;
    return true;
}

// Sixteen bytes at once: the text after a sign, one byte per character,
// the first character in the lowest byte.
__extension__ using Bytes16 = unsigned __int128;
static_assert(std::endian::native == std::endian::little);

constexpr Bytes16 EveryByte(std::uint8_t byte) {
    const std::uint64_t half = 0x0101010101010101u * byte;
    return Bytes16{half} << 64 | half;
}

// 0x80 in each byte of `bytes` that is not zero, 0 in the others.
constexpr Bytes16 NonZeroBytes(Bytes16 bytes) {
    return (((bytes & EveryByte(0x7F)) + EveryByte(0x7F)) | bytes) & EveryByte(0x80);
}

// 0x80 in each byte of `bytes` that is no digit: a digit has 3 in its high
// half and at most 9 in its low one.
constexpr Bytes16 NotDigits(Bytes16 bytes) {
    return NonZeroBytes(((bytes & EveryByte(0xF0)) ^ EveryByte(0x30)) |
                        (((bytes & EveryByte(0x0F)) + EveryByte(0x06)) & EveryByte(0x10)));
}

// Eight digit values, the first the most significant, as one number.
constexpr std::uint64_t EightDigits(std::uint64_t digits) {
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
    return (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu;
}

// The same for a value whose 32 bytes from its start may be read: up to 16
// digits and points after a sign, all sixteen bytes at once. The other
// reading stops where the digits do, a different place in every number,
// and a mispredicted branch there costs more than all of this.
bool ReadPaddedNumber(std::string_view text, double& number) {
    const char* p = text.data();
    std::size_t size = text.size();
    const bool negative = size != 0 && *p == '-';
    p += negative;
    size -= negative;
    if (size == 0 || size > 24) return ReadNumber(text, number);
    // Digits past the sixteenth are past what a double holds: of a number
    // that starts with a significant digit and has a point among its first
    // sixteen characters, so that fifteen significant digits stay, they
    // are let go.
    bool cut = false;
    if (size > 16) {
        if (*p < '1' || *p > '9') return ReadNumber(text, number);
        std::uint64_t rest = 0;
        std::memcpy(&rest, p + 16, 8);
        const Bytes16 in =
            size == 24 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (size - 16))) - 1;
        if (NotDigits(rest) & in) return ReadNumber(text, number);
        size = 16;
        cut = true;
    }
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::memcpy(&first, p, 8);
    std::memcpy(&second, p + 8, 8);
    const Bytes16 all = Bytes16{second} << 64 | first;
    const Bytes16 in = size == 16 ? ~Bytes16{0} : (Bytes16{1} << (8 * size)) - 1;
    const Bytes16 notDigit = NotDigits(all) & in;
    const Bytes16 point = ~NonZeroBytes(all ^ EveryByte('.')) & EveryByte(0x80) & in;
    // Anything but digits and one point, a point alone, or digits let go
    // of a whole number: the other reading.
    if (notDigit != point || (point & (point - 1)) != 0 || (point != 0 && size == 1) ||
        (cut && point == 0))
        return ReadNumber(text, number);
    Bytes16 digits = all & EveryByte(0x0F) & in;
    std::size_t count = size;
    std::size_t fraction = 0;
    if (point != 0) {
        const auto low = static_cast<std::uint64_t>(point);
        const std::size_t at =
            (low != 0 ? std::countr_zero(low)
                      : 64 + std::countr_zero(static_cast<std::uint64_t>(point >> 64))) /
            8;
        const Bytes16 before = (Bytes16{1} << (8 * at)) - 1;
        digits = (digits & before) | ((digits >> 8) & ~before);
        --count;
        fraction = count - at;
    }
    // The last digit into the highest byte, zeros (leading) below the first.
    digits <<= 8 * (16 - count);
    const std::uint64_t mantissa = EightDigits(static_cast<std::uint64_t>(digits)) * 100000000u +
                                   EightDigits(static_cast<std::uint64_t>(digits >> 64));
    // The sign by a table: as a branch, half the numbers would mispredict it.
    static constexpr double Signs[] = {1, -1};
    number = Signs[negative] * (static_cast<double>(mantissa) / Powers[fraction]);
    return true;
}

} // namespace

bool ReadShapeNumber(std::string_view text, bool padded, double& number) {
    return padded ? ReadPaddedNumber(text, number) : ReadNumber(text, number);
}

namespace {

// -1 for flags that are no whole number.
int FlagsValue(std::string_view flags) {
    const std::string_view digits = TrimBlanks(flags);
    if (digits.empty() || digits.size() > 6) return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool IsClosedOutline(std::string_view flags) {
    const int value = FlagsValue(flags);
    return value >= 0 && (value & dxf::ClosedBit) != 0 && (value & dxf::MeshBits) == 0;
}

bool IsMeshPolyline(std::string_view flags) {
    const int value = FlagsValue(flags);
    return value >= 0 && (value & dxf::MeshBits) != 0;
}

void PolylineShape::Take(int code, std::string_view value, bool padded) {
    double number = 0;
    if (!ReadShapeNumber(value, padded, number)) {
        NoCircle_ = true;
        return;
    }
    if (code == dxf::FirstX) {
        // A fourth vertex leaves no room for bulges (only two half circles
        // have them); past the limit none is a circle.
        if (Vertices_.size() == MaxVertices || (Bulged_ && Vertices_.size() == 3)) {
            NoCircle_ = true;
            Vertices_.clear();
            return;
        }
        Vertices_.push_back({number, 0, 0});
    } else if (Vertices_.empty()) {
        NoCircle_ = true; // a Y or a bulge before any vertex
    } else if (code == dxf::FirstY) {
        Vertices_.back().Y = number;
    } else if (number != 0) {
        // Only the first two vertices of two half circles bulge, by 1 or -1.
        Vertices_.back().Bulge = number;
        Bulged_ = true;
        NoCircle_ = std::fabs(std::fabs(number) - 1) > 1e-9 || Vertices_.size() > 2;
    } else {
        Vertices_.back().Bulge = 0;
    }
}

bool PolylineShape::OfFewSides(std::string_view count) {
    const std::string_view digits = TrimBlanks(count);
    return digits.size() == 1 && digits[0] >= '4' && digits[0] <= '7';
}

bool PolylineShape::IsCircle() const {
    if (NoCircle_) return false;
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
    // Squared distances: the test needs only their order and ratio.
    double nearest = INFINITY;
    double farthest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double dx = Vertices_[i].X - cx;
        const double dy = Vertices_[i].Y - cy;
        const double d = dx * dx + dy * dy;
        nearest = std::fmin(nearest, d);
        farthest = std::fmax(farthest, d);
    }
    // Some distance r has every vertex within [0.99 r, 1.01 r].
    // A square past the largest double (coordinates beyond 1e154) is no
    // hole anyone cuts.
    return nearest > 0 && std::isfinite(farthest) &&
           farthest * (0.99 * 0.99) <= nearest * (1.01 * 1.01);
}

} // namespace tarvilo
