#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/collider.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"
#include "platform/core/sprite_renderer.h"
#include "platform/core/ui.h"

namespace kb {

class Engine;

/// A named object in the scene: transform, hierarchy, behaviours and optional built-in parts (sprite,
/// animator, text, button, UI rect, collider, body, line). Created and owned by the engine; everyone else
/// observes it through a pointer or a `Ref`.
class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Identity --------------------------------------------------------------------------------------------
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    /// Unique for the engine's lifetime, increasing in creation order.
    std::uint64_t id() const { return id_; }
    Engine& engine() const { return *engine_; }
    /// Expires once the object has been removed.
    LifeToken token() const { return anchor_.token(); }
    /// True once destruction was asked for (it takes effect at the end of the frame).
    bool is_destroyed() const { return destroy_pending_; }

    // Shown flag ------------------------------------------------------------------------------------------
    /// The object's own shown flag.
    bool active_self() const { return active_; }
    /// Shown in the hierarchy: its own flag and every parent's.
    bool active_in_hierarchy() const;
    void set_active(bool active) { active_ = active; }

    // Transform -------------------------------------------------------------------------------------------
    /// Position relative to the parent (world position for a root).
    Vec3 local_position;
    /// Rotation about the view axis relative to the parent, degrees counter-clockwise.
    float local_rotation = 0.0f;
    /// Scale relative to the parent.
    Vec3 local_scale{1.0f, 1.0f, 1.0f};

    /// Position, rotation and scale in the world, found in one walk up the hierarchy.
    struct WorldTransform {
        Vec3 position;
        float rotation = 0.0f;
        Vec3 scale{1.0f, 1.0f, 1.0f};
    };
    WorldTransform world_transform() const;
    /// World position (parents' translation, rotation and scale applied).
    Vec3 position() const { return world_transform().position; }
    void set_position(Vec3 world);
    void set_position(Vec2 world) { set_position(Vec3{world, position().z}); }
    /// World rotation in degrees.
    float rotation() const;
    void set_rotation(float world_degrees);
    /// World scale (product of the scales up the hierarchy).
    Vec3 world_scale() const;

    // Hierarchy -------------------------------------------------------------------------------------------
    GameObject* parent() const { return parent_; }
    /// Moves the object under `parent` (null: a root). With `keep_world` the world transform is kept.
    void set_parent(GameObject* parent, bool keep_world = true);
    const std::vector<GameObject*>& children() const { return children_; }
    /// The first direct child named `name`, shown or not; a path "a/b" walks down. Null when missing.
    GameObject* find_child(std::string_view name) const;
    /// The first descendant (depth first) named `name`, shown or not. Null when missing.
    GameObject* find_descendant(std::string_view name) const;
    /// Index among the parent's children (or among the roots).
    int sibling_index() const;

    // Behaviours ------------------------------------------------------------------------------------------
    /// Attaches a new behaviour. Its `awake` runs now, or after the template or scene builder that is
    /// creating this object has finished.
    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    /// The first behaviour of type T, or null.
    template <class T>
    T* get() const {
        for (const auto& b : behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get()))
                return t;
        }
        return nullptr;
    }
    /// The first behaviour of type T on this object or a descendant (shown or not), or null.
    template <class T>
    T* get_in_children() const {
        if (T* t = get<T>())
            return t;
        for (GameObject* c : children_) {
            if (T* t = c->get_in_children<T>())
                return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Built-in parts (null when absent) -------------------------------------------------------------------
    SpriteRenderer* sprite() const { return sprite_.get(); }
    SpriteRenderer& add_sprite(std::string sheet = {}, int index = 0);
    Animator* animator() const { return animator_.get(); }
    Animator& add_animator(std::string animation = {});
    TextLabel* text() const { return text_.get(); }
    TextLabel& add_text(std::string text = {}, int font_size = 24);
    Button* button() const { return button_.get(); }
    Button& add_button();
    UiRect* ui() const { return ui_.get(); }
    /// Makes this a canvas element with the given anchored position and size in pixels.
    UiRect& add_ui(Vec2 anchored_position = {}, Vec2 size = {100.0f, 100.0f});
    Collider* collider() const { return collider_.get(); }
    Collider& add_box_collider(Vec2 size = {1.0f, 1.0f}, Vec2 offset = {});
    Collider& add_circle_collider(float radius = 0.5f, Vec2 offset = {});
    Body* body() const { return body_.get(); }
    Body& add_body(BodyType type = BodyType::kinematic);
    LineRenderer* line() const { return line_.get(); }
    LineRenderer& add_line();

    /// The text of this object's label, or of the first child's label when it has none (buttons).
    const TextLabel* label_in_self_or_children() const;

  private:
    friend class Engine;
    GameObject(Engine& engine, std::uint64_t id, std::string name);
    void attach(std::unique_ptr<Behaviour> behaviour);

    Engine* engine_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroy_pending_ = false;
    bool survives_loads_ = false;
    bool started_ = false;  ///< has been through a start step while shown
    float destroy_delay_ = -1.0f;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::unique_ptr<SpriteRenderer> sprite_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<TextLabel> text_;
    std::unique_ptr<Button> button_;
    std::unique_ptr<UiRect> ui_;
    std::unique_ptr<Collider> collider_;
    std::unique_ptr<Body> body_;
    std::unique_ptr<LineRenderer> line_;
    LifeAnchor anchor_;
};

}  // namespace kb
