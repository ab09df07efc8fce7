/*
 * Turns a list of scene objects into the pairs whose colliders began to overlap in this step. A
 * step turns the usable colliders into world shapes, files them in a grid, tests the moving ones
 * against those sharing a cell, and reports the pairs whose key the previous step did not hold.
 * The two key sets then change places, so the result depends on the step before. The other vectors
 * are scratch storage, kept between steps to save allocations.
 */
#include "platform/core/contact_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"

namespace kb {

namespace {

// The smaller id goes into the high half, so the order of the arguments does not matter: (7, 3)
// and (3, 7) both give 3 in the high half and 7 in the low. Keys are distinct as long as ids fit
// in 32 bits.
std::uint64_t pair_key(std::uint64_t a, std::uint64_t b) {
    if (a > b)
        std::swap(a, b);
    return (a << 32) ^ (b & 0xffffffffu);
}

// Sign and half turns drop out, so -90 and 270 both reduce to 90; less than one degree of
// deviation is tolerated.
bool quarter_turn(float degrees) {
    float r = std::fmod(std::fabs(degrees), 180.0f);
    return std::fabs(r - 90.0f) < 1.0f;
}

// The slot is taken from the low bits, which in a raw key hold only the larger id. Mixing in the
// high half keeps pairs that share that id from all starting at the same slot.
std::size_t hash_key(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
}

// The broad-phase grid never has more cells than this along a side; a wider scene gets larger cells.
constexpr int kMaxCellsPerSide = 256;

}  // namespace

// Pair sets
// ---------------------------------------------------------------------------------------------------

void ContactWorld::PairSet::reset(std::size_t expected) {
    // The capacity stays a power of two so that mask_ can replace a modulo, and at least twice the
    // expected count so that probing always meets an empty slot: 40 keys need 80 and get 128.
    std::size_t capacity = 64;
    while (capacity < expected * 2)
        capacity *= 2;
    if (slots_.size() != capacity)
        slots_.assign(capacity, 0);
    else
        std::fill(slots_.begin(), slots_.end(), 0);
    mask_ = capacity - 1;
}

bool ContactWorld::PairSet::insert(std::uint64_t key) {
    // Keys are never 0: object ids start at 1.
    for (std::size_t i = hash_key(key) & mask_;; i = (i + 1) & mask_) {
        if (slots_[i] == key)
            return false;
        if (slots_[i] == 0) {
            slots_[i] = key;
            return true;
        }
    }
}

bool ContactWorld::PairSet::contains(std::uint64_t key) const {
    // A set that was never reset has no slots to probe. insert has no such check and needs a reset
    // first.
    if (slots_.empty())
        return false;
    for (std::size_t i = hash_key(key) & mask_;; i = (i + 1) & mask_) {
        if (slots_[i] == key)
            return true;
        // Keys are never removed one by one, so an empty slot proves that the key was not stored
        // further on.
        if (slots_[i] == 0)
            return false;
    }
}

// Shapes
// -----------------------------------------------------------------------------------------------------

ContactWorld::Shape ContactWorld::world_shape(const GameObject& o) {
    // The object must have a collider: step checks this beforehand, while bounds and overlap leave
    // it to their caller.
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
        // A circle stays a circle under uneven scale and takes the larger factor: radius 0.5 at
        // scale 2 by 3 gives 1.5.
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
    // Clamping the centre to the box gives the box's nearest point. For a box from -1 to 1 and a
    // circle at (3, 0) with radius 1.5 that is (1, 0), and 4 < 2.25 fails. A centre inside the box
    // gives distance 0.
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

std::vector<std::pair<GameObject*, GameObject*>> ContactWorld::step(const std::vector<GameObject*>& objects) {
    entries_.clear();
    // The limits start inverted so that the first accepted box sets both.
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
        // Must come before the extent is updated: one infinite or NaN box would spoil lo and hi,
        // and with them the grid for all entries.
        if (!std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x) ||
            !std::isfinite(box.max.y))
            continue;
        lo = {std::min(lo.x, box.min.x), std::min(lo.y, box.min.y)};
        hi = {std::max(hi.x, box.max.x), std::max(hi.y, box.max.y)};
        any_moving = any_moving || moving;
        entries_.push_back({o, o->id(), shape, box, moving, 0, 0, 0, 0});
    }
    std::vector<std::pair<GameObject*, GameObject*>> began;
    if (!any_moving) {
        // Forgetting the overlaps here means that a pair still overlapping when something moves
        // again is reported as new.
        previous_.clear();
        return began;
    }

