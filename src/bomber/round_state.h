#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "bomber/camera_shake.h"
#include "platform/core/life_token.h"

namespace kb {
class Engine;
class GameObject;
struct Camera;
}  // namespace kb

namespace kb::bomber {

/// What the bomber round managers (the single-player round and the maze modes) share: the values the
/// bomber, bombs and power-ups use, the 300 s clock, the lives watch with the rewarded life, the end
/// boards, the sound toggle and the camera shake. A manager class derives from it beside `Behaviour`, so
/// the fields keep their rule names on the manager itself, and adds only what differs.
class RoundState {
  public:
    /// Bombs the bomber may have out at once (in force this round).
    int bom_max = 0;
    /// Blast length in cells (in force this round).
    int bom_dai = 0;
    /// Bombs out now.
    int bomb_count = 0;
    /// The round has begun (the bomber's first qualifying touch).
    bool start_game = false;
    /// The bomber reached the open gate.
    bool pass_level = false;
    /// Seconds left on the round clock (300 at the start).
    float time_remain_int = 0.0f;
    /// The clock runs.
    bool time_countdown = false;
    /// Show the game-over board (the time ran out, the lives did, or the reward was declined).
    bool time_out = false;
    /// The clock ran out: the round is lost, the bomber takes no more input and no win can follow.
    bool time_up = false;
    /// The settings board may open; false once an end board has shown.
    bool show_setting_status = true;
    /// The reward offer was taken and its advert is awaited.
    bool Da_chay_reward_chua = false;
    /// A camera shake is running (an enemy was hit).
    bool chaos_status = false;
    /// Shake state: frame_chaos, chaos_z, left_right_chaos.
    CameraShake shake;
    /// The round's camera.
    Camera* mainCamera = nullptr;
    /// The end boards (lost, won), the rewarded-life offer and the settings board.
    Ref<GameObject> gameOver, gameWin, rewardHelp_board, setting;
    /// The lives, level and clock labels.
    Ref<GameObject> life_remain_txt, level_txt, time_txt;
    /// The sound button.
    Ref<GameObject> sound_Btn;
    /// The sheet of the round's icon buttons ("sound_icon").
    std::string sound_icon;

    /// The lives label after a change of the session's lives (each game words it its own way).
    virtual void show_lives(int lives) = 0;
    /// The score label after a change of the session's score.
    virtual void show_score(int score) = 0;

  protected:
    RoundState() = default;
    virtual ~RoundState() = default;

    /// When the manager is created: time scale 1 and a full clock.
    void round_created(Engine& engine);
    /// Start: the stored sound state on the audio and the button; the live bombs; the stored power-ups
    /// raised to their floors and taken as the values in force.
    void apply_stored_sound(Engine& engine);
    void apply_stored_power_ups(Engine& engine);

    /// Per frame, in this order after the shake: the rewarded-life hand-off, the win freeze, the clock,
    /// the lives watch and the game-over board. `shake_step` runs even before the round has started.
    void shake_step(Engine& engine);
    void reward_handoff_step(Engine& engine);
    void win_step(Engine& engine);
    void clock_step(Engine& engine);
    void lives_step(Engine& engine);
    void game_over_step();

    /// Stores the reset power-ups ("speed" 3, "di_xuyen" "no", "bom_max" 2, "bom_dai" 1) and takes them.
    void reset_power_ups(Engine& engine);
    /// Toggles the sound, stored under "sound_off".
    void toggle_sound(Engine& engine);
    /// The reward offer was accepted: ask the session for the advert and wait for its reward.
    void accept_reward(Engine& engine);
    void decline_reward();

    static void set_text(const Ref<GameObject>& label, std::string text);
    static void show(const Ref<GameObject>& object, bool shown);

    void write_round_state(nlohmann::json& out) const;
};

}  // namespace kb::bomber
