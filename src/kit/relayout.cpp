/*
 * Keeps a list of layout steps, each tied to an owner's life, and runs them in the order added
 * with the screen's current size. `of` searches the engine for an existing instance before making
 * one.
 */
#include "kit/relayout.h"

#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {

Relayout& Relayout::of(Engine& engine) {
    if (Relayout* r = engine.find_behaviour<Relayout>())
        return *r;
    return engine.create_object("relayout").add<Relayout>();
}

void Relayout::add(LifeToken owner, Step step) {
    steps_.push_back({std::move(owner), std::move(step)});
}

void Relayout::relayout() {
    const float w = static_cast<float>(engine().screen().width);
    const float h = static_cast<float>(engine().screen().height);
    // A step may add another (a board built on demand): walk by index over the steps there were.
    const std::size_t count = steps_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The step of an expired owner is skipped but stays in the list.
        if (!steps_[i].owner.expired())
            steps_[i].step(w, h);
    }
}

// A missing child is passed over, and a `font` of 0 or less leaves the label's size alone.
void place_child(const GameObject& parent, std::string_view path, Vec2 position, Vec2 size, int font) {
    GameObject* o = parent.find_child(path);
    if (o == nullptr)
        return;
    set_rect(*o, position, size);
    if (TextLabel* label = label_of(*o); label && font > 0)
        label->font_size = font;
}

}  // namespace kb::kit
