// The work INSERTs may make for a picture. An array of copies, nested in
// others or inserting itself, asks for more copies than any drawing could
// hold; each copy costs time whatever becomes of it (drawn, of a block not
// defined, or nested too deep), so each counts against one budget before
// anything is done for it.
#pragma once

#include <cstdint>
#include <limits>

namespace tarvilo::preview {

// Copies of blocks a picture places at most: twenty times the vertices it
// holds, so that copies which draw, a vertex or more each, meet the vertex
// limit first. Placing one that draws nothing takes 1 to 30 ns, so no
// drawing spends more than some hundredths of a second on them, and one of
// INSERTs each placing one copy stays whole well past a megabyte.
inline constexpr std::uint64_t DefaultPlacementBudget = 1'000'000;

class PlacementBudget {
  public:
    explicit PlacementBudget(std::uint64_t limit) : Limit_(limit), Left_(limit) {}

    // One placement, taken before it is made; false once the budget is spent.
    bool Take() {
        if (Left_ == 0) return false;
        --Left_;
        return true;
    }
    // Placements asked for and not made, counted without walking them: the
    // rest of an array, once the budget is spent. The count stops at the
    // largest number it holds rather than wrap.
    void LeaveOut(std::uint64_t count) {
        const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - LeftOut_;
        LeftOut_ += count < room ? count : room;
    }

    std::uint64_t Limit() const { return Limit_; }
    std::uint64_t LeftOut() const { return LeftOut_; }

  private:
    std::uint64_t Limit_;
    std::uint64_t Left_;
    std::uint64_t LeftOut_ = 0;
};

} // namespace tarvilo::preview
