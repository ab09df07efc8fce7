/*
 * Runs the home screen: it finds the scene's objects by name, lays them out from the screen width
 * and wires the two buttons of the reward board. Accepting the board only raises a request flag in
 * the session. The outcome comes back through session flags that are polled on every update and
 * lead on to the game remembered in `kind_game`. That field belongs to this object and is separate
 * from the session's field of the same name.
 */
#include "session/home_manager.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "kit/relayout.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"
#include "session/state_names.h"
#include "session/stored_keys.h"

namespace kb::session {

using kit::label_of;
using kit::set_rect;

void Home_manager::awake() {
    // Only the stored text "1" pauses the sound; any other value sets it running.
    engine().audio().set_paused(pref_text(engine(), keys::kAmthanhOff) == "1");
}

void Home_manager::start() {
    Engine& e = engine();
    // Logs a missing object and carries on, so one start reports all that are absent.
    auto need = [&e](const char* name) -> GameObject* {
        GameObject* o = e.find_any(name);
        if (!o)
            e.log().write(std::string("Home_manager: the scene has no object \"") + name + "\"");
        return o;
    };
    reward_board = need("Reward_board");
    reward_bg = need("reward_bg");
    btn_reward_ok = need("reward_ok");
    btn_reward_cancel = need("reward_cancel");
    btn_Kabloom = need("Kabloom");
    btn_Wheelzo = need("Wheelzo");
    btn_bg = need("btn_bg");

    // Comes before the checks below, so the objects that were found are laid out even if the
    // set-up stops early.
    place();
    kit::Relayout::of(e).add(token(), [this](float, float) { place(); });

    // A missing object stops the set-up where it is needed, as a broken scene would.
    if (!btn_bg || !btn_Kabloom || !btn_Wheelzo || !reward_bg || !reward_board)
        return;
    // Lets the click handlers notice that this object is gone and do nothing.
    Ref<Home_manager> self(this);
    if (!btn_reward_ok)
        return;
    // The lookup above needs the scene's original name, so the renaming has to come after it.
    // Later code reaches the button through its reference.
    btn_reward_ok->set_name("OK btn");
    if (Button* button = btn_reward_ok->button())
        button->on_click = [self] {
            if (self)
                self->ok_reward();
        };
    if (!btn_reward_cancel)
        return;
    btn_reward_cancel->set_name("Cancel btn");
    if (Button* button = btn_reward_cancel->button())
        button->on_click = [self] {
            if (self)
                self->cancel_reward();
        };
    // Reached only when all seven objects were found; after an early return the board keeps the
    // state the scene gave it.
    reward_board->set_active(false);
}

void Home_manager::place() {
    Engine& e = engine();
    const int hei = e.screen().height;
    const int wid = e.screen().width;
    // A button is a quarter of the screen width and a quarter as high as it is wide, both in whole
    // pixels. A width of 1000 gives 250 by 62 and a font of 31.
    const int w_btn = static_cast<int>(std::floor(wid * 0.25));
    const int h_btn = w_btn / 4;
    const int font = static_cast<int>(std::floor(h_btn * 0.5));
    const float w = static_cast<float>(w_btn);
    const float h = static_cast<float>(h_btn);
    e.log().write(std::to_string(hei) + " wid = " + std::to_string(wid) +
                  " h_btn = " + std::to_string(h_btn) + " w_btn = " + std::to_string(w_btn));

    auto place = [font](GameObject* o, Vec2 position, Vec2 size, bool with_font = true) {
        if (o == nullptr)
            return;
        set_rect(*o, position, size);
        if (TextLabel* label = label_of(*o); label && with_font)
            label->font_size = font;
    };
    const float half = static_cast<float>(h_btn / 2);
    // A tenth larger than the screen each way, so that it reaches past the edges. Its label, if it
    // has one, keeps its font size.
    place(btn_bg.get(), {0.0f, 0.0f}, {1.1f * wid, 1.1f * hei}, false);
    place(btn_Kabloom.get(), {-0.8f * w, 0.0f}, {w, h});
    place(btn_Wheelzo.get(), {0.8f * w, 0.0f}, {w, h});
    place(reward_bg.get(), {0.0f, 0.2f * hei}, {static_cast<float>(wid), 1.4f * hei});
    place(btn_reward_ok.get(), {0.8f * w, -half}, {w, h});
    place(btn_reward_cancel.get(), {-0.8f * w, -half}, {w, h});
}

void Home_manager::update() {
    DontDestroy_manager* session = session_of(engine(), class_name());
    if (!session || (!session->finish_reward_viewed && !session->finish_inter_viewed))
        return;
    // Both flags are cleared before anything is loaded, so one finished advert causes one scene
    // change. They are used up even when `kind_game` is still empty and no scene follows.
    session->finish_reward_viewed = false;
    session->finish_inter_viewed = false;
    if (kind_game == "wheelzo") {
        engine().load_scene(screens::kMainMenu);
    } else if (kind_game == "kabloom") {
        session->kind_game = "kabloom";
        engine().load_scene(screens::kBomber);
    }
}

void Home_manager::Kabloom() {
    engine().log().write("PRESSS BOMBER");
    // Remembered here for `update`, which goes straight to the bomber scene for this value, while
    // the press itself opens the game select.
    kind_game = "kabloom";
    if (DontDestroy_manager* session = session_of(engine(), class_name()))
        session->kind_game = "kabloom";
    engine().load_scene(screens::kGameSelect);
}

void Home_manager::Mainmenu() {
    engine().log().write("PRESSS Wheelzo");
    // For this value the press and `update` both lead to the main menu.
    kind_game = "wheelzo";
    if (DontDestroy_manager* session = session_of(engine(), class_name()))
        session->kind_game = "wheelzo";
    engine().load_scene(screens::kMainMenu);
}

void Home_manager::ok_reward() {
    if (DontDestroy_manager* session = session_of(engine(), class_name()))
        session->Reward_co_show_khong = true;
    if (reward_board)
        reward_board->set_active(false);
}

// Leaves the request flag as it is, so closing the board this way asks for no advert.
void Home_manager::cancel_reward() {
    if (reward_board)
        reward_board->set_active(false);
}

void Home_manager::write_state(nlohmann::json& out) const {
    // The `kind_game` written here is this object's own, which can differ from the session's.
    KB_STATE_FIELDS(out, object_name(reward_board), object_name(reward_bg), object_name(btn_reward_cancel),
                    object_name(btn_reward_ok), object_name(btn_Kabloom), object_name(btn_Wheelzo),
                    object_name(btn_bg), kind_game);
}

}  // namespace kb::session
