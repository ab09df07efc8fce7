/*
 * Implements a scene object's place in the hierarchy and the attaching of its behaviours and
 * optional parts. World values are not cached: each query composes the local transforms up the
 * parent chain, and the world setters invert that to store local values. Parent and child links
 * are plain pointers that set_parent keeps in step on both sides, while behaviours and parts are
 * owned through unique_ptr. New behaviours pass through attach, which wakes them at once or leaves
 * them on the engine's pending list while it is building.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/engine.h"

namespace kb {

GameObject::GameObject(Engine& engine, std::uint64_t id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::active_in_hierarchy() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->active_)
            return false;
    }
    return true;
}

GameObject::WorldTransform GameObject::world_transform() const {
    if (!parent_)
        return {local_position, local_rotation, local_scale};
    WorldTransform p = parent_->world_transform();
    // The local offset is scaled by the parent before it is turned: local (1, 0) under a parent at
    // (10, 0) with scale 2 and rotation 90 lands at (10, 2). Depth is simply added, untouched by
    // scale or rotation.
    Vec2 offset = rotate_degrees({local_position.x * p.scale.x, local_position.y * p.scale.y}, p.rotation);
    return {{p.position.x + offset.x, p.position.y + offset.y, p.position.z + local_position.z},
            p.rotation + local_rotation,
            {p.scale.x * local_scale.x, p.scale.y * local_scale.y, p.scale.z * local_scale.z}};
}

void GameObject::set_position(Vec3 world) {
    if (!parent_) {
        local_position = world;
        return;
    }
    Vec3 p = parent_->position();
    Vec3 s = parent_->world_scale();
    // Undoes world_transform in reverse order. For the same parent, world (10, 2) becomes (0, 2),
    // turns by -90 to (2, 0) and divides by 2 to (1, 0).
    Vec2 offset = rotate_degrees({world.x - p.x, world.y - p.y}, -parent_->rotation());
    // A zero parent scale cannot be inverted, so that axis is stored as 0.
    local_position = {s.x != 0.0f ? offset.x / s.x : 0.0f, s.y != 0.0f ? offset.y / s.y : 0.0f,
                      world.z - p.z};
}

// Angles are summed without wrapping, so 350 under a parent at 20 reads as 370.
float GameObject::rotation() const {
    return parent_ ? parent_->rotation() + local_rotation : local_rotation;
}

void GameObject::set_rotation(float world_degrees) {
    local_rotation = parent_ ? world_degrees - parent_->rotation() : world_degrees;
}

Vec3 GameObject::world_scale() const {
    if (!parent_)
        return local_scale;
    Vec3 s = parent_->world_scale();
    return {s.x * local_scale.x, s.y * local_scale.y, s.z * local_scale.z};
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
    if (parent == parent_)
        return;
    // Checked before any link changes: a loop in the parent chain would make the upward walks
    // endless. Where NDEBUG removes the assert, the call returns with the hierarchy untouched.
    for (GameObject* p = parent; p != nullptr; p = p->parent_) {
        assert(p != this && "set_parent: an object cannot be its own ancestor");
        if (p == this)
            return;
    }
    // Read while the old parent is still linked, because these values are derived from it.
    Vec3 world_pos = position();
    float world_rot = rotation();
    Vec3 world_s = world_scale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    // An object with a UI rect keeps its local values even when keep_world is set.
    if (keep_world && !ui_) {
        set_position(world_pos);
        set_rotation(world_rot);
        if (parent_) {
            // World scale 3 under a parent scale of 2 is stored as 1.5; an axis where the parent's
            // scale is zero falls back to 1.
            Vec3 ps = parent_->world_scale();
            local_scale = {ps.x != 0 ? world_s.x / ps.x : 1.0f, ps.y != 0 ? world_s.y / ps.y : 1.0f,
                           ps.z != 0 ? world_s.z / ps.z : 1.0f};
        } else {
            local_scale = world_s;
        }
    }
}

GameObject* GameObject::find_child(std::string_view name) const {
    auto slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (GameObject* c : children_) {
        if (c->name_ == head) {
            if (slash == std::string_view::npos)
                return c;
            // A failed search below one match moves on to the next child of the same name, so
            // "a/b" can be found under a second "a".
            if (GameObject* deeper = c->find_child(name.substr(slash + 1)))
                return deeper;
        }
    }
    return nullptr;
}

// Tests a child, then its whole subtree, before the next sibling. A slash has no special meaning
// here, unlike in find_child.
GameObject* GameObject::find_descendant(std::string_view name) const {
    for (GameObject* c : children_) {
        if (c->name_ == name)
            return c;
        if (GameObject* d = c->find_descendant(name))
            return d;
    }
    return nullptr;
}

int GameObject::sibling_index() const {
    if (parent_) {
        auto& s = parent_->children_;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    auto roots = engine_->roots();
    return static_cast<int>(std::find(roots.begin(), roots.end(), this) - roots.begin());
}

void GameObject::attach(std::unique_ptr<Behaviour> behaviour) {
    behaviour->object_ = this;
    behaviour->engine_ = engine_;
    // Taken before the move empties the unique_ptr; it stays valid when behaviours_ reallocates,
    // since only the owning pointers move.
    Behaviour* raw = behaviour.get();
    behaviours_.push_back(std::move(behaviour));
    if (engine_->building()) {
        engine_->pending_awake_.push_back(raw);
    } else {
        raw->awoken_ = true;
        raw->awake();
    }
}

// Like the other add functions, a repeated call reuses the existing part: the given values are
// overwritten, other fields stay, and earlier references remain valid.
SpriteRenderer& GameObject::add_sprite(std::string sheet, int index) {
    if (!sprite_)
        sprite_ = std::make_unique<SpriteRenderer>();
    sprite_->sheet = std::move(sheet);
    sprite_->index = index;
    return *sprite_;
}

Animator& GameObject::add_animator(std::string animation) {
    if (!animator_)
        animator_ = std::make_unique<Animator>();
    animator_->animation = std::move(animation);
    return *animator_;
}

TextLabel& GameObject::add_text(std::string text, int font_size) {
    if (!text_)
        text_ = std::make_unique<TextLabel>();
    text_->text = std::move(text);
    text_->font_size = font_size;
    return *text_;
}

Button& GameObject::add_button() {
    if (!button_)
        button_ = std::make_unique<Button>();
    return *button_;
}

UiRect& GameObject::add_ui(Vec2 anchored_position, Vec2 size) {
    if (!ui_)
        ui_ = std::make_unique<UiRect>();
    ui_->anchored_position = anchored_position;
    ui_->size = size;
    return *ui_;
}

Collider& GameObject::add_box_collider(Vec2 size, Vec2 offset) {
    if (!collider_)
        collider_ = std::make_unique<Collider>();
    collider_->shape = ColliderShape::box;
    collider_->size = size;
    collider_->offset = offset;
    return *collider_;
}

// Shares one slot with the box version, so calling this after it turns the same collider into a
// circle.
Collider& GameObject::add_circle_collider(float radius, Vec2 offset) {
    if (!collider_)
        collider_ = std::make_unique<Collider>();
    collider_->shape = ColliderShape::circle;
    collider_->radius = radius;
    collider_->offset = offset;
    return *collider_;
}

Body& GameObject::add_body(BodyType type) {
    if (!body_)
        body_ = std::make_unique<Body>();
    body_->type = type;
    return *body_;
}

LineRenderer& GameObject::add_line() {
    if (!line_)
        line_ = std::make_unique<LineRenderer>();
    return *line_;
}

// The object's own label wins; otherwise the search is depth first and reaches past direct
// children.
const TextLabel* GameObject::label_in_self_or_children() const {
    if (text_)
        return text_.get();
    for (GameObject* c : children_) {
        if (const TextLabel* t = c->label_in_self_or_children())
            return t;
    }
    return nullptr;
}

}  // namespace kb
