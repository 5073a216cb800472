// The ends the joint check holds, the joints among them, and the exact
// width of the widest gap.
#include "engine/JointCheck.h"

#include "engine/rules/PolylineShape.h"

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
        if (!ReadShapeNumber(a, false, p) || !ReadShapeNumber(b, false, q)) return {};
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

// A new end of the entity being told; none once the check holds all it may.
JointCheck::End* JointCheck::NewEnd() {
    if (Ends_.size() >= Limit_) {
        Full_ = true;
        return nullptr;
    }
    End& end = Ends_.emplace_back();
    end.Entity = Owner_;
    end.Space = Space_;
    end.Corrected = Corrected();
    return &end;
}

void JointCheck::AddEnd(const Point& point, std::size_t vertex) {
    if (!point.Numbers()) return;
    End* made = NewEnd();
    if (made == nullptr) return;
    End& end = *made;
    end.Vertex = static_cast<std::uint32_t>(vertex);
    for (int axis = 0; axis < 2; ++axis) {
        end.In[axis] = point.In[axis];
        end.Out[axis] = point.Out[axis];
    }
    // A light polyline's and an R12 polyline's points are in their own plane.
    if (Kind_ == Kind::Polyline || Kind_ == Kind::R12) {
        ToWorld(end.In[0], end.In[1]);
        ToWorld(end.Out[0], end.Out[1]);
        const bool flat = Normal_[0] == 0 && Normal_[1] == 0;
        end.Computed = !flat; // turned: its texts are no world coordinates
        end.Mirrored = flat && Normal_[2] < 0;
    }
    end.Texts = static_cast<std::uint32_t>(Arena_.size());
    for (const std::string& text : point.Texts) {
        const std::size_t size = std::min<std::size_t>(text.size(), 255);
        Arena_ += static_cast<char>(size);
        Arena_.append(text, 0, size);
    }
}

void JointCheck::AddComputedEnd(double x, double y) {
    End* end = NewEnd();
    if (end == nullptr) return;
    end->In[0] = end->Out[0] = x;
    end->In[1] = end->Out[1] = y;
    end->Computed = true;
}

// Text `which` (0 X read, 1 Y read, 2 X written, 3 Y written) of the end
// whose texts start at `at`.
std::string_view JointCheck::TextOf(std::uint32_t at, int which) const {
    std::size_t i = at;
    for (int k = 0; k < which; ++k)
        i += 1 + static_cast<unsigned char>(Arena_[i]);
    return std::string_view(Arena_).substr(i + 1, static_cast<unsigned char>(Arena_[i]));
}

void JointCheck::Finish(FixReport& report) {
    if (InSequence_) EndSequence();
    std::sort(Ends_.begin(), Ends_.end(), [](const End& a, const End& b) {
        if (a.Space != b.Space) return a.Space < b.Space;
        if (a.In[0] != b.In[0]) return a.In[0] < b.In[0];
        return a.In[1] < b.In[1];
    });
    Widest widest;
    std::uint64_t opened = 0;
    OpenedAt_.clear();
    Joined_.clear();
    const bool joining = Options_.KeepJoints && Keep_.empty();
    // Ends sorted by X, then Y: the partners of one lie in the runs of
    // equal X within the tolerance after it, each searched by Y.
    for (std::size_t i = 0; i < Ends_.size(); ++i) {
        const End& a = Ends_[i];
        for (std::size_t j = i + 1; j < Ends_.size();) {
            const End& b = Ends_[j];
            if (b.Space != a.Space || b.In[0] - a.In[0] > Tolerance) break;
            if (b.In[1] - a.In[1] > Tolerance) {
                // Past the Y range in this run of equal X: on to the next run.
                const double x = b.In[0];
                while (j < Ends_.size() && Ends_[j].Space == a.Space && Ends_[j].In[0] == x)
                    ++j;
                continue;
            }
            const bool met = b.In[1] >= a.In[1] - Tolerance && a.Entity != b.Entity;
            if (met && joining)
                Joined_.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
            if (met && !Meet(a.Out, b.Out)) {
                ++opened;
                widest.Consider(a, b);
                // Marked where the end rounding moved was written.
                const End& moved = Meet(a.In, a.Out) ? b : a;
                if (a.Space == 0 && OpenedAt_.size() < MaxOpenedAt)
                    OpenedAt_.push_back({moved.Out[0], moved.Out[1]});
            }
            ++j;
        }
    }
    report.JointsOpened = opened;
    report.ZeroLengthMade = ZeroLength_;
    report.JointsChecked = !Full_;
    report.LargestGap = widest.A == nullptr ? std::string() : GapText(widest);
    report.JointsKept = KeptEnds_;
}

void JointCheck::Widest::Consider(const End& a, const End& b) {
    for (int axis = 0; axis < 2; ++axis) {
        const double gap = std::fabs(a.Out[axis] - b.Out[axis]);
        if (gap > Gap) {
            Gap = gap;
            A = &a;
            B = &b;
            Axis = axis;
        }
    }
}

// The widest gap exactly, from the texts of its ends as written. An arc's
// end has none: it stands where its partner was read, within the tolerance.
std::string JointCheck::GapText(const Widest& widest) const {
    const End& a = *widest.A;
    const End& b = *widest.B;
    if (a.Computed && b.Computed) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", widest.Gap);
        return buffer;
    }
    auto text = [&](const End& e, const End& other, bool& negated) {
        const End& source = e.Computed ? other : e;
        negated = source.Mirrored && widest.Axis == 0;
        return std::string(TextOf(source.Texts, e.Computed ? widest.Axis : widest.Axis + 2));
    };
    bool negatedA = false;
    bool negatedB = false;
    const std::string ta = text(a, b, negatedA);
    const std::string tb = text(b, a, negatedB);
    // One end mirrored and not the other: the distance of their texts is
    // that of one text and the other's negation.
    if (negatedA == negatedB) return DecimalDistance(ta, tb);
    return DecimalDistance(ta, tb.starts_with('-') ? tb.substr(1) : "-" + tb);
}

} // namespace tarvilo
