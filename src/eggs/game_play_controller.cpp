/*
 * Drives the score, boards and buttons of the endless game. awake and start borrow the grid's tile
 * bank through the EggsGen instance, update refreshes the score and raises the game-over board,
 * and the button handlers act on the round. isLive ties these together: at 0 update treats the
 * round as lost, and the revive sets it to 2. Change_eggs keeps the picture sheet the same in
 * controller, grid and launcher, which hold separate copies of its name.
 */
#include "eggs/game_play_controller.h"

#include <nlohmann/json.hpp>

#include "eggs/egg_support.h"
#include "eggs/eggs_gen.h"
#include "eggs/shooting_egg.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::eggs {

void GamePlayController::awake() {
    awake_common();
    _MakeInstance();
    show(rewardHelp_board, false);
    if (EggsGen* g = EggsGen::instances.get())
        tileBank = &g->tileBank;
}

void GamePlayController::start() {
    set_common_labels();
    // Second attempt, for the case that this controller awoke before the grid had published its
    // instance.
    if (tileBank == nullptr) {
        if (EggsGen* g = EggsGen::instances.get())
            tileBank = &g->tileBank;
    }
}

void GamePlayController::update() {
    update_play_state();
    // This branch repeats on every update while isLive is 0, so its steps must bear repetition.
    // The score is stored only when it beats the saved one, so an unchanged score is not written
    // again.
    if (isLive == 0) {
        set_text(end_score_text, std::to_string(score));
        if (score > session::pref_int(engine(), session::keys::kHighscore, 0))
            session::set_pref_int(engine(), session::keys::kHighscore, score);
        // Read back after the store above, so a new record already appears on the board as the
        // best score.
        set_text(best_score_text, std::to_string(session::pref_int(engine(), session::keys::kHighscore, 0)));
        show(gameOver, true);
        show(blackGround, true);
        ask_game_over_interstitial();
    }
    set_text(score_text, std::to_string(score));
    guard_pause_button();
}

void GamePlayController::Restart() {
    leave_round(session::screens::kEggEndless);
}

// Pause and Resume leave the play state at 1: a state of 2 would make the grid restart its descent
// countdown, and pausing would then keep the eggs from ever coming down. The settings board alone holds
// the time stopped, which freezes the flight and the countdown until Resume.
void GamePlayController::Pause() {
    open_setting(true);
}

void GamePlayController::Resume() {
    close_setting();
    engine().time().time_scale = 1.0f;
}

void GamePlayController::Change_eggs() {
    // The toggle goes by the pictures on display: the game always opens with eggs, whatever is stored,
    // so deciding by the stored value alone would make the first press change nothing.
    bool to_balls = ballsSprites == "eggs_resource";
    session::set_pref_text(engine(), session::keys::kImage, to_balls ? "balls" : "eggs");
    ballsSprites = to_balls ? "balls_resource" : "eggs_resource";
    if (change_images_Btn != nullptr && change_images_Btn->sprite() != nullptr) {
        change_images_Btn->sprite()->sheet = image_change_Sprite;
        change_images_Btn->sprite()->index = to_balls ? 1 : 0;
    }
    if (tileBank != nullptr) {
        // Starting at index cols leaves out the bottom row, row 0.
        for (std::size_t i = grid::cols; i < tileBank->size(); ++i) {
            GameObject* t = (*tileBank)[i];
            if (t->active_self())
                grid::repaint(*t, ballsSprites);
        }
    }
    EggsGen* g = EggsGen::instances.get();
    if (g != nullptr)
        g->ballsSprites = ballsSprites;
    if (shooting_egg* s = shooting_egg::instances.get()) {
        s->ballsSprites = ballsSprites;
        grid::repaint(s->game_object(), ballsSprites);
        if (GameObject* next = s->pre_shooting_ball.get())
            grid::repaint(*next, ballsSprites);
    } else if (g != nullptr && g->pre_shooting_ball) {
        // With no launcher instance, the waiting egg is reached through the grid's own handle to
        // it.
        grid::repaint(*g->pre_shooting_ball.get(), ballsSprites);
    }
}

void GamePlayController::StoreHighscore(int n) {
    if (n > session::pref_int(engine(), session::keys::kHighscore, 0))
        session::set_pref_int(engine(), session::keys::kHighscore, n);
}

void GamePlayController::Reward_Help_watch_full() {
    if (tileBank != nullptr) {
        // 75 tiles are the five bottom rows of 15. Clearing them takes away the eggs closest to
        // the launcher, and the size test covers a bank with fewer tiles.
        for (std::size_t i = 0; i < 75 && i < tileBank->size(); ++i)
            (*tileBank)[i]->set_active(false);
    }
    // update raises both boards again while isLive is 0, so hiding them below lasts only because
    // the value changes here.
    isLive = 2;
    show(gameOver, false);
    show(blackGround, false);
    if (shooting_egg* s = shooting_egg::instances.get())
        s->game_object().set_position(s->shooting_position);
}

EggShooter* GamePlayController::shooter() const {
    return shooting_egg::instances.get();
}

void GamePlayController::write_state(nlohmann::json& out) const {
    write_common_state(out);
    KB_STATE_FIELDS(out, score);
    // A missing object or one without text gives an empty string, so the state can be written even
    // if a label was not set.
    auto text_of = [](const GameObject* o) {
        return o != nullptr && o->text() != nullptr ? o->text()->text : std::string();
    };
    KB_STATE_FIELDS(out, text_of(score_text), text_of(end_score_text), text_of(best_score_text));
    out["change_images_Btn"] = change_images_Btn != nullptr && change_images_Btn->sprite() != nullptr
                                   ? change_images_Btn->sprite()->index
                                   : 0;
}

}  // namespace kb::eggs