    // Broad phase: a flat grid over the scene's extent, filled by counting (no allocation once warm).
    float cell = cell_size_;
    // Widens the cells until the extent fits the limit: 1000 units at cell size 2 become 1000 /
    // 255, about 3.92 each, which makes 256 columns.
    cell = std::max(cell, (hi.x - lo.x) / static_cast<float>(kMaxCellsPerSide - 1));
    cell = std::max(cell, (hi.y - lo.y) / static_cast<float>(kMaxCellsPerSide - 1));
    const int nx = std::clamp(static_cast<int>((hi.x - lo.x) / cell) + 1, 1, kMaxCellsPerSide);
    const int ny = std::clamp(static_cast<int>((hi.y - lo.y) / cell) + 1, 1, kMaxCellsPerSide);
    const float per_cell = 1.0f / cell;
    auto cx = [&](float x) { return std::clamp(static_cast<int>((x - lo.x) * per_cell), 0, nx - 1); };
    auto cy = [&](float y) { return std::clamp(static_cast<int>((y - lo.y) * per_cell), 0, ny - 1); };

    // Counts are stored one slot late, so after the running sum cell c owns the items from
    // cell_start_[c] up to cell_start_[c + 1]. Counts of 2, 0 and 3 are held as 0, 2, 0, 3 and
    // become 0, 2, 2, 5.
    cell_start_.assign(static_cast<std::size_t>(nx) * ny + 1, 0);
    for (Entry& e : entries_) {
        e.x0 = cx(e.box.min.x);
        e.x1 = cx(e.box.max.x);
        e.y0 = cy(e.box.min.y);
        e.y1 = cy(e.box.max.y);
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x)
                ++cell_start_[static_cast<std::size_t>(y) * nx + x + 1];
    }
    for (std::size_t i = 1; i < cell_start_.size(); ++i)
        cell_start_[i] += cell_start_[i - 1];
    cell_items_.resize(cell_start_.back());
    std::vector<std::uint32_t>& fill = seen_;  // reused as the fill cursor, then as the seen marks
    // Filling advances these cursors, so they are a copy; the narrow phase still needs cell_start_
    // unchanged.
    fill.assign(cell_start_.begin(), cell_start_.end() - 1);
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x)
                cell_items_[fill[static_cast<std::size_t>(y) * nx + x]++] = i;
    }

    // Narrow phase: only moving entries look around; a pair of two moving ones is tested from its lower
    // index.
    seen_.assign(entries_.size(), UINT32_MAX);
    keys_.clear();
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.moving)
            continue;
        for (int y = e.y0; y <= e.y1; ++y) {
            for (int x = e.x0; x <= e.x1; ++x) {
                std::size_t c = static_cast<std::size_t>(y) * nx + x;
                for (std::uint32_t k = cell_start_[c]; k < cell_start_[c + 1]; ++k) {
                    std::uint32_t j = cell_items_[k];
                    // Two boxes can share several cells. seen_[j] == i marks j as handled for this
                    // i, with no clearing between rounds, as each i is a new mark.
                    if (j == i || seen_[j] == i)
                        continue;
                    seen_[j] = i;
                    const Entry& other = entries_[j];
                    // A static partner is taken at any index, because it never starts a search of
                    // its own.
                    if (other.moving && j < i)
                        continue;
                    if (!e.box.overlaps(other.box) || !shapes_overlap(e.shape, other.shape))
                        continue;
                    std::uint64_t key = pair_key(e.id, other.id);
                    // Every overlap is recorded, not only the new ones; a continuing pair left out
                    // here would be reported again in the next step.
                    keys_.push_back(key);
                    if (!previous_.contains(key)) {
                        bool e_first = e.id < other.id;
                        began.emplace_back(e_first ? e.object : other.object,
                                           e_first ? other.object : e.object);
                    }
                }
            }
        }
    }
    current_.reset(keys_.size());
    for (std::uint64_t key : keys_)
        current_.insert(key);
    // This step's keys become the memory for the next one; the old set is wiped by the reset above
    // before it is used again.
    std::swap(previous_, current_);
    // Pairs are found in grid order, which shifts as objects move; sorting by id makes the order
    // independent of that.
    std::sort(began.begin(), began.end(), [](const auto& l, const auto& r) {
        return l.first->id() != r.first->id() ? l.first->id() < r.first->id()
                                              : l.second->id() < r.second->id();
    });
    return began;
}

}  // namespace kb
