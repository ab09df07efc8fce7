#include "platform/core/contact_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"

namespace kb {

namespace {

std::uint64_t pair_key(std::uint64_t a, std::uint64_t b) {
    if (a > b)
        std::swap(a, b);
    return (a << 32) ^ (b & 0xffffffffu);
}

bool quarter_turn(float degrees) {
    float r = std::fmod(std::fabs(degrees), 180.0f);
    return std::fabs(r - 90.0f) < 1.0f;
}

std::size_t hash_key(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
}

// The broad-phase grid never has more cells than this along a side; a wider scene gets larger cells.
constexpr int kMaxCellsPerSide = 256;
/// One axis of the broad-phase grid. Cell edges lie on whole multiples of the cell size, so boxes on a tile
/// grid cover one cell each. A box covers the cells from the last edge at or before its low side to the
/// last edge before its high side (a box ending on an edge stays out of the next cell): two boxes that
/// overlap always share a cell, since both sides are found by comparing against the same edge values.
struct GridAxis {
    float origin, cell, per_cell;
    int count;
    GridAxis(float lo, float hi, float cell_size)
        : origin(std::floor(lo / cell_size) * cell_size),
          cell(cell_size),
          per_cell(1.0f / cell_size),
          count(std::clamp(static_cast<int>((hi - origin) * per_cell) + 1, 1, kMaxCellsPerSide)) {}
    float edge(int k) const { return origin + static_cast<float>(k) * cell; }
    int guess(float v) const { return std::clamp(static_cast<int>((v - origin) * per_cell), 0, count - 1); }
    /// The cell of a box's low side.
    int first(float v) const {
        int k = guess(v);
        while (k > 0 && edge(k) > v)
            --k;
        while (k + 1 < count && edge(k + 1) <= v)
            ++k;
        return k;
    }
    /// The cell of a box's high side.
    int last(float v) const {
        int k = guess(v);
        while (k > 0 && edge(k) >= v)
            --k;
        while (k + 1 < count && edge(k + 1) < v)
            ++k;
        return k;
    }
};

// Marks a moving entry's index in its cell items.
constexpr std::uint32_t kMovingBit = 1u << 31;

}  // namespace

// Pair table
// ---------------------------------------------------------------------------------------------------

void ContactWorld::PairTable::next_step() {
    if (stamp_ == std::numeric_limits<Stamp>::max()) {
        // Stamps run out: the previous step's pairs become step 1 (the rest 0, long over) and counting
        // starts again.
        for (Stamp& st : stamps_)
            st = st == stamp_ ? 1 : 0;
        stamp_ = 1;
        rebuild(keys_.size());
    }
    ++stamp_;
}

void ContactWorld::PairTable::clear() {
    std::fill(keys_.begin(), keys_.end(), 0);
    used_ = 0;
    stamp_ = 1;
}

void ContactWorld::PairTable::rebuild(std::size_t at_least) {
    // Only pairs of this step and the previous one matter; older ones are dropped here.
    auto live = [&](std::size_t i) { return keys_[i] != 0 && stamps_[i] + 1 >= stamp_; };
    std::size_t count = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        count += live(i) ? 1 : 0;
    std::size_t capacity = 64;
    while (capacity < at_least || capacity < 2 * (count + 1))
        capacity *= 2;
    spare_keys_.assign(capacity, 0);
    spare_stamps_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        if (!live(k))
            continue;
        std::size_t i = hash_key(keys_[k]) & mask;
        while (spare_keys_[i] != 0)
            i = (i + 1) & mask;
        spare_keys_[i] = keys_[k];
        spare_stamps_[i] = stamps_[k];
    }
    std::swap(keys_, spare_keys_);
    std::swap(stamps_, spare_stamps_);
    mask_ = mask;
    used_ = count;
}

void ContactWorld::PairTable::prefetch(std::uint64_t key) const {
    if (keys_.empty())
        return;
    const std::size_t i = hash_key(key) & mask_;
    __builtin_prefetch(&keys_[i]);
    __builtin_prefetch(&stamps_[i]);
}

