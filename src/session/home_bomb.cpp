/*
 * Builds the game select from one table of rows and sends each press to one of three handlers. The
 * start method turns the rows into objects in a single loop, so placing, text and click wiring
 * share one path. A handler writes its choice into the session object and then loads the next
 * scene, so the choice is stored before the screen changes. With no session the scene still loads
 * and the choice goes unrecorded.
 */
#include "session/home_bomb.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "session/scene_names.h"
#include "session/session_access.h"

namespace kb::session {

using kit::click_handler;
using kit::label_of;
using kit::set_rect;

void home_bomb::start() {
    Engine& e = engine();
    GameObject* parent = e.find_any("Default_Parent");
    if (!parent) {
        e.log().write("home_bomb: the scene has no object \"Default_Parent\"");
        return;
    }
    const float hei = static_cast<float>(e.screen().height);
    const float wid = static_cast<float>(e.screen().width);
    // Button and text sizes follow the height alone: at 1000 pixels, a is 100, b is 200 and d is
    // 40. Game rows sit 2.2a (220) apart and are b (200) tall, which leaves a gap of 20.
    const float a = 0.1f * hei;
    const float b = 2.0f * a;
    const int d = static_cast<int>(std::floor(0.4f * a));

    using Action = void (home_bomb::*)();
    // A null text keeps whatever label the template has, and a null click leaves the object's
    // button untouched.
    struct Row {
        std::string name;
        const char* resource;
        Vec2 size;
        Vec2 position;
        const char* text;
        int font;
        bool left_aligned;
        Action click;
    };
    // Each game has a picture button and, to its right, a left-aligned text button doing the same.
    struct Game {
        const char* name;
        const char* picture;
        float y;
        const char* text;
        Action click;
    };
    const Game games[] = {
        {"go_tank", "Prefab_all/button_tank", 2.2f * a, "Armorix", &home_bomb::f_tank},
        {"go_1_player", "Prefab_all/button_bomber_1", 0, "Fuzelo\n1 Player", &home_bomb::f_single},
        {"go_2_player", "Prefab_all/button_bomber_2", -2.2f * a, "Fuzelo 2 Players\nFighting with a friend",
         &home_bomb::f_multi},
    };
    std::vector<Row> rows = {
        {"go_finish", "Prefab_all/button_bg", {wid, hei}, {0, 0}, nullptr, 0, false, nullptr},
        {"go_lbl",
         "Prefab_all/button_no_image",
         {wid, b},
         {0, 4.2f * a},
         "Select Game",
         2 * d,
         false,
         nullptr},
    };
    // Taking positions as centres, with a = 100 the picture spans x from -210 to -10 and the text
    // from 10 to 810, so the two meet around the middle without overlapping.
    for (const Game& g : games) {
        rows.push_back(
            {std::string(g.name) + "_img", g.picture, {b, b}, {-1.1f * a, g.y}, nullptr, 0, false, g.click});
        rows.push_back(
            {g.name, "Prefab_all/button_no_image", {8 * a, b}, {4.1f * a, g.y}, g.text, d, true, g.click});
    }
    for (const Row& row : rows) {
        GameObject* o = e.instantiate(row.resource, parent);
        if (!o)
            return;  // a missing template stops the layout here
        o->set_name(row.name);
        set_rect(*o, row.position, row.size);
        if (row.text) {
            if (TextLabel* label = label_of(*o)) {
                label->text = row.text;
                label->font_size = row.font;
                if (row.left_aligned) {
                    label->halign = HAlign::left;
                    label->valign = VAlign::middle;
                }
            }
        }
        if (row.click) {
            // Reuses the template's own button when it has one, so that an object does not end up
            // with a second.
            Button& button = o->button() ? *o->button() : o->add_button();
            button.on_click = click_handler(*this, row.click);
        }
    }
}

void home_bomb::f_tank() {
    if (DontDestroy_manager* session = session_of(engine(), class_name()))
        session->kind_game = "tank";
    engine().load_scene(screens::kTank);
}

void home_bomb::f_single() {
    if (DontDestroy_manager* session = session_of(engine(), class_name())) {
        // The mode is set as well as the game, because the session may still hold "conti" from the
        // maze menu.
        session->playing_mode = "classic";
        session->kind_game = "bomber";
    }
    engine().load_scene(screens::kBomber);
}

void home_bomb::f_multi() {
    if (DontDestroy_manager* session = session_of(engine(), class_name()))
        session->kind_game = "bomber_multi";
    engine().load_scene(screens::kBattleLobby);
}

void home_bomb::write_state(nlohmann::json& out) const {
    out = nlohmann::json::object();
}

}  // namespace kb::session
