#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"
#include "platform/core/sequence.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::session {

/// The main menu of the maze modes: a loading text on the first visit of a run, then either the single
/// new-mode button or (in full mode) "Classic Mode" and "New Mode", with the level-select button. Also
/// owns the remote mode switch that the maze round manager runs.
class MainMenu_manager : public Behaviour {
  public:
    /// The main menu of the current screen.
    static inline Instances<MainMenu_manager> instances;

    std::string_view class_name() const override { return "MainMenu_manager"; }
    /// Becomes `instances` when empty; pauses or resumes all audio by the preference "amthanh_off".
    void awake() override;
    /// Reads the first-visit flag and the device's full mode and shows the buttons or the loading text.
    void start() override;
    /// Grows the loading text on the first visit, then keeps the buttons shown.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// True from the start; nothing reads it.
    bool sound_isOn = true;
    /// The level-select button, the two full-mode buttons and the single new-mode button.
    Ref<GameObject> btn_choose_level, btn_1_mode, btn_2_mode, btn_new_mode_1;
    /// Label objects: the two full-mode buttons' texts and the loading text.
    Ref<GameObject> btn_1_txt, btn_2_txt, loading_txt;
    /// This is the menu's first visit in this run (the session's flag, copied).
    bool fisrt_load_mainmenu = false;
    /// 1 when full mode is on.
    int full_mode = 0;
    /// Seconds the loading text shows on the first visit.
    float max_time_load = 4.5f;
    /// Seconds since the menu started, counted on the first visit only.
    float time_loading = 0.0f;

    void fn_full_mode();
    void fn_only_new_mode();
    void fn_loading();
    /// The classic maze mode (the "Bando_Play" name, routed to the maze while this menu is on screen).
    void Classic_Mode();
    void New_Mode();
    void Conti_Mode();
    /// The level select.
    void BanDo();
    /// The one-way notifications to the switch server; the answers are ignored.
    Sequence check_classic();
    Sequence check_endless();

    /// True when the switch file's text grants full mode: its first four characters equal `token`.
    [[nodiscard]] static bool switch_grants_full_mode(std::string_view text, std::string_view token);

    /// The remote switch: fetches the switch file from the switch server and, when it holds the token,
    /// stores the preference "full_mode_1.6.5" = 1, sets the session's `full_mode` to 1 and calls
    /// `on_granted` (the requesting round manager sets its `check_full_mode`). A failed request logs "ok".
    /// Start it from the requester's own behaviour: `start_sequence(MainMenu_manager::fetch_remote_switch(
    /// engine(), token(), [this] { check_full_mode = true; }))`.
    [[nodiscard]] static Sequence fetch_remote_switch(Engine& engine, LifeToken owner,
                                                      std::function<void()> on_granted = {});

  private:
    /// Sends a GET to the switch server for `script` and waits for it.
    Sequence notify(std::string script);
    void show(const Ref<GameObject>& object, bool shown);
};

}  // namespace kb::session
