#pragma once

#include "eggs/egg_controller.h"
#include "platform/core/instances.h"

namespace kb::eggs {

/// The endless egg game's controller: score, best score, boards, pause, revive and the picture toggle.
class GamePlayController : public EggController {
  public:
    /// The controller of the current endless game.
    static inline Instances<GamePlayController> instances;

    /// Points this round.
    int score = 0;
    /// The score label of the top bar.
    GameObject* score_text = nullptr;
    /// The button that switches between eggs and balls.
    GameObject* change_images_Btn = nullptr;
    /// The game-over board's score.
    GameObject* end_score_text = nullptr;
    /// The game-over board's best score (stored under "highscore").
    GameObject* best_score_text = nullptr;

    std::string_view class_name() const override { return "GamePlayController"; }
    void awake() override;
    /// Sets the button labels from the session's texts.
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// Button handlers.
    void Restart();
    void Pause();
    void Resume();
    void Change_eggs();
    /// Stores `n` as "highscore" when it is above the stored value.
    void StoreHighscore(int n);
    /// The revive after a rewarded advert: rows 0 to 4 emptied, play resumes.
    void Reward_Help_watch_full() override;

    void _MakeInstance() { instances.make(this); }

  protected:
    EggShooter* shooter() const override;
};

}  // namespace kb::eggs
