// Arithmetic on decimal numbers written as text: the distance of two
// values exactly, as the joint check and the dropping of zero-length
// segments compare them.
#include "engine/DecimalRounding.h"
#include "engine/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvilo {

namespace {

// A plain decimal ("-12.50", "3", ".5") as its sign, its digits without
// the point, and how many of them follow the point; false for another form.
struct Decimal {
    bool Negative = false;
    std::string Digits;
    std::size_t Scale = 0;
};

bool ReadDecimal(std::string_view text, Decimal& d) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    d = Decimal();
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        d.Negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            d.Digits += c;
            d.Scale += point;
        } else {
            return false;
        }
    }
    return !d.Digits.empty() && d.Digits.size() < 400;
}

// |a| - |b| or |a| + |b| on digit strings of the same scale, as digits.
std::string Magnitude(const std::string& a, const std::string& b, bool add) {
    const std::size_t size = std::max(a.size(), b.size()) + 1;
    const std::string x = std::string(size - a.size(), '0') + a;
    const std::string y = std::string(size - b.size(), '0') + b;
    const bool swap = !add && x < y; // the larger first, so the difference is positive
    const std::string& big = swap ? y : x;
    const std::string& small = swap ? x : y;
    std::string out(size, '0');
    int carry = 0;
    for (std::size_t i = size; i-- > 0;) {
        int digit = add ? (big[i] - '0') + (small[i] - '0') + carry
                        : (big[i] - '0') - (small[i] - '0') - carry;
        carry = add ? digit / 10 : digit < 0;
        if (!add && digit < 0) digit += 10;
        out[i] = static_cast<char>('0' + digit % 10);
    }
    return out;
}

} // namespace

std::string DecimalDistance(std::string_view a, std::string_view b) {
    Decimal x, y;
    if (!ReadDecimal(a, x) || !ReadDecimal(b, y)) {
        double p = 0, q = 0;
        if (ReadNumber(a, p) != NumberRead::Number || ReadNumber(b, q) != NumberRead::Number)
            return {};
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", std::fabs(p - q));
        return text;
    }
    const std::size_t scale = std::max(x.Scale, y.Scale);
    x.Digits.append(scale - x.Scale, '0');
    y.Digits.append(scale - y.Scale, '0');
    std::string digits = Magnitude(x.Digits, y.Digits, x.Negative != y.Negative);
    // The point back in, then no zeros before the units or after the last digit.
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return fraction.empty() ? whole : whole + "." + fraction;
}

} // namespace tarvilo
