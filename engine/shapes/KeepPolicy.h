// Which ends a pass writes as read, so that the joints they make with what
// the pass does not round stay closed: found by a first reading of the
// drawing, handed to the second.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvilo {

class KeepPolicy {
  public:
    // An end of an entity: the entity's number among those the reader told
    // (ShapeHead::Entity), and the end's place in it (a line's start 0 and
    // end 1, a polyline's vertex).
    struct Key {
        std::uint32_t Entity = 0;
        std::uint32_t Vertex = 0;
        auto operator<=>(const Key&) const = default;
    };

    KeepPolicy() = default;
    explicit KeepPolicy(std::vector<Key> keys) : Keys_(std::move(keys)) {
        std::sort(Keys_.begin(), Keys_.end());
        Keys_.erase(std::unique(Keys_.begin(), Keys_.end()), Keys_.end());
    }

    bool Empty() const { return Keys_.empty(); }
    const std::vector<Key>& Keys() const { return Keys_; }

    // Whether `key` is kept. The entities are asked about in the order of
    // the reading: `cursor`, the caller's, walks the keys with them.
    bool Keeps(Key key, std::size_t& cursor) const {
        while (cursor < Keys_.size() && Keys_[cursor].Entity < key.Entity)
            ++cursor;
        for (std::size_t i = cursor; i < Keys_.size() && Keys_[i].Entity == key.Entity; ++i)
            if (Keys_[i] == key) return true;
        return false;
    }

  private:
    std::vector<Key> Keys_;
};

} // namespace tarvilo
