// Keeping joints closed: which ends of corrected entities to write as read,
// found from one reading of a drawing, and asked for in the next.
#include "engine/JointCheck.h"

#include "engine/DxfNames.h"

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
std::vector<JointCheck::EndKey> JointCheck::EndsToKeep() const {
    Groups groups(Ends_.size());
    for (const auto& [a, b] : Joined_)
        groups.Join(a, b);
    std::vector<bool> fixed(Ends_.size(), false); // its group holds an unrounded end
    for (std::uint32_t i = 0; i < Ends_.size(); ++i)
        if (!Ends_[i].Corrected) fixed[groups.Find(i)] = true;
    std::vector<EndKey> keep;
    for (const auto& [a, b] : Joined_) {
        for (const std::uint32_t i : {a, b}) {
            const End& end = Ends_[i];
            if (end.Corrected && fixed[groups.Find(i)]) keep.push_back({end.Entity, end.Vertex});
        }
    }
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    return keep;
}

// The entities come in the order of the first reading, so the ends to keep
// are passed in turn.
bool JointCheck::KeepsValue(int code) {
    if (Full_ || KeepAt_ >= Keep_.size() || !Corrected()) return false;
    std::size_t vertex = 0;
    switch (Kind_) {
    case Kind::Line:
        if (code % 10 != 0 && code % 10 != 1) return false;
        vertex = static_cast<std::size_t>(code % 10);
        break;
    case Kind::Polyline:
    case Kind::R12:
        if (Kind_ == Kind::R12 && !InVertex_) return false;
        if (code != dxf::FirstX && code != dxf::FirstY && code != dxf::FirstZ) return false;
        // A 10 opens the next vertex; its 20 and 30 belong to the open one.
        if (code == dxf::FirstX)
            vertex = Vertices_ + (VertexOpen_ ? 1 : 0);
        else if (VertexOpen_)
            vertex = Vertices_;
        else
            return false;
        break;
    default:
        return false;
    }
    if (!KeepsVertex(vertex)) return false;
    const EndKey key{Owner_, static_cast<std::uint32_t>(vertex)};
    if (KeptEnds_ == 0 || key != LastKept_) ++KeptEnds_;
    LastKept_ = key;
    return true;
}

bool JointCheck::KeepsVertex(std::size_t vertex) {
    if (Full_ || KeepAt_ >= Keep_.size() || !Corrected()) return false;
    while (KeepAt_ < Keep_.size() && Keep_[KeepAt_].Entity < Owner_)
        ++KeepAt_;
    const EndKey key{Owner_, static_cast<std::uint32_t>(vertex)};
    for (std::size_t i = KeepAt_; i < Keep_.size() && Keep_[i].Entity == Owner_; ++i)
        if (Keep_[i] == key) return true;
    return false;
}

} // namespace tarvilo
