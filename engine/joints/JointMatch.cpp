// The ends the joint check holds, the joints among them, and the exact
// width of the widest gap.
#include "engine/joints/JointCheck.h"

#include "engine/DecimalRounding.h"
#include "engine/joints/JointState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvilo {

// An end of the entity told, held with its texts; none once the check
// holds all it may.
void JointCheck::State::AddEnd(const EntityShape& entity, const ShapeEnd& shapeEnd) {
    if (Ends.size() >= Limit) {
        Full = true;
        return;
    }
    End& end = Ends.emplace_back();
    end.Entity = entity.Head.Entity;
    end.Space = entity.Head.Space;
    end.Corrected = entity.Head.Corrected;
    end.Vertex = static_cast<std::uint32_t>(shapeEnd.Vertex);
    for (int axis = 0; axis < 2; ++axis) {
        end.In[axis] = shapeEnd.In[axis];
        end.Out[axis] = shapeEnd.Out[axis];
    }
    end.Computed = shapeEnd.Point == nullptr;
    end.Mirrored = shapeEnd.Mirrored;
    if (end.Computed) return;
    end.Texts = static_cast<std::uint32_t>(Arena.size());
    const ShapeValue& x = shapeEnd.Point->Axis[0];
    const ShapeValue& y = shapeEnd.Point->Axis[1];
    for (const std::string_view text : {x.Read, y.Read, x.Written, y.Written}) {
        const std::size_t size = std::min<std::size_t>(text.size(), 255);
        Arena += static_cast<char>(size);
        Arena.append(text, 0, size);
    }
}

// Text `which` (0 X read, 1 Y read, 2 X written, 3 Y written) of the end
// whose texts start at `at`.
std::string_view JointCheck::State::TextOf(std::uint32_t at, int which) const {
    std::size_t i = at;
    for (int k = 0; k < which; ++k)
        i += 1 + static_cast<unsigned char>(Arena[i]);
    return std::string_view(Arena).substr(i + 1, static_cast<unsigned char>(Arena[i]));
}

void JointCheck::Finish(FixReport& report) {
    State& s = *S_;
    using End = State::End;
    std::vector<End>& ends = s.Ends;
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
        if (a.Space != b.Space) return a.Space < b.Space;
        if (a.In[0] != b.In[0]) return a.In[0] < b.In[0];
        return a.In[1] < b.In[1];
    });
    State::Widest widest;
    std::uint64_t opened = 0;
    report.OpenedAt.clear();
    s.Joined.clear();
    const bool joining = s.Gathering;
    // Ends sorted by X, then Y: the partners of one lie in the runs of
    // equal X within the tolerance after it, each searched by Y.
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const End& a = ends[i];
        for (std::size_t j = i + 1; j < ends.size();) {
            const End& b = ends[j];
            if (b.Space != a.Space || b.In[0] - a.In[0] > Tolerance) break;
            if (b.In[1] - a.In[1] > Tolerance) {
                // Past the Y range in this run of equal X: on to the next run.
                const double x = b.In[0];
                while (j < ends.size() && ends[j].Space == a.Space && ends[j].In[0] == x)
                    ++j;
                continue;
            }
            const bool met = b.In[1] >= a.In[1] - Tolerance && a.Entity != b.Entity;
            if (met && joining)
                s.Joined.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
            if (met && !State::Meet(a.Out, b.Out)) {
                ++opened;
                widest.Consider(a, b);
                // Marked where the end rounding moved was written.
                const End& moved = State::Meet(a.In, a.Out) ? b : a;
                if (a.Space == 0 && report.OpenedAt.size() < MaxOpenedAt)
                    report.OpenedAt.push_back({moved.Out[0], moved.Out[1]});
            }
            ++j;
        }
    }
    report.JointsOpened = opened;
    report.ZeroLengthMade = s.ZeroLength;
    report.JointsChecked = !s.Full;
    report.LargestGap = widest.A == nullptr ? std::string() : s.GapText(widest);
}

void JointCheck::State::Widest::Consider(const End& a, const End& b) {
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
std::string JointCheck::State::GapText(const Widest& widest) const {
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
