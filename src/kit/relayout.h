#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb::kit {

/// A screen's placement steps, run again whenever the screen changes size while the screen is up (a window
/// resize, full screen), so its controls, boards and camera follow the new size at once and nothing else
/// changes. A screen that adds no step has no `Relayout` and stays letterboxed until the next screen.
class Relayout : public Behaviour {
  public:
    /// One placement: moves and resizes pieces built already for a screen of `width` x `height` pixels.
    using Step = std::function<void(float width, float height)>;

    std::string_view class_name() const override { return "Relayout"; }
    bool relays_out() const override { return true; }
    void relayout() override;

    /// The scene's one `Relayout`, made on first use.
    static Relayout& of(Engine& engine);
    /// Adds `step`, run after the steps added before it at every resize while `owner` lives.
    void add(LifeToken owner, Step step);

  private:
    struct Entry {
        LifeToken owner;
        Step step;
    };
    std::vector<Entry> steps_;
};

/// Gives `parent`'s child `path` ("a/b" walks down) the centre `position` and `size` in pixels and, when
/// `font` is above 0, its label that font size: how a screen's builder and its resize place one element.
/// Nothing happens when there is no such child.
void place_child(const GameObject& parent, std::string_view path, Vec2 position, Vec2 size, int font = 0);

}  // namespace kb::kit
