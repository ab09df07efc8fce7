#pragma once

#include "eggs/egg_controller.h"
#include "platform/core/instances.h"
#include "platform/core/sequence.h"

namespace kb::eggs {

/// The map egg game's controller: boards, pause, revive, and the level-start and level-complete titles
/// that lead on to the next level.
class Bando_PlayController : public EggController {
  public:
    /// The controller of the current map game.
    static inline Instances<Bando_PlayController> instances;

    /// The bar above the eggs; a revive lifts it.
    GameObject* top_wall = nullptr;
    /// Half the vertical distance between rows, world units.
    float y_space = grid::y_space;
    /// The level label of the top bar.
    GameObject* Level_text = nullptr;
    /// The level-start title.
    GameObject* Level_start = nullptr;
    /// The level-complete title.
    GameObject* Level_complete = nullptr;
    /// The line under the level-complete title.
    GameObject* lblCompleteLevel = nullptr;
    /// Set to 1 by the shooter when the board is empty.
    int isNewLevel = 0;
    /// The game-over board's level-select button.
    GameObject* btnSelectLevel = nullptr;
    /// The settings board's level-select button.
    GameObject* btnsetting_SelectLevel = nullptr;

    std::string_view class_name() const override { return "Bando_PlayController"; }
    /// Boards, sheets, sound, and the level-start title.
    void awake() override;
    /// Button labels, the grid's tiles.
    void start() override;
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// Button handlers.
    void Restart();
    void GoBanDoMenu();
    void Pause();
    void Resume();
    /// The revive after a rewarded advert: the eggs move back up two rows (or the bottom rows empty).
    void Reward_Help_watch_full() override;
    /// Pushes the eggs back up for a revive.
    void Balls_fall();

    void _MakeInstance() { instances.make(this); }

  protected:
    EggShooter* shooter() const override;

  private:
    /// The shrinking title: 60 down to 36 in steps of 4 every third frame, hidden at frame 80.
    Sequence title_animation(GameObject* title, bool load_next);
};

}  // namespace kb::eggs
