/*
 * Runs the descent clock and the tile handling that both egg games build on. Each frame `update`
 * sets the time scale from the controller's play state, then counts towards the next descent and
 * calls the derived grid's `Balls_fall`. The helpers below supply the parts: tile and launcher egg
 * creation, the shift by one row and the loss check after it.
 */
#include "eggs/egg_grid_owner.h"

#include <nlohmann/json.hpp>

#include "eggs/egg_controller.h"
#include "eggs/egg_shooter.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::eggs {

void EggGridOwner::update() {
    EggController* c = controller();
    EggShooter* s = shooter();
    Time& time = engine().time();
    // A missing controller counts as not playing: time stops and the countdown starts over.
    if (c == nullptr || c->isLive != 1) {
        time_to_fall = 0.0f;
        time.time_scale = 0.0f;
    } else if (!c->holds_time_stopped()) {
        time.time_scale = 1.0f;
    }
    bool started = s != nullptr && s->start_play;
    // A full countdown does not drop the grid by itself; the descent waits until the shooter
    // reports `ball_down_status`.
    if (time_to_fall < fall_interval() && started) {
        time_to_fall += delta_time();
    } else if (s != nullptr && s->ball_down_status) {
        time_to_fall = 0.0f;
        Balls_fall();
    }
}

GameObject* EggGridOwner::create_tile(int r, int c, int colour, bool shown) {
    Vec3 at{static_cast<float>(c), grid::row_y(r), 0.0f};
    GameObject* tile = engine().instantiate(ballTile, at, 0.0f, &game_object());
    if (tile == nullptr) {
        // Without the template the grid still needs its cells; a bare tile keeps the rules working.
        tile = &engine().create_object("0", &game_object());
        tile->set_position(at);
        tile->add_sprite(ballsSprites, 0);
        tile->set_tag("ball");
        tile->add_circle_collider(0.8f);
    }
    grid::paint(*tile, colour, ballsSprites);
    tile->set_active(shown);
    // A tile's place in the list is its cell index, so tiles must be created row by row from row
    // 0, columns ascending.
    tileBank.push_back(tile);
    return tile;
}

void EggGridOwner::create_launcher_eggs(const std::function<int()>& colour) {
    GameObject* next =
        engine().instantiate(pre_shooting_ball_template, Vec3{pre_shooting_position, 0.0f}, 0.0f);
    GameObject* egg = engine().instantiate(shooting_ball_template, Vec3{shooting_position, 0.0f}, 0.0f);
    if (next == nullptr || egg == nullptr) {
        engine().log().write("eggs: launcher egg templates missing");
    }
    // The display egg draws its colour before the launcher egg, and a missing egg draws none.
    if (next != nullptr)
        grid::paint(*next, colour(), ballsSprites);
    if (egg != nullptr)
        grid::paint(*egg, colour(), ballsSprites);
    pre_shooting_ball = next;
    shooting_ball = egg;
}

void EggGridOwner::shift_down() {
    // Going upwards from row 1 empties each target first: the egg in cell 18 moves to 3 before the
    // one in 33 moves to 18. A one-row shift also flips the lattice parity of the eggs.
    for (std::size_t i = cols; i < tileBank.size(); ++i) {
        GameObject* from = tileBank[i];
        if (!from->active_self())
            continue;
        grid::move_egg(*from, *tileBank[i - cols]);
    }
}

void EggGridOwner::check_bottom_row() {
    if (grid::bottom_row_occupied(tileBank)) {
        if (EggController* c = controller())
            c->isLive = -1;
    }
}

void EggGridOwner::write_common_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, y_space, shooting_position, pre_shooting_position);
    nlohmann::json tiles = nlohmann::json::array();
    for (const GameObject* t : tileBank)
        tiles.push_back(t->active_self() ? t->name() : std::string("-"));
    out["tileBank"] = std::move(tiles);
    KB_STATE_FIELDS(out, ballsSprites, ballTile);
    out["shooting_ball"] = shooting_ball ? shooting_ball->name() : std::string();
    out["pre_shooting_ball"] = pre_shooting_ball ? pre_shooting_ball->name() : std::string();
    KB_STATE_FIELDS(out, time_to_fall);
}

}  // namespace kb::eggs
