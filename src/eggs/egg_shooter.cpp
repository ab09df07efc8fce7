/*
 * Turns touches and keys into shots of the launcher egg, flies it along straight lines, and
 * settles it into the grid. update() passes an accepted aim to release_at(), after which
 * moveToPoint() moves the egg each frame until a contact either marks a bounce or calls land().
 * Landing then runs as one chain: find_new_pos() picks the cell, floodFill() pops matches,
 * ball_fall() drops detached eggs and ball_fall_and_destroy() loads the next one. The launcher
 * egg's object name carries its colour through that chain. start() must find the grid owner first,
 * because the tiles belong to the grid and are only borrowed here.
 */
#include "eggs/egg_shooter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "eggs/egg_controller.h"
#include "eggs/egg_grid_owner.h"
#include "eggs/egg_support.h"
#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"

namespace kb::eggs {

namespace {

/// The pushed-ahead target only gives the flight its direction; past this distance it is pulled back
/// along the same line so that it cannot overflow while the egg is frozen or flies for long.
constexpr float kMaxTargetDistance = 1000.0f;

/// The keys turn the aim this fast (degrees per second), within these angles from the rightward
/// direction, so a shot always rises; their aiming point lies this far from the launcher.
constexpr float kKeyTurnRate = 75.0f;
constexpr float kKeyAngleMin = 10.0f;
constexpr float kKeyAngleMax = 170.0f;
constexpr float kKeyAimReach = 10.0f;

// Only the height needs converting, since columns use the same scale as world x.
Vec2 grid_point(Vec2 world) {
    return {world.x, static_cast<float>(grid::v_of_world_y(world.y))};
}

}  // namespace

void EggShooter::awake() {
    if (game_object().body() == nullptr)
        game_object().add_body(BodyType::dynamic);
    ballsSprites = "eggs_resource";
}

void EggShooter::start() {
    root = game_object().position().xy();
    if (Body* b = game_object().body()) {
        b->type = BodyType::dynamic;
        // moveToPoint() sets the position itself, so gravity must not bend the flight.
        b->gravity_scale = 0.0f;
    }
    if (EggGridOwner* g = grid_owner()) {
        pre_shooting_ball = g->pre_shooting_ball.get();
        tileBank = &g->tileBank;
    }
}

void EggShooter::update() {
    Input& input = engine().input();
    // The press is looked at before the release, so a tap that begins and ends within one frame is
    // still judged by where it began.
    if (const PointerState* press = pressed_pointer(input)) {
        touch_on_control_ = over_control(engine(), press->position);
    }
    const PointerState* release = released_pointer(input);
    bool on_control = false;
    if (release != nullptr) {
        // A touch that began on a button (or ends on one) works the button and fires nothing.
        on_control = touch_on_control_ || over_control(engine(), release->position);
        touch_on_control_ = false;
    }
    // Cleared before key_step(), so a key used in the same frame as a touch shows its aiming line
    // again.
    if (pressed_pointer(input) != nullptr)
        key_aim_shown = false;
    const bool key_shot = key_step();
    if (release != nullptr && !on_control && release_allowed())
        release_at(engine().screen_to_world(release->position));
    else if (key_shot)
        release_at(key_aim_point());
    // Runs after the firing code, so a new shot makes its first step in the frame it was fired.
    if (_move)
        moveToPoint();
}

bool EggShooter::key_step() {
    const Input& input = engine().input();
    if (!release_allowed() || engine().time().time_scale <= 0.0f)
        return false;
    // Left raises the angle and Right lowers it; holding both cancels out. From 90 degrees, Left
    // reaches the 170 limit in 80 / 75, about 1.07 seconds.
    const int turn = (input.key_held("Left") ? 1 : 0) - (input.key_held("Right") ? 1 : 0);
    if (turn != 0)
        key_aim_shown = true;
    key_angle = std::clamp(key_angle + static_cast<float>(turn) * kKeyTurnRate * engine().time().delta_time,
                           kKeyAngleMin, kKeyAngleMax);
    const bool shot = input.key_pressed("Space") || input.key_pressed("Up");
    if (shot)
        key_aim_shown = true;
    return shot;
}

// Even at the 10 degree limit the point lies 10 * sin(10), about 1.7 units, above the launcher, so
// it passes the lower height test in release_at().
Vec2 EggShooter::key_aim_point() const {
    const float a = key_angle * 3.14159265f / 180.0f;
    return shooting_position + Vec2{std::cos(a), std::sin(a)} * kKeyAimReach;
}

void EggShooter::release_at(Vec2 aim) {
    // Set before any test, so even a release that fires nothing starts the descent countdown.
    start_play = true;
    EggController* c = controller();
    if (c == nullptr || c->isLive != 1 || !(aim.y < 28.0f && aim.y > shooting_position.y))
        return;
    on_aim_release();
    // A different height means the egg is still in flight, so a second shot is refused. land()
    // puts it back at shooting_position, which makes the exact comparison work. on_aim_release()
    // has already run by then.
    if (game_object().position().y != shooting_position.y)
        return;
    engine().audio().play(buttonClick);
    colide_left = false;
    colider_status = true;
    root = shooting_position;
    root_temp = shooting_position;
    _target = aim;
    _move = true;
    on_shot_start();
}

void EggShooter::moveToPoint() {
    Vec2 here = game_object().position().xy();
    // A bounce is applied here rather than in the contact callback. With root_temp (0, 0) and the
    // egg at (10, 20), the new target is (0, 40): the direction changes from (10, 20) to (-10,
    // 20).
    if (colide_left) {
        colide_left = false;
        // Mirror the last segment across the wall: the sideways motion turns, the upward one stays.
        _target = {root_temp.x, 2.0f * here.y - root_temp.y};
        root = here;
        root_temp = here;
    }
    pre_transform = here;
    Vec2 next = move_towards(root, _target, _speed * delta_time());
    // Pushes the target further along the same line so the egg never arrives at it. This needs the
    // old root, so root is replaced only afterwards. From root (0, 0) and target (0, 10), the
    // target becomes (0, 20).
    _target = _target * 2.0f - root;
    Vec2 ahead = _target - next;
    float dist = ahead.length();
    if (dist > kMaxTargetDistance)
        _target = next + ahead * (kMaxTargetDistance / dist);
    root = next;
    game_object().set_position(next);
}

void EggShooter::on_contact_begin(GameObject& other) {
    // land() clears the flag, so one shot touching several eggs lands once; release_at() sets it
    // again.
    if (!colider_status)
        return;
    const std::string& tag = other.tag();
    if (tag == "left") {
        colide_left = true;
        return;
    }
    if (tag == "top_bar") {
        land(nullptr);
    } else if (tag == "ball") {
        land(&other);
    }
}

void EggShooter::land(GameObject* tile) {
    if (tileBank == nullptr) {
        engine().log().write("eggs: the shooter has no grid to land in");
        return;
    }
    ball_down_status = true;
    colider_status = false;
    _move = false;
    // Taken before the egg returns to the launcher, as the move would spoil a point derived from
    // its position.
    Vec2 P = contact_point();
    game_object().set_position(shooting_position);

    GameObject* reference = tile != nullptr ? tile : top_bar_reference();
    Vec2 C = reference != nullptr ? grid_point(reference->position().xy()) : grid_point(P);

    float line = wall_line();
    if (P.y > line) {
        // Slides the point back along the last step to where it crossed the wall line. From (10,
        // 27) to (12, 31) with the line at 30, f is 1/4 and x becomes 11.5. Without upward motion,
        // x stays and only the height is cut.
        float denom = P.y - pre_transform.y;
        if (denom > 0.0f) {
            float f = (P.y - line) / denom;
            P.x = pre_transform.x * f + P.x * (1.0f - f);
        }
        P.y = line;
    }

    tempos_new = find_new_pos(grid_point(P), grid_point(pre_transform), C);
    int index = getPosInt(tempos_new.x, tempos_new.y);
    if (index < 0 || index >= static_cast<int>(tileBank->size()))
        return;
    GameObject* placed = (*tileBank)[static_cast<std::size_t>(index)];
    int colour = grid::colour_of(game_object().name());
    if (SpriteRenderer* s = placed->sprite()) {
        s->sheet = ballsSprites;
        if (colour >= 0)
            s->index = colour;
    }
    placed->set_active(true);
    floodFill(index);
}

// Rounds the contact to a cell that fits the reference egg's lattice, where neighbouring rows are
// 2 apart in v and shifted by one column. With C (4, 10) and P (4.3, 8.6), x is 4 and v is 8; one
// row away the column parity must differ, so x becomes 5.
Vec2 EggShooter::find_new_pos(Vec2 P, Vec2 Q, Vec2 C) {
    int cx = round_half_even(C.x);
    int cv = round_half_even(C.y);
    int x = static_cast<int>(std::floor(P.x));
    int v = static_cast<int>(std::floor(P.y));
    if ((v - cv) % 2 != 0)
        v += 1;
    int d = v - cv;
    // A multiple of 4 means an even number of rows from the reference, where columns share its
    // parity.
    bool same_parity = d % 4 == 0;
    bool x_even = (x % 2 + 2) % 2 == 0;
    bool cx_even = (cx % 2 + 2) % 2 == 0;
    if ((x_even == cx_even) != same_parity)
        x += 1;
    // Moving back by two columns at either edge keeps the parity just established.
    if (x == -1)
        x = 1;
    if (x == cols)
        x = cols - 2;
    auto inside = [](int cx_, int cv_) {
        return cx_ >= 0 && cx_ < cols && cv_ >= 6 && cv_ <= 2 * (rows - 1) + 6 && cv_ % 2 == 0;
    };
    // The lattice in play: the reference egg's, or the game's when the reference is no egg.
    int parity = inside(cx, cv) && grid::is_shown(getGO(cx, cv)) ? ((cv - 6) / 2 + cx) % 2 : lattice_parity();
    // A taken cell sends the egg one row down and one column back towards the side it came from,
    // which also stays on the lattice.
    if (inside(x, v) && grid::is_shown(getGO(x, v))) {
        v -= 2;
        x += P.x < Q.x ? 1 : -1;
    }
    // A cell outside the grid, off the lattice, or still taken goes to the nearest free cell.
    bool usable =
        inside(x, v) && grid::parity_of_index(grid::index_of(x, v)) == parity && !grid::is_shown(getGO(x, v));
    if (!usable && tileBank != nullptr) {
        int free_cell = grid::nearest_free_cell(*tileBank, x, v, parity);
        if (free_cell >= 0)
            return grid::cell_of_index(free_cell);
        x = std::clamp(x, 0, cols - 1);
        v = std::clamp(v, 6, 2 * (rows - 1) + 6);
    }
    return {static_cast<float>(x), static_cast<float>(v)};
}

void EggShooter::floodFill(int index) {
    grid::TileBank& bank = *tileBank;
    const std::string k = game_object().name().substr(0, 1);
    std::vector<int> members = grid::flood_members(bank, index, k.empty() ? '?' : k[0]);
    int n = static_cast<int>(members.size());
    // The count includes the egg just placed, so two matching neighbours are enough.
    if (n >= 3) {
        score_ball_line = n;
        add_score(n);
        for (int m : members) {
            GameObject* t = bank[static_cast<std::size_t>(m)];
            t->set_name(k);
            t->set_active(false);
            if (GameObject* boom = engine().instantiate(ball_boom_anim, t->position(), 0.0f, t->parent())) {
                engine().destroy(*boom, 0.36f);
            }
        }
    } else {
        for (int m : members)
            bank[static_cast<std::size_t>(m)]->set_name(k);
    }
    // Checked after popping, so a match that empties the bottom row keeps the game going.
    // Otherwise isLive becomes -1, which makes release_at() refuse shots, and no next egg is
    // loaded.
    if (grid::bottom_row_occupied(bank)) {
        if (EggController* c = controller())
            c->isLive = -1;
        return;
    }
    ball_fall();
}

void EggShooter::ball_fall() {
    grid::TileBank& bank = *tileBank;
    std::array<std::string, grid::cell_count> saved;
    // Tiles reached from the ceiling row come back marked, with their names in saved to be put
    // back below. A shown tile left unmarked has lost its support.
    std::array<bool, grid::cell_count> marked = grid::mark_hanging(bank, ceiling_row(), saved);
    int detached = 0;
    for (std::size_t i = 0; i < bank.size() && i < marked.size(); ++i) {
        GameObject* t = bank[i];
        if (marked[i]) {
            t->set_name(saved[i]);
        } else if (t->active_self()) {
            // The tile stays in the bank, hidden for reuse, while a copy stands in for the falling
            // egg. The colour stays readable from the start of its name, as in "3fall".
            GameObject& copy = engine().create_object(t->name() + "fall", t->parent());
            copy.set_position(t->position());
            if (const SpriteRenderer* s = t->sprite())
                copy.add_sprite(s->sheet, s->index);
            t->set_active(false);
            ballFall.push_back(&copy);
            ++detached;
        }
    }
    score_ball_fall = detached;
    add_score(detached);
    // Called even when nothing fell, because it also loads the next egg.
    ball_fall_and_destroy();
}

void EggShooter::ball_fall_and_destroy() {
    for (GameObject* copy : ballFall) {
        int colour = grid::colour_of(copy->name());
        if (GameObject* fall =
                engine().instantiate(ball_fall_spawner, copy->position(), 0.0f, copy->parent())) {
            fall->set_name(copy->name());
            if (SpriteRenderer* s = fall->sprite()) {
                s->sheet = ballsSprites;
                if (colour >= 0)
                    s->index = colour;
            }
        }
        engine().destroy(*copy);
    }
    ballFall.clear();
    // The launcher takes the displayed colour before choose_next_colour() replaces it; the other
    // order would skip a colour.
    if (GameObject* next = pre_shooting_ball.get()) {
        paint_egg(&game_object(), grid::colour_of(next->name()));
    }
    choose_next_colour();
}

GameObject* EggShooter::getGO(double x, double v) const {
    return tileBank != nullptr ? grid::tile_at(*tileBank, x, v) : nullptr;
}

std::string EggShooter::findNameFromPos(double x, double v) const {
    GameObject* t = getGO(x, v);
    return grid::is_shown(t) ? t->name() : std::string(grid::kNone);
}

void EggShooter::paint_egg(GameObject* egg, int colour) const {
    if (egg == nullptr || colour < 0)
        return;
    grid::paint(*egg, colour, ballsSprites);
}

void EggShooter::write_common_state(nlohmann::json& out) const {
    auto point = [](Vec2 p) { return nlohmann::json::array({p.x, p.y}); };
    KB_STATE_FIELDS(out, _speed, rows, cols, y_space, point(shooting_position), point(pre_shooting_position),
                    _move, point(_target), point(root), point(root_temp), point(pre_transform), colide_left,
                    colider_status, start_play, ball_down_status, point(tempos_new), top_wall_y);
    // The bank and the falling copies are written as counts, not contents; a missing bank counts
    // as 0.
    out["tileBank"] = tileBank != nullptr ? static_cast<int>(tileBank->size()) : 0;
    out["pre_shooting_ball"] = pre_shooting_ball ? pre_shooting_ball->name() : std::string();
    KB_STATE_FIELDS(out, ballsSprites);
    out["ballFall"] = static_cast<int>(ballFall.size());
    KB_STATE_FIELDS(out, score_ball_line, score_ball_fall, ball_boom_anim, ball_fall_spawner, buttonClick,
                    breakEgg, key_angle, key_aim_shown);
    out["name"] = game_object().name();
}

}  // namespace kb::eggs
