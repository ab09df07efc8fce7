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
/// The static colliders' cells and the grid are kept from step to step while they stay the same, so a step
/// puts only the moving colliders in cells. Once its buffers have grown to a scene's size, a step allocates
/// nothing and costs about the same per collider however many there are (at one density).
class ContactWorld {
  public:
    using Pairs = std::vector<std::pair<GameObject*, GameObject*>>;

    /// Edge of a broad-phase cell in world units.
    explicit ContactWorld(float cell_size = 2.0f) : cell_size_(cell_size) {}

    /// Computes the overlaps among `objects` (live, shown, with an enabled collider) and returns the pairs
    /// that did not overlap in the previous step, in a stable order (by the first object's creation, then
    /// the second's). The list is valid until the next `step`.
    const Pairs& step(const std::vector<GameObject*>& objects);

    /// Forgets every remembered overlap (a scene load).
    void reset() { pairs_.clear(); }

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
        Aabb box;
        int x0, x1, y0, y1;  ///< the grid cells the box covers
    };
    /// What the exact test of an entry reads, apart from the rest so that it stays in the nearer caches.
    struct Narrow {
        Shape shape;
        std::uint64_t id;
        GameObject* object;
        bool operator==(const Narrow& o) const {
            return object == o.object && id == o.id && shape.circle == o.shape.circle &&
                   shape.centre.x == o.shape.centre.x && shape.centre.y == o.shape.centre.y &&
                   shape.half.x == o.shape.half.x && shape.half.y == o.shape.half.y &&
                   shape.radius == o.shape.radius;
        }
    };
    /// An entry's copy in one grid cell with what the box test reads, so a cell's pairs are found from
    /// one run of memory.
    struct CellItem {
        Aabb box;
        std::uint32_t entry;  ///< the index among the moving entries, or among the static ones with kStatic
        std::uint16_t x0,
            y0;  ///< the first cell the box covers: a pair is tested only in its first shared cell
    };
    static constexpr std::uint32_t kStatic = 1u << 31;
    /// One axis of the broad-phase grid. Cell edges lie on whole multiples of the cell size, so boxes on a
    /// tile grid cover one cell each. A box covers the cells from the last edge at or before its low side
    /// to the last edge before its high side (a box ending on an edge stays out of the next cell): two
    /// boxes that overlap always share a cell, since both sides are found by comparing against the same
    /// edge values. Boxes beyond the grid's ends fall in its end cells.
    struct GridAxis {
        float origin = 0.0f, cell = 0.0f, per_cell = 0.0f;
        int count = 0;
        GridAxis() = default;
        GridAxis(float lo, float hi, float cell_size);
        float edge(int k) const { return origin + static_cast<float>(k) * cell; }
        /// True when the grid was laid out with `cell_size`, reaches past `lo` and `hi` and is no more than
        /// a few cells longer than they need.
        bool holds(float lo, float hi, float cell_size) const {
            return count > 0 && cell == cell_size && lo >= edge(0) && hi < edge(count) &&
                   static_cast<float>(count) <= (hi - lo) * per_cell + 8.0f;
        }
        int guess(float v) const;
        /// The cell of a box's low side.
        int first(float v) const;
        /// The cell of a box's high side.
        int last(float v) const;
    };
    /// The grid cells of each entry and the entries' copies, cell by cell (`start` has one more slot than
    /// the grid has cells).
    void fill_cells(std::vector<Entry>& entries, std::uint32_t entry_flag, std::vector<std::uint32_t>& start,
                    std::vector<CellItem>& items);
    /// Two objects whose colliders overlap in this step, the lower id first.
    struct Overlap {
        std::uint64_t key;
        GameObject* first;
        GameObject* second;
    };
    /// The overlapping pairs of recent steps, each stamped with the last step it overlapped in: one look-up
    /// per overlap tells a new overlap from a lasting one. Open addressing; pairs that stopped overlapping
    /// are dropped when the table is rebuilt.
    class PairTable {
      public:
        /// Starts a new step; the previous step's pairs count as lasting.
        void next_step();
        /// Marks `key` (never 0) as overlapping in this step; true when it did not overlap in the previous.
        bool mark(std::uint64_t key);
        /// Asks the memory for the slot where `key` starts its search (a hint; no effect on the result).
        void prefetch(std::uint64_t key) const;
        /// Forgets every pair.
        void clear();

      private:
        /// Steps counted round; when the count runs out only the previous step's pairs are kept.
        using Stamp = std::uint16_t;
        void rebuild(std::size_t at_least);
        // Keys and stamps apart: the stamps of a large table still fit the nearer caches.
        std::vector<std::uint64_t> keys_;
        std::vector<Stamp> stamps_;
        std::vector<std::uint64_t> spare_keys_;
        std::vector<Stamp> spare_stamps_;
        std::size_t mask_ = 0;
        std::size_t used_ = 0;
        Stamp stamp_ = 1;
    };

    static Shape world_shape(const GameObject& o);
    static bool shapes_overlap(const Shape& a, const Shape& b);

    float cell_size_;
    GridAxis gx_, gy_;
    // Moving entries are gathered and put in cells every step.
    std::vector<Entry> movers_;
    std::vector<Narrow> mover_narrow_;
    std::vector<std::uint32_t> mover_start_;
    std::vector<CellItem> mover_items_;
    // Static entries and their cells are kept between steps and put in cells again only when one of them
    // changes (comes, goes, moves, changes shape) or the grid is laid out anew.
    std::vector<Entry> statics_;
    std::vector<Narrow> static_narrow_;
    std::vector<std::uint32_t> static_start_;
    std::vector<CellItem> static_items_;
    bool static_cells_valid_ = false;
    std::vector<std::uint32_t> cell_fill_;
    /// Pairs of entries whose boxes overlap, as in their cell items.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates_;
    std::vector<Overlap> overlaps_;
    PairTable pairs_;
    Pairs began_;
};

}  // namespace kb
