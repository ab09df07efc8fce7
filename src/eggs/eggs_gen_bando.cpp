/*
 * Builds a map level from integer formulas and lowers it during play. awake creates the tiles
 * hidden; start fixes the level and descent interval, paints the slots the formulas fill, draws
 * the launcher colours from them and then hides eggs that do not hang from the ceiling. A descent
 * moves rows and wall together and records the step in topwall_pos_y, from which the ceiling row
 * is derived.
 */
#include "eggs/eggs_gen_bando.h"

#include <nlohmann/json.hpp>

#include "eggs/bando_play_controller.h"
#include "eggs/egg_support.h"
#include "eggs/shooting_bando.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"

namespace kb::eggs {

EggsGen_BanDo::EggsGen_BanDo() {
    ball_remain_name.fill(grid::kVisited);
}

void EggsGen_BanDo::awake() {
    ballsSprites = "eggs_resource";
    if (shooting_ball_template.empty())
        shooting_ball_template = "Prefabs/egg_shooter_bando";
    _MakeInstance();
    tileBank.reserve(grid::cell_count);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            create_tile(r, c, 0, false);
    }
}

int EggsGen_BanDo::rows_filled(int level) {
    if (level < 10)
        return 6;
    if (level < 30)
        return 7;
    if (level < 80)
        return 8;
    return 9;
}

int EggsGen_BanDo::fall_seconds(int level, int restarts) {
    int seconds = 10;
    if (level >= 200) {
        seconds = 7;
    } else if (level >= 100) {
        seconds = 8;
    }
    // The restart count overrides the level's own interval: level 200 gets 7 seconds, but 13 after
    // 11 restarts. The largest limit is tested first because the first match returns.
    if (restarts > 30)
        return 15;
    if (restarts > 20)
        return 14;
    if (restarts > 10)
        return 13;
    if (restarts > 5)
        return 12;
    return seconds;
}

bool EggsGen_BanDo::fActive(int L, int x, int y) {
    if (x == 3)
        return true;
    if (x == 4 && y % 2 == 0)
        return true;
    int a = (L % 55) + 1;
    // L must not be 0 here or in the next line. For level 1, slot (0, 0): a = 2, P = 5000, Q =
    // 200001, R = 2 and T = 205004, which leaves 2 when divided by 3, so the slot is filled.
    int P = 10001 / a;
    int Q = 200001 / L;
    int R = (10001 % a) + (20001 % a);
    int T = 0;
    if (x < 3) {
        T = P + Q + L + x * x + y * y + R;
    } else {
        // Mirrors the left half: x = 7 in an even row of 8 and x = 6 in an odd row of 7 both give
        // 0, the same as x = 0.
        int s = (x >= 5 && y % 2 == 0) ? (7 - x) * (7 - x) : (6 - x) * (6 - x);
        T = P + Q + L + y * y + s + R;
    }
    return T % 3 != 1;
}

int EggsGen_BanDo::fName(int L, int x, int y) {
    int a = (L % 8) + 1;
    int T = (10001 / a) + (20001 / L) + (300001 / L) + (10001 % L) + (20001 % L) + (300001 % L) + a * a - a +
            a * (a * a + x + 3 * y) + (3 - y) * y + x * (x + 5);
    int colour = T % 8;
    // A C++ remainder takes the sign of its dividend, so a negative T is lifted back into 0 to 7:
    // -3 becomes 5.
    return colour < 0 ? colour + 8 : colour;
}

void EggsGen_BanDo::start() {
    session::DontDestroy_manager* s = session::session_of(engine(), class_name());
    level = s != nullptr ? s->level_text : 1;
    // Level numbers start at 1; the formulas divide by the level.
    if (level < 1)
        level = 1;
    int filled_rows = rows_filled(level);
    time_fall = fall_seconds(level, s != nullptr ? s->time_play_bando : 0);

    for (int y = 0; y < filled_rows; ++y) {
        int slots = y % 2 == 0 ? 8 : 7;
        for (int x = 0; x < slots; ++x) {
            int colour = -1;
            // Above level 20 the top row is completely filled and cycles through the eight
            // colours; level 21 starts it with colour 5.
            if (y == 0 && level > 20) {
                colour = (x + level) % 8;
            } else if (fActive(level, x, y)) {
                colour = fName(level, x, y);
            }
            if (colour < 0)
                continue;
            // y counts down from the top while the bank counts rows from the bottom, and slots lie
            // two columns apart. With 13 rows of 15, slot x = 2, y = 1 is 11 * 15 + 4 + 1 = 170.
            int index = (rows - 1 - y) * cols + 2 * x + (y % 2);
            GameObject* t = tileBank[static_cast<std::size_t>(index)];
            grid::paint(*t, colour, ballsSprites);
            t->set_active(true);
        }
    }

    int pool = 0;
    for (GameObject* t : tileBank) {
        if (pool == 8)
            break;
        // Duplicates are kept, so a colour that occurs several times among these first eight eggs
        // is likelier to be drawn for the launcher.
        if (t->active_self())
            ball_remain_name[static_cast<std::size_t>(pool++)] = t->name();
    }
    Random& random = engine().random();
    create_launcher_eggs([this, &random, pool] {
        if (pool == 0)
            return random.range(0, 8);
        return grid::colour_of(ball_remain_name[static_cast<std::size_t>(random.range(0, pool))]);
    });
    Disable_balls();
}

void EggsGen_BanDo::Disable_balls() {
    std::array<std::string, grid::cell_count> saved;
    // topwall_pos_y grows by 2 per descent, so after three descents the ceiling lies three rows
    // below the top one.
    int ceiling = rows - 1 - topwall_pos_y / 2;
    std::array<bool, grid::cell_count> marked = grid::mark_hanging(tileBank, ceiling, saved);
    for (std::size_t i = 0; i < tileBank.size() && i < marked.size(); ++i) {
        GameObject* t = tileBank[i];
        if (marked[i]) {
            // The search replaces the names of the tiles it reaches. A name carries the egg's
            // colour, so it has to be put back.
            t->set_name(saved[i]);
        } else if (t->active_self()) {
            t->set_active(false);
        }
    }
}

void EggsGen_BanDo::Balls_fall() {
    // Reset before the pause check, so a descent skipped during a pause is not made up for at
    // once.
    time_to_fall = 0.0f;
    if (shooting_bando* s = shooting_bando::instances.get(); s != nullptr && s->isPause)
        return;
    shift_down();
    if (top_wall != nullptr) {
        Vec3 p = top_wall->position();
        p.y -= 2.0f * y_space;
        top_wall->set_position(p);
    }
    topwall_pos_y += 2;
    check_bottom_row();
}

EggShooter* EggsGen_BanDo::shooter() const {
    return shooting_bando::instances.get();
}

EggController* EggsGen_BanDo::controller() const {
    return Bando_PlayController::instances.get();
}

void EggsGen_BanDo::write_state(nlohmann::json& out) const {
    write_common_state(out);
    out["top_wall"] = top_wall != nullptr ? top_wall->name() : std::string();
    KB_STATE_FIELDS(out, topwall_pos_y, level, time_fall, ball_remain_name);
}

}  // namespace kb::eggs
