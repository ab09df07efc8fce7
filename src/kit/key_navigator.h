#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"

namespace kb::kit {

/// Keys and the gamepad on boards and menu screens. One button is highlighted, drawn with a bright frame;
/// the arrows, Tab (Shift+Tab back) and the d-pad move the highlight; Return, Space and gamepad A tap it;
/// Escape and gamepad B tap the back or close button. The topmost shown board with a button takes these
/// keys; with no board up a menu screen takes them; on a game screen with no board they go on to the
/// game's own key bindings. A key taken here reaches nothing else (no binding, no key test of `Input`),
/// and acts as it goes down: a held key does nothing more. One per scene, made on first use by `of`.
class KeyNavigator : public Behaviour {
  public:
    static inline Instances<KeyNavigator> instances;

    /// The scene's navigator, made (an object "key_navigator") and hooked to the engine's keys when the
    /// scene has none yet.
    static KeyNavigator& of(Engine& engine);

    /// Keys work the buttons of `panel` while it is shown: `first` is highlighted when it opens (null: its
    /// first button) and `back` is what Escape taps (null: Escape does nothing there). Again for the same
    /// panel, a non-null `first` or `back` replaces the one known.
    void add_board(GameObject& panel, GameObject* first, GameObject* back);
    /// The screen is a menu: keys work every button on it while no board is up. The buttons are named and
    /// looked up as keys arrive (menus build rows late): `first` is highlighted first (empty, or not shown:
    /// the top left button), `back` is what Escape taps (empty: none).
    void set_menu(std::string first, std::string back);
    /// F1 and gamepad Back close `board` (the controls board) while it is shown, and otherwise tap `help`
    /// (the "?" of the pause board) when a touch could, or else `pause` (the control that opens the pause
    /// board, which may refuse) and then `help`.
    void set_help(std::string pause, std::string help, GameObject& board);

    /// The highlighted button, or null when keys go to the game.
    GameObject* highlighted() const { return highlight_.get(); }

    std::string_view class_name() const override { return "KeyNavigator"; }
    /// Keeps the frame on the highlighted button, and hides it when no board or menu takes keys.
    void update() override;
    void write_state(nlohmann::json& out) const override;

  private:
    struct Board {
        Ref<GameObject> panel;
        Ref<GameObject> first;
        Ref<GameObject> back;
    };
    /// Who takes the keys now: a board (`panel` set), the menu, or nobody (`taken` false).
    struct Scope {
        bool taken = false;
        GameObject* panel = nullptr;
        GameObject* first = nullptr;
        GameObject* back = nullptr;
        std::vector<GameObject*> buttons;  ///< the buttons keys can reach, in drawing order
    };

    bool handle(const KeyEvent& event);
    bool act(const std::string& key);
    bool help();
    Scope scope() const;
    std::vector<GameObject*> buttons_in(const GameObject* panel) const;
    /// The highlight for `s`, chosen again when the scope changed or the old one went away.
    GameObject* settle(const Scope& s);
    void move_to(GameObject* button);
    void step(const Scope& s, Vec2 direction);
    void place_frame();

    std::vector<Board> boards_;
    bool menu_ = false;
    std::string menu_first_, menu_back_;
    std::string help_pause_, help_;
    Ref<GameObject> help_board_;
    Ref<GameObject> highlight_;
    Ref<GameObject> scope_panel_;
    bool scope_taken_ = false;
    /// A key moved the highlight in this scope; until then it follows the scope's first button (a menu's
    /// rows may appear after its back button).
    bool moved_ = false;
    Vec2 last_centre_;
    Ref<GameObject> frame_;
    /// Keys whose press was taken here: their release is taken too.
    std::set<std::string> held_;
};

}  // namespace kb::kit
