/*
 * Registers small ready-made canvas objects under fixed resource paths, each with a builder that
 * makes one default object for screens to copy. Sizes and fonts here are starting values, and
 * add_once lets several modules call this on one engine.
 */
#include "kit/canvas_templates.h"

#include "kit/board.h"
#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {

void register_canvas_templates(Engine& engine) {
    TemplateRegistry& t = engine.templates();
    t.add_once(kIconButtonTemplate, [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("button");
        o.add_ui({}, {64.0f, 64.0f});
        o.add_sprite(ui_art::kIconSheet, 0);
        o.add_button();
        return o;
    });
    t.add_once(kButtonTemplate, [](Engine& e) -> GameObject& {
        return make_button_template(e, "button", {160.0f, 48.0f}, ui_art::button_blue, true);
    });
    t.add_once(kLabelTemplate, [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("button_no_image");
        o.add_ui({}, {160.0f, 48.0f});
        o.add_text("", 24);
        o.add_button();
        return o;
    });
    t.add_once(kTextTemplate, [](Engine& e) -> GameObject& {
        GameObject& o = e.create_object("btn_bg");
        o.add_ui();
        o.add_text("", 24);
        return o;
    });
    // Games may also register the board background directly; it uses add_once too, so the order
    // does not matter.
    register_board_template(engine);
}

}  // namespace kb::kit
