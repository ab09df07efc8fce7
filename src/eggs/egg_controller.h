#pragma once

#include <cstdint>
#include <string>

#include "eggs/egg_grid.h"
#include "kit/reward_offer.h"
#include "platform/core/behaviour.h"
#include "platform/core/life_token.h"

namespace kb {
class GameObject;
}

namespace kb::eggs {

class EggShooter;

/// What the two egg game controllers share: the play state, the boards, the sound toggle, the reward
/// offer and the revive hand-off. Each game's controller adds its own buttons and per-frame work.
class EggController : public Behaviour {
  public:
    /// Play state: 1 playing, 2 resuming (1 on the next frame), -1 lost, 0 game over.
    int isLive = 1;

    /// The game-over board.
    GameObject* gameOver = nullptr;
    /// The rewarded-life offer.
    GameObject* rewardHelp_board = nullptr;
    /// The dimming backdrop behind the game-over board and the offer.
    GameObject* blackGround = nullptr;
    /// The settings board.
    GameObject* setting = nullptr;
    /// The sound button.
    GameObject* sound_Btn = nullptr;
    /// The sound button's sheet ("sound_icon": 0 sound on, 1 off).
    std::string allSprite;
    /// The look button's sheet ("change_texture": 0 eggs, 1 balls).
    std::string image_change_Sprite;
    /// The sheet the eggs are drawn from ("eggs_resource" or "balls_resource").
    std::string ballsSprites;
    /// The grid's tile list (shared with the grid, filled when the grid builds it).
    grid::TileBank* tileBank = nullptr;
    /// The reward offer was taken in this scene.
    bool Da_chay_reward_chua = false;

    /// The game-over board's new-game button.
    GameObject* btnNewgame = nullptr;
    /// The game-over board's main-menu button.
    GameObject* btnMainMenu = nullptr;
    /// The settings board's resume button.
    GameObject* btnsetting_Resume = nullptr;
    /// The settings board's new-game button.
    GameObject* btnsetting_Newbgame = nullptr;
    /// The settings board's main-menu button.
    GameObject* btnsetting_MainMenu = nullptr;
    /// The settings board's colour-blind symbols toggle.
    GameObject* btnsetting_Symbols = nullptr;
    /// The offer's decline button.
    GameObject* btnCancel = nullptr;
    /// The offer's accept button.
    GameObject* btnWatchVideo = nullptr;
    /// The offer's question.
    GameObject* lblWatchVideo = nullptr;

    /// Button handlers shared by both games.
    void GoMainMenu();
    void Setting();
    void Mute_isON();
    void Reward_Help();
    void Reward_Help_NO();
    /// The symbols toggle: a symbol on each egg colour, or none (stored).
    void Symbols_toggle();

    /// True while the settings board holds the game stopped (the grid's time rule leaves the time alone).
    bool holds_time_stopped() const;

    /// The on-screen pause button, which the pause keys press too.
    GameObject* pause_button = nullptr;

  protected:
    /// Creation work both games share: time scale, boards hidden, sheets, sound state.
    void awake_common();
    /// Copies the session's label texts onto the shared buttons.
    void set_common_labels();
    /// Per-frame steps 1 and 2 (reward paid out, state changes); returns after them.
    void update_play_state();
    /// Revive after a rewarded advert paid out.
    virtual void Reward_Help_watch_full() = 0;
    /// The game's shooter, or null.
    virtual EggShooter* shooter() const = 0;
    /// Opens the settings board; `stop_time` also stops time until `Resume`.
    void open_setting(bool stop_time);
    /// Leaves the round for `scene`: alive again, the clock running, and the session told the banner is
    /// done.
    void leave_round(const std::string& scene);
    void close_setting();
    /// The rewarded-life offer: its board over the dimming backdrop.
    kit::RewardOffer reward_offer() const;
    void write_common_state(nlohmann::json& out) const;
    /// While the game-over board or the reward offer covers the screen, the pause button cannot be reached
    /// by a finger; the pause keys must not reach it either (a pause would resume a lost game).
    void guard_pause_button();
    /// The game-over request for a paced interstitial, raised every frame the game is over, except in the
    /// frame in which the rewarded advert was asked for: that advert may revive the game, and a request
    /// left standing would bring an interstitial up over the revived play.
    void ask_game_over_interstitial();

    bool setting_holds_time_ = false;
    /// Frame in which the reward offer was taken (the rewarded advert asked for).
    std::int64_t reward_asked_frame_ = -1;
};

}  // namespace kb::eggs