bool ContactWorld::PairTable::mark(std::uint64_t key) {
    // Rebuilt at half full, so probes stay short.
    if ((used_ + 1) * 2 > keys_.size())
        rebuild(0);
    // Keys are never 0: object ids start at 1.
    for (std::size_t i = hash_key(key) & mask_;; i = (i + 1) & mask_) {
        if (keys_[i] == key) {
            const bool began = stamps_[i] + 1 < stamp_;
            stamps_[i] = stamp_;
            return began;
        }
        if (keys_[i] == 0) {
            keys_[i] = key;
            stamps_[i] = stamp_;
            ++used_;
            return true;
        }
    }
}

// Shapes
// -----------------------------------------------------------------------------------------------------

ContactWorld::Shape ContactWorld::world_shape(const GameObject& o) {
    const Collider& c = *o.collider();
    GameObject::WorldTransform t = o.world_transform();
    const Vec3& p = t.position;
    const Vec3& s = t.scale;
    const float rot = t.rotation;
    Vec2 offset = rotate_degrees({c.offset.x * s.x, c.offset.y * s.y}, rot);
    Shape shape;
    shape.centre = {p.x + offset.x, p.y + offset.y};
    if (c.shape == ColliderShape::box) {
        Vec2 half{std::fabs(c.size.x * s.x) / 2.0f, std::fabs(c.size.y * s.y) / 2.0f};
        if (rot != 0.0f && quarter_turn(rot))
            std::swap(half.x, half.y);
        shape.half = half;
    } else {
        shape.circle = true;
        shape.radius = c.radius * std::max(std::fabs(s.x), std::fabs(s.y));
        shape.half = {shape.radius, shape.radius};
    }
    return shape;
}

bool ContactWorld::shapes_overlap(const Shape& a, const Shape& b) {
    if (!a.circle && !b.circle) {
        return std::fabs(a.centre.x - b.centre.x) < a.half.x + b.half.x &&
               std::fabs(a.centre.y - b.centre.y) < a.half.y + b.half.y;
    }
    if (a.circle && b.circle) {
        Vec2 d = a.centre - b.centre;
        float r = a.radius + b.radius;
        return d.x * d.x + d.y * d.y < r * r;
    }
    const Shape& box = a.circle ? b : a;
    const Shape& circle = a.circle ? a : b;
    float cx = std::clamp(circle.centre.x, box.centre.x - box.half.x, box.centre.x + box.half.x);
    float cy = std::clamp(circle.centre.y, box.centre.y - box.half.y, box.centre.y + box.half.y);
    float dx = circle.centre.x - cx;
    float dy = circle.centre.y - cy;
    return dx * dx + dy * dy < circle.radius * circle.radius;
}

Aabb ContactWorld::bounds(const GameObject& object) {
    Shape s = world_shape(object);
    return {s.centre - s.half, s.centre + s.half};
}

bool ContactWorld::overlap(const GameObject& a, const GameObject& b) {
    return shapes_overlap(world_shape(a), world_shape(b));
}

// The step
// ---------------------------------------------------------------------------------------------------

