#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"

namespace kb {
class GameObject;
}

namespace kb::battle {

/// The battle level list ("multi_list_level"), opened from player 1's end board: nine buttons "Level k";
/// pressing one sets the session's `level_multi` and opens "play_multi". It sends no requests.
class multi_list_level : public Behaviour {
  public:
    static inline Instances<multi_list_level> instances;
    static constexpr int kLevels = 9;

    std::string_view class_name() const override { return "multi_list_level"; }
    void awake() override { instances.make(this); }
    /// Builds the screen.
    void start() override;
    void write_state(nlohmann::json& out) const override;

    float h_btn = 0.0f;            ///< level button height (pixels)
    float w_btn = 0.0f;            ///< level button width (pixels)
    int fontsize = 0;              ///< base font size
    Ref<GameObject> group_battle;  ///< container of the nine level buttons

    /// A level button: level `k` for the next match, then the player 1 scene.
    void f_level(int k);
    /// The Home button.
    void f_home();
};

}  // namespace kb::battle
