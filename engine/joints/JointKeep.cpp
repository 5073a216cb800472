// Keeping joints closed: which ends of corrected entities to write as read,
// found from one reading of a drawing, and handed to the next as a policy.
#include "engine/joints/JointCheck.h"

#include "engine/joints/JointState.h"

#include <algorithm>
#include <numeric>

namespace tarvilo {

namespace {

// Groups of ends that meet, each named by one of its ends.
class Groups {
  public:
    explicit Groups(std::size_t size) : Parent_(size) {
        std::iota(Parent_.begin(), Parent_.end(), std::uint32_t{0});
    }
    std::uint32_t Find(std::uint32_t i) {
        while (Parent_[i] != i) {
            Parent_[i] = Parent_[Parent_[i]];
            i = Parent_[i];
        }
        return i;
    }
    void Join(std::uint32_t a, std::uint32_t b) { Parent_[Find(a)] = Find(b); }

  private:
    std::vector<std::uint32_t> Parent_;
};

} // namespace

// A corrected end that met an unrounded one keeps its text, and so must
// every corrected end it met: rounded, they would open a joint among
// themselves.
KeepPolicy JointCheck::EndsToKeep() const {
    const State& s = *S_;
    Groups groups(s.Ends.size());
    for (const auto& [a, b] : s.Joined)
        groups.Join(a, b);
    std::vector<bool> fixed(s.Ends.size(), false); // its group holds an unrounded end
    for (std::uint32_t i = 0; i < s.Ends.size(); ++i)
        if (!s.Ends[i].Corrected) fixed[groups.Find(i)] = true;
    std::vector<KeepPolicy::Key> keep;
    for (const auto& [a, b] : s.Joined) {
        for (const std::uint32_t i : {a, b}) {
            const State::End& end = s.Ends[i];
            if (end.Corrected && fixed[groups.Find(i)]) keep.push_back({end.Entity, end.Vertex});
        }
    }
    return KeepPolicy(std::move(keep));
}

} // namespace tarvilo
