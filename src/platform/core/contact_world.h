#pragma once

#include <cstdint>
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
    /// A collider in world units, computed once per step.
    struct Shape {
        bool circle = false;
        Vec2 centre;
        Vec2 half;  ///< box half extents (a circle's bounding box)
        float radius = 0.0f;
    };
    struct Entry {
        GameObject* object;
        std::uint64_t id;
        Shape shape;
        Aabb box;
        bool moving;
        int x0, x1, y0, y1;  ///< the grid cells the box covers
    };
    /// Pair keys of one step: open addressing, cleared by a new generation.
    class PairSet {
      public:
        void reset(std::size_t expected);
        /// False when the key was there already.
        bool insert(std::uint64_t key);
        bool contains(std::uint64_t key) const;
        void clear() { reset(0); }

      private:
        std::vector<std::uint64_t> slots_;
        std::size_t mask_ = 0;
    };

    static Shape world_shape(const GameObject& o);
    static bool shapes_overlap(const Shape& a, const Shape& b);

    float cell_size_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> cell_start_;
    std::vector<std::uint32_t> cell_items_;
    std::vector<std::uint32_t> seen_;
    std::vector<std::uint64_t> keys_;
    PairSet previous_;
    PairSet current_;
};

}  // namespace kb
