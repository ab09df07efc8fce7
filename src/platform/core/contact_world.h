#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace kb {

class GameObject;

/// An axis-aligned box in world units.
struct Aabb {
    Vec2 min;
    Vec2 max;
    bool overlaps(const Aabb& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// Finds which pairs of active colliders began to overlap this step, with a uniform grid as the broad
/// phase. Touching edges do not count as overlap. Pairs of two static colliders are never reported.
class ContactWorld {
  public:
    /// Edge of a broad-phase cell in world units.
    explicit ContactWorld(float cell_size = 2.0f) : cell_size_(cell_size) {}

    /// Computes the overlaps among `objects` (live, shown, with an enabled collider) and returns the pairs
    /// that did not overlap in the previous step, in a stable order (by the first object's creation).
    std::vector<std::pair<GameObject*, GameObject*>> step(const std::vector<GameObject*>& objects);

    /// Forgets every remembered overlap (a scene load).
    void reset() { previous_.clear(); }

    /// The world box of an object's collider.
    static Aabb bounds(const GameObject& object);
    /// Exact overlap test of two objects' colliders (boxes and circles).
    static bool overlap(const GameObject& a, const GameObject& b);

  private:
    struct Entry {
        GameObject* object;
        Aabb box;
        bool moving;
    };
    float cell_size_;
    std::vector<Entry> entries_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid_;
    std::unordered_set<std::uint64_t> previous_;
    std::unordered_set<std::uint64_t> current_;
};

}  // namespace kb
