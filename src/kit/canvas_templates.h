#pragma once

namespace kb {
class Engine;
}

namespace kb::kit {

/// Resource paths of the canvas templates every screen shares (each copy is renamed, placed and sized).
/// A round icon button of "sound_icon" (picture 0), 64 px.
inline constexpr const char* kIconButtonTemplate = "Prefabs/button";
/// A button of the "ui" sheet's blue picture with an empty child label "Text", 160 x 48 px.
inline constexpr const char* kButtonTemplate = "Prefab_all/button";
/// A button with its own empty label and no picture, 160 x 48 px.
inline constexpr const char* kLabelTemplate = "Prefab_all/button_no_image";
/// A text element with no picture and no button (so it never takes a press meant for what lies under it).
inline constexpr const char* kTextTemplate = "Prefabs/btn_bg";

/// Registers the templates above and the board background (once per engine: every module whose screens
/// copy them calls this, and they are the same whichever calls first).
void register_canvas_templates(Engine& engine);

}  // namespace kb::kit