const ContactWorld::Pairs& ContactWorld::step(const std::vector<GameObject*>& objects) {
    entries_.clear();
    narrow_.clear();
    overlaps_.clear();
    began_.clear();
    pairs_.next_step();
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    bool any_moving = false;
    for (GameObject* o : objects) {
        const Collider* c = o->collider();
        if (!c || !c->enabled || o->is_destroyed() || !o->active_in_hierarchy())
            continue;
        const Body* body = o->body();
        bool moving = body && body->type != BodyType::static_body;
        Shape shape = world_shape(*o);
        Aabb box{shape.centre - shape.half, shape.centre + shape.half};
        if (!std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x) ||
            !std::isfinite(box.max.y))
            continue;
        lo = {std::min(lo.x, box.min.x), std::min(lo.y, box.min.y)};
        hi = {std::max(hi.x, box.max.x), std::max(hi.y, box.max.y)};
        any_moving = any_moving || moving;
        entries_.push_back({o, box, moving, 0, 0, 0, 0});
        narrow_.push_back({shape, o->id()});
    }
    // Without a moving collider nothing overlaps; the skipped stamp makes every later overlap new.
    if (!any_moving)
        return began_;

    // Broad phase: a flat grid over the scene's extent, filled by counting (no allocation once warm).
    float cell = cell_size_;
    cell = std::max(cell, (hi.x - lo.x) / static_cast<float>(kMaxCellsPerSide - 1));
    cell = std::max(cell, (hi.y - lo.y) / static_cast<float>(kMaxCellsPerSide - 1));
    const GridAxis gx(lo.x, hi.x, cell), gy(lo.y, hi.y, cell);
    const int nx = gx.count;
    const int ny = gy.count;

    cell_start_.assign(static_cast<std::size_t>(nx) * ny + 1, 0);
    for (Entry& e : entries_) {
        e.x0 = gx.first(e.box.min.x);
        e.x1 = std::max(e.x0, gx.last(e.box.max.x));
        e.y0 = gy.first(e.box.min.y);
        e.y1 = std::max(e.y0, gy.last(e.box.max.y));
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x)
                ++cell_start_[static_cast<std::size_t>(y) * nx + x + 1];
    }
    for (std::size_t i = 1; i < cell_start_.size(); ++i)
        cell_start_[i] += cell_start_[i - 1];
    cell_items_.resize(cell_start_.back());
    cell_fill_.assign(cell_start_.begin(), cell_start_.end() - 1);
    // Moving entries go first in each cell, so a cell's search ends at its first static item.
    for (const bool moving : {true, false}) {
        for (std::uint32_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (e.moving != moving)
                continue;
            const CellItem item{e.box, moving ? i | kMovingBit : i, static_cast<std::uint16_t>(e.x0),
                                static_cast<std::uint16_t>(e.y0)};
            for (int y = e.y0; y <= e.y1; ++y)
                for (int x = e.x0; x <= e.x1; ++x)
                    cell_items_[cell_fill_[static_cast<std::size_t>(y) * nx + x]++] = item;
        }
    }

    // Narrow phase, cell by cell: each pair with a moving side, in the first cell both boxes cover.
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            const std::size_t c = static_cast<std::size_t>(y) * nx + x;
            const std::uint32_t end = cell_start_[c + 1];
            for (std::uint32_t p = cell_start_[c]; p < end; ++p) {
                const CellItem& a = cell_items_[p];
                if (!(a.entry & kMovingBit))
                    break;
                for (std::uint32_t q = p + 1; q < end; ++q) {
                    const CellItem& b = cell_items_[q];
                    // Without branches: most items of a cell do not overlap, in no order a predictor learns.
                    const bool boxes = (a.box.min.x < b.box.max.x) & (b.box.min.x < a.box.max.x) &
                                       (a.box.min.y < b.box.max.y) & (b.box.min.y < a.box.max.y);
                    if (!boxes || std::max(a.x0, b.x0) != x || std::max(a.y0, b.y0) != y)
                        continue;
                    const std::uint32_t ia = a.entry & ~kMovingBit, ib = b.entry & ~kMovingBit;
                    const Narrow& na = narrow_[ia];
                    const Narrow& nb = narrow_[ib];
                    if (!shapes_overlap(na.shape, nb.shape))
                        continue;
                    // Lower id first, as the pair is reported.
                    if (na.id < nb.id)
                        overlaps_.push_back({pair_key(na.id, nb.id), ia, ib});
                    else
                        overlaps_.push_back({pair_key(na.id, nb.id), ib, ia});
                }
            }
        }
    }
    // The table look-ups go in a run of their own, each slot fetched a few look-ups ahead: a large scene's
    // table lies beyond the nearest caches, and this way the fetches overlap instead of queueing.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < overlaps_.size(); ++i) {
        if (i + kAhead < overlaps_.size())
            pairs_.prefetch(overlaps_[i + kAhead].key);
        const Overlap& o = overlaps_[i];
        if (pairs_.mark(o.key))
            began_.emplace_back(entries_[o.first].object, entries_[o.second].object);
    }
    std::sort(began_.begin(), began_.end(), [](const auto& l, const auto& r) {
        return l.first->id() != r.first->id() ? l.first->id() < r.first->id()
                                              : l.second->id() < r.second->id();
    });
    return began_;
}

}  // namespace kb
