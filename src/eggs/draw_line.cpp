/*
 * Draws a red line from the launcher's shooting position to the held finger or, with no touch
 * aiming, to the shooter's key aim point. Each update settles press and release before choosing
 * between them.
 */
#include "eggs/draw_line.h"

#include <nlohmann/json.hpp>

#include "eggs/egg_grid.h"
#include "eggs/egg_shooter.h"
#include "eggs/egg_support.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::eggs {

void Draw_line::awake() {
    LineRenderer* line = game_object().line();
    // Guarantees the line that update uses without a null check.
    if (line == nullptr)
        line = &game_object().add_line();
    line->width = 0.1f;
    line->color = Color{1.0f, 0.0f, 0.0f, 1.0f};
    line->enabled = false;
}

void Draw_line::update() {
    Input& input = engine().input();
    LineRenderer* line = game_object().line();
    if (const PointerState* press = pressed_pointer(input);
        press != nullptr && !over_control(engine(), press->position)) {
        aiming = true;
    }
    // Tested after the press, so a tap that goes down and up in one frame ends with aiming false.
    if (released_pointer(input) != nullptr) {
        aiming = false;
        line->enabled = false;
        return;
    }
    if (!aiming) {
        if (!shooter_)
            shooter_ = engine().find_behaviour<EggShooter>();
        const EggShooter* s = shooter_.get();
        line->enabled = s != nullptr && s->key_aim_shown;
        if (line->enabled)
            line->points = {grid::shooting_position, s->key_aim_point()};
        return;
    }
    Vec2 finger = engine().screen_to_world(input.primary().position);
    // Both bounds are exclusive; outside them the line stays as it was, so dragging from y 10 to y
    // 4 keeps the last end point inside.
    if (finger.y > 5.0f && finger.y < 31.0f) {
        line->points = {grid::shooting_position, finger};
        line->enabled = true;
    }
}

void Draw_line::write_state(nlohmann::json& out) const {
    const LineRenderer* line = game_object().line();
    KB_STATE_FIELDS(out, aiming);
    out["shown"] = line != nullptr && line->enabled;
    nlohmann::json pts = nlohmann::json::array();
    if (line != nullptr) {
        for (Vec2 p : line->points)
            pts.push_back({p.x, p.y});
    }
    out["points"] = std::move(pts);
}

}  // namespace kb::eggs
