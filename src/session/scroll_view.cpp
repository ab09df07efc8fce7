/*
 * Scrolls a panel inside a view by moving the viewport object vertically. `update` gathers drag,
 * wheel and key input into one offset, and `apply` then limits it, moves the viewport and switches
 * children on or off.
 */
#include "session/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace kb::session {

Vec2 ScrollView::offset_range() const {
    const GameObject& view = game_object();
    if (!content || !view.ui() || !content->ui())
        return {0.0f, 0.0f};
    const float view_half = view.ui()->size.y / 2.0f;
    const UiRect& panel = *content->ui();
    const float top = panel.anchored_position.y + panel.size.y / 2.0f;
    const float bottom = panel.anchored_position.y - panel.size.y / 2.0f;
    // With the offset at `top_aligned` the panel's top meets the view's top; a taller panel may move up
    // until its bottom meets the view's bottom.
    const float top_aligned = view_half - top;
    const float bottom_aligned = -view_half - bottom;
    // A 1000-unit panel centred in a 400-unit view gives -300 to 300. A 200-unit panel gives 100
    // for both ends, so it stays at the top; the max also keeps the range ordered for the clamp.
    return {top_aligned, std::max(top_aligned, bottom_aligned)};
}

void ScrollView::update() {
    Engine& e = engine();
    const Input& input = e.input();
    const Engine::ScreenRect rect = e.screen_rect(game_object());
    const PointerState& pointer = input.primary();

    if (pointer.pressed && rect.contains(pointer.position)) {
        pressing_ = true;
        dragged_ = false;
        moved_ = 0.0f;
        last_ = pointer.position;
    }
    if (pressing_) {
        // Screen y grows downward; pulling the finger up moves the panel up.
        const float dy = pointer.position.y - last_.y;
        last_ = pointer.position;
        // Sums the path in both directions, so moving back and forth can also turn a press into a
        // drag. Until the threshold is passed the panel stays still, and that earlier movement is
        // not made up later.
        moved_ += std::fabs(dy);
        if (moved_ > drag_threshold)
            dragged_ = true;
        if (dragged_)
            offset_ -= dy;
        if (!pointer.down) {
            pressing_ = false;
            // The release (and any click) was handled before this update; the next press starts clean.
            dragged_ = false;
        }
    }
    if (input.wheel() != 0.0f && rect.contains(pointer.position))
        offset_ -= input.wheel() * wheel_step;
    if (input.key_pressed("Up"))
        offset_ -= wheel_step;
    if (input.key_pressed("Down"))
        offset_ += wheel_step;
    if (input.key_pressed("PageUp"))
        offset_ -= rect.size.y;
    if (input.key_pressed("PageDown"))
        offset_ += rect.size.y;
    apply();
}

void ScrollView::apply() {
    const Vec2 range = offset_range();
    // The first pass that has content starts at the panel's top; later passes keep the user's
    // offset and only clamp it.
    if (!aligned_ && content) {
        offset_ = range.x;
        aligned_ = true;
    }
    offset_ = std::clamp(offset_, range.x, range.y);
    if (viewport && viewport->ui())
        viewport->ui()->anchored_position = {0.0f, offset_};
    if (!content || !game_object().ui())
        return;
    const float view_half = game_object().ui()->size.y / 2.0f;
    const Vec2 panel = content->ui() ? content->ui()->anchored_position : Vec2{};
    constexpr float kSlack = 0.5f;
    for (GameObject* child : content->children()) {
        const UiRect* ui = child->ui();
        if (!ui)
            continue;
        const float centre = offset_ + panel.y + ui->anchored_position.y;
        const float half = ui->size.y * std::fabs(child->local_scale.y) / 2.0f;
        // A child shows only when it fits wholly inside the view, give or take half a unit. With
        // view_half 200, a top edge at 180 is shown and one at 210 is hidden. This runs on every
        // update, so an active state set elsewhere is overwritten.
        child->set_active(centre + half <= view_half + kSlack && centre - half >= -view_half - kSlack);
    }
}

void ScrollView::write_state(nlohmann::json& out) const {
    out["offset"] = offset_;
    out["dragging"] = dragged_;
}

}  // namespace kb::session
