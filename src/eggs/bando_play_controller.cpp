/*
 * Drives a round of the map egg game from its opening title to game over or the next level. Each
 * update lets the base class settle isLive first, then reacts to 0 by freezing time and showing
 * the board, and to isNewLevel by playing the closing title, which loads the next scene. A
 * paid-out reward comes back through Reward_Help_watch_full, which revives the round and pushes
 * the eggs up the grid shared with the generator.
 */
#include "eggs/bando_play_controller.h"

#include <nlohmann/json.hpp>

#include "eggs/egg_support.h"
#include "eggs/eggs_gen_bando.h"
#include "eggs/shooting_bando.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"

namespace kb::eggs {

void Bando_PlayController::awake() {
    awake_common();
    _MakeInstance();
    session::DontDestroy_manager* s = session::session_of(engine(), class_name());
    // Without a session the title falls back to "Level 1".
    std::string title = "Level " + std::to_string(s != nullptr ? s->level_text : 1);
    set_text(Level_text, title);
    if (Level_start != nullptr) {
        set_text(Level_start, title);
        if (TextLabel* t = Level_start->text())
            t->font_size = 60;
        Level_start->set_active(true);
        start_sequence(title_animation(Level_start, false));
    }
}

void Bando_PlayController::start() {
    set_common_labels();
    if (session::DontDestroy_manager* s = session::session_of(engine(), class_name())) {
        set_text(btnsetting_SelectLevel, s->txtSelectLevel);
        set_text(btnSelectLevel, s->txtSelectLevel);
        set_text(lblCompleteLevel, s->txtPass_level);
    }
    // Points at the generator's own bank, not a copy, so Balls_fall moves the eggs in play.
    // Without a generator Balls_fall may find no bank and then does nothing.
    if (EggsGen_BanDo* g = EggsGen_BanDo::instances.get())
        tileBank = &g->tileBank;
    show(rewardHelp_board, false);
}

void Bando_PlayController::update() {
    // Has to come before the isLive test: it may turn -1 into 0, and the board then shows in the
    // same frame.
    update_play_state();
    session::DontDestroy_manager* s = session::session_of(engine(), class_name());
    // Runs again on every frame while isLive is 0, so each step here must bear repeating.
    if (isLive == 0) {
        engine().time().time_scale = 0.0f;
        show(blackGround, true);
        show(gameOver, true);
        ask_game_over_interstitial();
    }
    if (isNewLevel == 1) {
        if (s != nullptr)
            s->time_play_bando = 0;
        // Cleared at once so that the closing title starts a single time; two running sequences
        // would each load the next scene.
        isNewLevel = 0;
        if (Level_complete != nullptr) {
            Level_complete->set_active(true);
            start_sequence(title_animation(Level_complete, true));
        }
    }
    guard_pause_button();
}

// Counts frames, not seconds. The size drops by 4 at frames 3, 6, 9, 12, 15 and 18, going 60, 56,
// 52, 48, 44, 40, 36, then holds until the title is hidden when the counter reaches 80. With
// load_next the session's finish_banner is raised at the start and the scene changes at the end.
Sequence Bando_PlayController::title_animation(GameObject* title, bool load_next) {
    if (load_next) {
        if (session::DontDestroy_manager* s = session::session_of(engine(), class_name()))
            s->finish_banner = true;
    }
    int size = 60;
    int counter = 1;
    while (true) {
        co_await WaitEndOfFrame{};
        if (counter % 3 == 0 && size > 36) {
            size -= 4;
            if (TextLabel* t = title->text())
                t->font_size = size;
        }
        ++counter;
        if (counter == 80) {
            title->set_active(false);
            if (load_next)
                engine().load_scene(session::screens::kTank);
            co_return;
        }
    }
}

void Bando_PlayController::Restart() {
    // Counts the restarts of a level; update sets it back to 0 when the level is completed.
    if (session::DontDestroy_manager* s = session::session_of(engine(), class_name()))
        s->time_play_bando += 1;
    leave_round(session::screens::kEggMap);
}

void Bando_PlayController::GoBanDoMenu() {
    leave_round(session::screens::kLevelSelect);
}

void Bando_PlayController::Pause() {
    // Passing false shows the board without stopping time; the shooter is held by its own isPause
    // flag instead.
    open_setting(false);
    if (shooting_bando* s = shooting_bando::instances.get())
        s->isPause = true;
}

void Bando_PlayController::Resume() {
    engine().time().time_scale = 1.0f;
    if (shooting_bando* s = shooting_bando::instances.get())
        s->isPause = false;
    close_setting();
}

void Bando_PlayController::Reward_Help_watch_full() {
    if (shooting_bando* s = shooting_bando::instances.get())
        s->game_object().set_position(s->shooting_position);
    // When called from update_play_state, the 2 becomes 1 later in that same call, so the round is
    // live again before update tests for 0.
    isLive = 2;
    show(gameOver, false);
    show(blackGround, false);
    Balls_fall();
}

void Bando_PlayController::Balls_fall() {
    if (tileBank == nullptr || tileBank->size() < static_cast<std::size_t>(grid::cell_count))
        return;
    grid::TileBank& bank = *tileBank;
    const int rows = grid::rows;
    const int cols = grid::cols;
    // Index 0 starts the bottom row, and the eggs need two free rows at the top to move up. If
    // either is occupied, the three lowest rows are emptied instead and nothing moves.
    if (grid::row_occupied(bank, rows - 2) || grid::row_occupied(bank, rows - 1)) {
        for (int i = 0; i < 3 * cols; ++i)
            bank[static_cast<std::size_t>(i)]->set_active(false);
        return;
    }
    // Runs from row rows - 3 down to row 1, so the egg in a target cell has already moved on.
    // Going upwards, row 1 would land on row 3 before row 3 had been moved.
    for (int i = cols * (rows - 2) - 1; i >= cols; --i) {
        GameObject* from = bank[static_cast<std::size_t>(i)];
        if (!from->active_self())
            continue;
        grid::move_egg(*from, *bank[static_cast<std::size_t>(i + 2 * cols)]);
    }
    // The loop above stops at row 1, so eggs in the bottom row are dropped, not moved.
    for (int i = 0; i < cols; ++i)
        bank[static_cast<std::size_t>(i)]->set_active(false);
    if (top_wall != nullptr) {
        Vec3 p = top_wall->position();
        // y_space is half a row, so four of them match the two rows the eggs moved; the
        // generator's topwall_pos_y changes by the same 4.
        p.y += 4.0f * y_space;
        top_wall->set_position(p);
    }
    if (EggsGen_BanDo* g = EggsGen_BanDo::instances.get())
        g->topwall_pos_y -= 4;
}

EggShooter* Bando_PlayController::shooter() const {
    return shooting_bando::instances.get();
}

void Bando_PlayController::write_state(nlohmann::json& out) const {
    write_common_state(out);
    auto text_of = [](const GameObject* o) {
        return o != nullptr && o->text() != nullptr ? o->text()->text : std::string();
    };
    out["top_wall"] = top_wall != nullptr ? top_wall->name() : std::string();
    KB_STATE_FIELDS(out, y_space, text_of(Level_text));
    out["Level_start"] = Level_start != nullptr && Level_start->active_self();
    out["Level_complete"] = Level_complete != nullptr && Level_complete->active_self();
    KB_STATE_FIELDS(out, text_of(lblCompleteLevel), isNewLevel);
}

}  // namespace kb::eggs
