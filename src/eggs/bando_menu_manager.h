#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::eggs {

/// The egg map menu on the level-select screen: the challenge (endless) game, the map game at the
/// session's level, back to the main menu, and page buttons.
class Bando_Menu_manager : public Behaviour {
  public:
    /// The map menu of the current screen.
    static inline Instances<Bando_Menu_manager> instances;

    /// The highest map level for the pages (stored under "page_num"; at least 1).
    int level_max = 1;
    /// The last page (20 levels a page).
    int page_max = 0;
    /// The page shown.
    int page_num = 0;

    std::string_view class_name() const override { return "Bando_Menu_manager"; }
    void awake() override;
    void write_state(nlohmann::json& out) const override;

    /// Challenge button: the endless game.
    void ThuThach();
    /// Back button: the main menu.
    void QuayLai();
    void Next();
    /// Has no effect.
    void Previous() {}
    /// Map button: the map game at the session's `level_text` (a level below 1 counts as 1).
    void BanDo();

    void _MakeInstance() { instances.make(this); }
};

}  // namespace kb::eggs
