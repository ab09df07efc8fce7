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

// Grid
// ---------------------------------------------------------------------------------------------------

ContactWorld::GridAxis::GridAxis(float lo, float hi, float cell_size)
    : origin(std::floor(lo / cell_size) * cell_size),
      cell(cell_size),
      per_cell(1.0f / cell_size),
      count(std::clamp(static_cast<int>((hi - origin) * per_cell) + 1, 1, kMaxCellsPerSide)) {}

int ContactWorld::GridAxis::guess(float v) const {
    return std::clamp(static_cast<int>((v - origin) * per_cell), 0, count - 1);
}

int ContactWorld::GridAxis::first(float v) const {
    int k = guess(v);
    while (k > 0 && edge(k) > v)
        --k;
    while (k + 1 < count && edge(k + 1) <= v)
        ++k;
    return k;
}

int ContactWorld::GridAxis::last(float v) const {
    int k = guess(v);
    while (k > 0 && edge(k) >= v)
        --k;
    while (k + 1 < count && edge(k + 1) < v)
        ++k;
    return k;
}

void ContactWorld::fill_cells(std::vector<Entry>& entries, std::uint32_t entry_flag,
                              std::vector<std::uint32_t>& start, std::vector<CellItem>& items) {
    // Most boxes cover one to four cells, as many one way as the other: those are put in their cells
    // without loops, the cells they do not cover counted by 0 and written in a spare slot, since a loop
    // of one or two turns at random is a branch no predictor learns.
    auto small = [](const Entry& e) { return e.x1 - e.x0 <= 1 && e.y1 - e.y0 <= 1; };
    const int nx = gx_.count;
    const std::size_t row = static_cast<std::size_t>(nx);
    start.assign(row * gy_.count + 1, 0);
    for (Entry& e : entries) {
        e.x0 = gx_.first(e.box.min.x);
        e.x1 = std::max(e.x0, gx_.last(e.box.max.x));
        e.y0 = gy_.first(e.box.min.y);
        e.y1 = std::max(e.y0, gy_.last(e.box.max.y));
        const std::size_t c = static_cast<std::size_t>(e.y0) * row + e.x0 + 1;
        if (small(e)) {
            const std::size_t wide = e.x1 > e.x0 ? 1 : 0, tall = e.y1 > e.y0 ? row : 0;
            ++start[c];
            start[c + wide] += wide ? 1 : 0;
            start[c + tall] += tall ? 1 : 0;
            start[c + wide + tall] += wide && tall ? 1 : 0;
            continue;
        }
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x)
                ++start[static_cast<std::size_t>(y) * row + x + 1];
    }
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    const std::uint32_t spare = start.back();
    items.resize(spare + 1);
    cell_fill_.assign(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const CellItem item{e.box, i | entry_flag, static_cast<std::uint16_t>(e.x0),
                            static_cast<std::uint16_t>(e.y0)};
        const std::size_t c = static_cast<std::size_t>(e.y0) * row + e.x0;
        if (small(e)) {
            const std::size_t wide = e.x1 > e.x0 ? 1 : 0, tall = e.y1 > e.y0 ? row : 0;
            auto put = [&](std::size_t cell, bool covered) {
                items[covered ? cell_fill_[cell] : spare] = item;
                cell_fill_[cell] += covered ? 1 : 0;
            };
            put(c, true);
            put(c + wide, wide != 0);
            put(c + tall, tall != 0);
            put(c + wide + tall, wide != 0 && tall != 0);
            continue;
        }
        for (int y = e.y0; y <= e.y1; ++y)
            for (int x = e.x0; x <= e.x1; ++x)
                items[cell_fill_[static_cast<std::size_t>(y) * row + x]++] = item;
    }
}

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
    while (capacity < at_least || capacity < 4 * (count + 1))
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
    // Rebuilt at a quarter full: probes stay short, so their length is rarely mispredicted.
    if ((used_ + 1) * 4 > keys_.size())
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
    // All three cases are worked out and one is chosen, without branches: the broad phase calls this for
    // pairs of every kind mixed, in no order a predictor learns.
    const float dx = a.centre.x - b.centre.x;
    const float dy = a.centre.y - b.centre.y;
    const bool boxes = (std::fabs(dx) < a.half.x + b.half.x) & (std::fabs(dy) < a.half.y + b.half.y);
    const float r = a.radius + b.radius;
    const bool circles = dx * dx + dy * dy < r * r;
    // A box and a circle: the circle's distance from the nearest point of the box.
    const Shape& box = a.circle ? b : a;
    const Shape& circle = a.circle ? a : b;
    const float cx = std::clamp(circle.centre.x, box.centre.x - box.half.x, box.centre.x + box.half.x);
    const float cy = std::clamp(circle.centre.y, box.centre.y - box.half.y, box.centre.y + box.half.y);
    const float ex = circle.centre.x - cx;
    const float ey = circle.centre.y - cy;
    const bool mixed = ex * ex + ey * ey < circle.radius * circle.radius;
    return a.circle == b.circle ? (a.circle ? circles : boxes) : mixed;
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
    movers_.clear();
    mover_narrow_.clear();
    began_.clear();
    pairs_.next_step();
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    std::size_t statics = 0;
    bool statics_changed = false;
    for (GameObject* o : objects) {
        const Collider* c = o->collider();
        if (!c || !c->enabled || o->is_destroyed() || !o->active_in_hierarchy())
            continue;
        const Body* body = o->body();
        const bool moving = body && body->type != BodyType::static_body;
        const Narrow narrow{world_shape(*o), o->id(), o};
        const Vec2 centre = narrow.shape.centre, half = narrow.shape.half;
        const Aabb box{centre - half, centre + half};
        if (!std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x) ||
            !std::isfinite(box.max.y))
            continue;
        lo = {std::min(lo.x, box.min.x), std::min(lo.y, box.min.y)};
        hi = {std::max(hi.x, box.max.x), std::max(hi.y, box.max.y)};
        if (moving) {
            movers_.push_back({o, box, 0, 0, 0, 0});
            mover_narrow_.push_back(narrow);
            continue;
        }
        // A static entry as it was in the last step keeps its cells.
        if (statics < statics_.size()) {
            if (!(static_narrow_[statics] == narrow)) {
                statics_[statics] = {o, box, 0, 0, 0, 0};
                static_narrow_[statics] = narrow;
                statics_changed = true;
            }
        } else {
            statics_.push_back({o, box, 0, 0, 0, 0});
            static_narrow_.push_back(narrow);
            statics_changed = true;
        }
        ++statics;
    }
    if (statics != statics_.size()) {
        statics_.resize(statics);
        static_narrow_.resize(statics);
        statics_changed = true;
    }
    static_cells_valid_ = static_cells_valid_ && !statics_changed;
    // Without a moving collider nothing overlaps; the skipped stamp makes every later overlap new.
    if (movers_.empty())
        return began_;

    // Broad phase: a flat grid over the scene's extent, kept while the scene stays inside it, with a
    // cell's margin round it so that movers at the edge do not make it change often.
    float cell = cell_size_;
    cell = std::max(cell, (hi.x - lo.x) / static_cast<float>(kMaxCellsPerSide - 3));
    cell = std::max(cell, (hi.y - lo.y) / static_cast<float>(kMaxCellsPerSide - 3));
    if (!gx_.holds(lo.x, hi.x, cell) || !gy_.holds(lo.y, hi.y, cell)) {
        gx_ = GridAxis(lo.x - cell, hi.x + cell, cell);
        gy_ = GridAxis(lo.y - cell, hi.y + cell, cell);
        static_cells_valid_ = false;
    }
    if (!static_cells_valid_) {
        fill_cells(statics_, kStatic, static_start_, static_items_);
        static_cells_valid_ = true;
    }
    fill_cells(movers_, 0, mover_start_, mover_items_);

    // Narrow phase, cell by cell: each pair with a moving side, in the first cell both boxes cover.
    const int nx = gx_.count;
    const int ny = gy_.count;
    // Two passes, each without a branch that depends on the boxes (most tested pairs do not overlap, in
    // no order a predictor learns): every pair of boxes that overlap in their first shared cell is
    // written and counted only when they do, then the exact test keeps the pairs whose shapes overlap.
    // The list has room for an item's tests in a cell before they run.
    std::size_t candidates = 0;
    auto test = [&](int x, int y, const CellItem& a, const CellItem& b) {
        const bool hit = (a.box.min.x < b.box.max.x) & (b.box.min.x < a.box.max.x) &
                         (a.box.min.y < b.box.max.y) & (b.box.min.y < a.box.max.y) &
                         (std::max(a.x0, b.x0) == x) & (std::max(a.y0, b.y0) == y);
        candidates_[candidates] = {a.entry, b.entry};
        candidates += hit ? 1 : 0;
    };
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            const std::size_t c = static_cast<std::size_t>(y) * nx + x;
            const std::uint32_t mover_end = mover_start_[c + 1];
            const std::uint32_t static_begin = static_start_[c], static_end = static_start_[c + 1];
            for (std::uint32_t p = mover_start_[c]; p < mover_end; ++p) {
                const std::size_t tests = (mover_end - p - 1) + (static_end - static_begin);
                if (candidates + tests > candidates_.size())
                    candidates_.resize(std::max(2 * candidates_.size(), candidates + tests));
                const CellItem& a = mover_items_[p];
                for (std::uint32_t q = p + 1; q < mover_end; ++q)
                    test(x, y, a, mover_items_[q]);
                for (std::uint32_t q = static_begin; q < static_end; ++q)
                    test(x, y, a, static_items_[q]);
            }
        }
    }
    if (overlaps_.size() < candidates)
        overlaps_.resize(candidates);
    auto narrow_of = [&](std::uint32_t entry) -> const Narrow& {
        return entry & kStatic ? static_narrow_[entry & ~kStatic] : mover_narrow_[entry];
    };
    std::size_t found = 0;
    for (std::size_t i = 0; i < candidates; ++i) {
        const Narrow& a = narrow_of(candidates_[i].first);
        const Narrow& b = narrow_of(candidates_[i].second);
        // Lower id first, as the pair is reported.
        const bool a_first = a.id < b.id;
        overlaps_[found] = {pair_key(a.id, b.id), a_first ? a.object : b.object,
                            a_first ? b.object : a.object};
        found += shapes_overlap(a.shape, b.shape) ? 1 : 0;
    }
    // The table look-ups go in a run of their own, each slot fetched a few look-ups ahead: a large scene's
    // table lies beyond the nearest caches, and this way the fetches overlap instead of queueing.
    // The pairs that began are moved to the front and put in report order by their keys, which order
    // them by the first id, then the second, without reaching into the objects.
    constexpr std::size_t kAhead = 8;
    std::size_t begun = 0;
    for (std::size_t i = 0; i < found; ++i) {
        if (i + kAhead < found)
            pairs_.prefetch(overlaps_[i + kAhead].key);
        if (pairs_.mark(overlaps_[i].key))
            overlaps_[begun++] = overlaps_[i];
    }
    std::sort(overlaps_.begin(), overlaps_.begin() + static_cast<std::ptrdiff_t>(begun),
              [](const Overlap& l, const Overlap& r) { return l.key < r.key; });
    for (std::size_t i = 0; i < begun; ++i)
        began_.emplace_back(overlaps_[i].first, overlaps_[i].second);
    return began_;
}

}  // namespace kb
