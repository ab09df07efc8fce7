#pragma once

#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/life_token.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::session {
class DontDestroy_manager;
}

namespace kb::tank {

/// The flow of a tank round around the play: the pause board, the win after the last enemy, the offer of a
/// rewarded life when the last life is lost, and the game-over board. `player` derives from it, so the
/// fields keep their rule names on the tank.
class TankRound {
  public:
    /// The level being played (the session's).
    int level = 0;
    /// The pause board and the three end boards: rewarded life, game over, win.
    Ref<GameObject> pause_board, go_reward, go_game_over, go_game_win;
    /// The last enemy went: the win board follows 5 s later.
    bool finish_status = false;
    /// Seconds since the last enemy went.
    float time_win = 0.0f;
    /// The last life went: offer a rewarded life (or end the round) on the next frame.
    bool display_reward = false;
    /// The round is lost: show the game-over board on the next frame.
    bool game_over = false;
    /// The castle was hit; a rewarded life rebuilds it.
    bool eagle_is_shooted = false;

    /// What the board buttons do (the tank's button operations).
    struct Buttons {
        std::function<void()> resume, replay, levels, home, next, reward_ok, reward_cancel;
    };

    /// An end board (rewarded life, game over, win) is up.
    bool end_board_up() const;
    /// The round is over: an end board is up or a loss is pending (also after a rewarded advert closed
    /// before its reward). Neither the first press nor the pause board's Continue sets it going again.
    bool round_over() const;

  protected:
    TankRound() = default;
    ~TankRound() = default;

    /// The hidden pause board over a screen of `width` by `height` pixels.
    void build_pause_board(Engine& engine, GameObject* canvas, float height, float width, const Buttons& on);
    /// The hidden reward, game-over and win boards for a screen `height` pixels high.
    void build_end_boards(Engine& engine, GameObject* canvas, float height, const Buttons& on);
    /// Places the boards built above again for a screen of `width` by `height` pixels (a resize).
    void place_boards(Engine& engine, float height, float width);
    /// One frame of `dt` seconds after the last enemy went: after 5 s the next level is stored as reached,
    /// the win board shows and time stops.
    void win_step(Engine& engine, float dt);
    /// The frame after the last life went: the rewarded-life offer when an advert is ready, else game over.
    void offer_step(session::DontDestroy_manager* session);
    /// The round is lost: the game-over board, time stopped, the carried power-ups and lives cleared.
    void game_over_step(Engine& engine);
    /// The offer's buttons: ask the session for the advert, or decline and show the game-over board.
    void reward_accepted(session::DontDestroy_manager* session);
    void reward_declined();
    /// Writes these fields into a state dump under their names.
    void write_round_state(nlohmann::json& out) const;
};

}  // namespace kb::tank
