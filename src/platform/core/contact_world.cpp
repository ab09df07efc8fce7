#include "platform/core/contact_world.h"

#include <algorithm>
#include <cmath>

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

struct Shape {
    ColliderShape kind;
    Vec2 centre;
    Vec2 half;     // box half extents
    float radius;  // circle radius
};

Shape world_shape(const GameObject& o) {
    const Collider& c = *o.collider();
    Vec3 p = o.position();
    Vec3 s = o.world_scale();
    float rot = o.rotation();
    Vec2 offset = rotate_degrees({c.offset.x * s.x, c.offset.y * s.y}, rot);
    Shape shape{c.shape, {p.x + offset.x, p.y + offset.y}, {}, 0.0f};
    if (c.shape == ColliderShape::box) {
        Vec2 half{std::fabs(c.size.x * s.x) / 2.0f, std::fabs(c.size.y * s.y) / 2.0f};
        if (quarter_turn(rot))
            std::swap(half.x, half.y);
        shape.half = half;
    } else {
        shape.radius = c.radius * std::max(std::fabs(s.x), std::fabs(s.y));
        shape.half = {shape.radius, shape.radius};
    }
    return shape;
}

bool shapes_overlap(const Shape& a, const Shape& b) {
    if (a.kind == ColliderShape::box && b.kind == ColliderShape::box) {
        return std::fabs(a.centre.x - b.centre.x) < a.half.x + b.half.x &&
               std::fabs(a.centre.y - b.centre.y) < a.half.y + b.half.y;
    }
    if (a.kind == ColliderShape::circle && b.kind == ColliderShape::circle) {
        Vec2 d = a.centre - b.centre;
        float r = a.radius + b.radius;
        return d.x * d.x + d.y * d.y < r * r;
    }
    const Shape& box = a.kind == ColliderShape::box ? a : b;
    const Shape& circle = a.kind == ColliderShape::box ? b : a;
    float cx = std::clamp(circle.centre.x, box.centre.x - box.half.x, box.centre.x + box.half.x);
    float cy = std::clamp(circle.centre.y, box.centre.y - box.half.y, box.centre.y + box.half.y);
    float dx = circle.centre.x - cx;
    float dy = circle.centre.y - cy;
    return dx * dx + dy * dy < circle.radius * circle.radius;
}

}  // namespace

Aabb ContactWorld::bounds(const GameObject& object) {
    Shape s = world_shape(object);
    return {s.centre - s.half, s.centre + s.half};
}

bool ContactWorld::overlap(const GameObject& a, const GameObject& b) {
    return shapes_overlap(world_shape(a), world_shape(b));
}

std::vector<std::pair<GameObject*, GameObject*>> ContactWorld::step(const std::vector<GameObject*>& objects) {
    entries_.clear();
    for (GameObject* o : objects) {
        const Collider* c = o->collider();
        if (!c || !c->enabled || o->is_destroyed() || !o->active_in_hierarchy())
            continue;
        const Body* body = o->body();
        bool moving = body && body->type != BodyType::static_body;
        entries_.push_back({o, bounds(*o), moving});
    }

    // Broad phase: every entry goes into the cells its box covers; only moving entries look around.
    // Cells are kept between steps to reuse their storage; far-flung cells are dropped now and then.
    if (grid_.size() > 8 * entries_.size() + 256)
        grid_.clear();
    for (auto& [key, list] : grid_)
        list.clear();
    auto cell_of = [this](float v) { return static_cast<std::int32_t>(std::floor(v / cell_size_)); };
    auto cell_key = [](std::int32_t x, std::int32_t y) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
               static_cast<std::uint32_t>(y);
    };
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const Aabb& b = entries_[i].box;
        for (std::int32_t x = cell_of(b.min.x); x <= cell_of(b.max.x); ++x) {
            for (std::int32_t y = cell_of(b.min.y); y <= cell_of(b.max.y); ++y)
                grid_[cell_key(x, y)].push_back(i);
        }
    }

    current_.clear();
    std::vector<std::pair<GameObject*, GameObject*>> began;
    std::vector<std::uint32_t> seen(entries_.size(), UINT32_MAX);
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.moving)
            continue;
        for (std::int32_t x = cell_of(e.box.min.x); x <= cell_of(e.box.max.x); ++x) {
            for (std::int32_t y = cell_of(e.box.min.y); y <= cell_of(e.box.max.y); ++y) {
                auto it = grid_.find(cell_key(x, y));
                if (it == grid_.end())
                    continue;
                for (std::uint32_t j : it->second) {
                    if (j == i || seen[j] == i)
                        continue;
                    seen[j] = i;
                    const Entry& other = entries_[j];
                    // A pair of two moving entries is tested once, from its lower index.
                    if (other.moving && j < i)
                        continue;
                    if (!e.box.overlaps(other.box) || !overlap(*e.object, *other.object))
                        continue;
                    std::uint64_t key = pair_key(e.object->id(), other.object->id());
                    if (!current_.insert(key).second)
                        continue;
                    if (previous_.count(key) == 0) {
                        GameObject* first = e.object->id() < other.object->id() ? e.object : other.object;
                        GameObject* second = first == e.object ? other.object : e.object;
                        began.emplace_back(first, second);
                    }
                }
            }
        }
    }
    std::swap(previous_, current_);
    std::sort(began.begin(), began.end(), [](const auto& l, const auto& r) {
        return l.first->id() != r.first->id() ? l.first->id() < r.first->id()
                                              : l.second->id() < r.second->id();
    });
    return began;
}

}  // namespace kb
