#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/board.h"
#include "kit/canvas_templates.h"
#include "kit/widgets.h"
#include "platform/core/life_token.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::bomber {

/// Resource paths of the bomber round's templates.
namespace path {
inline constexpr std::string_view brick = "Prefab_all/brick_bomber";
inline constexpr std::string_view stone = "Prefab_all/stone_bomber";
inline constexpr std::string_view brick_off = "Prefab_all/brick_off_bomber";
/// Enemy templates of kinds 0 to 4; the copies' names carry the kind digit at position 5 and, for the
/// brick-passing kind, a "4" at position 12.
inline constexpr std::string_view enemy[5] = {"Prefab_all/enemy0_bomber", "Prefab_all/enemy1_bomber",
                                              "Prefab_all/enemy2_bomber", "Prefab_all/enemy3_bomber",
                                              "Prefab_all/enemy4_bomber"};
inline constexpr std::string_view bomb = "Prefab_all/bomb_bomber";
inline constexpr std::string_view flame_middle = "Prefab_all/explo_giua";
inline constexpr std::string_view flame_segment = "Prefab_all/explo_ngang";
inline constexpr std::string_view flame_tip = "Prefab_all/explo_ngon";
inline constexpr std::string_view flame_effect = "Prefab_all/explo_add";
inline constexpr std::string_view brick_crumble = "Prefab_all/brick_anim_bomber";
inline constexpr std::string_view enemy_die = "Prefab_all/enemy_die_bomber";
inline constexpr std::string_view bomb_enemy = "Prefab_all/bomb_enemy";
inline constexpr std::string_view put_bomb = "Prefab_all/putBomb";
inline constexpr std::string_view joystick = "Prefab_all/joystick";

// Canvas templates shared by the screens that lay out boards and top bars.
inline constexpr std::string_view icon_button = kit::kIconButtonTemplate;
inline constexpr std::string_view button = kit::kButtonTemplate;
inline constexpr std::string_view label = kit::kLabelTemplate;
inline constexpr std::string_view board = kit::kBoardTemplate;
}  // namespace path

/// Object names the copies carry.
namespace object_name {
inline constexpr std::string_view enemy[5] = {"enemy0_walker", "enemy1_runner", "enemy2_hunter",
                                              "enemy3_dasher", "enemy4_ghost4"};
}

/// Pieces of the bomber games' templates.
namespace pieces {
/// A world picture of `cells` by `cells` world units on an object of scale `scale`, drawn in `order`.
void picture(GameObject& o, std::string_view sheet, int index, float scale, float cells, int order);
/// A field tile of scale `scale` named `name`, with picture `index` of `sheet` filling its cell (none for an
/// empty sheet) and a collider of one cell.
GameObject& tile_object(Engine& e, std::string_view name, std::string_view sheet, int index, float scale);
/// A flame of one cell tagged "explo" that removes itself after 0.5 s, showing picture `index` of `sheet`
/// and playing `animation`.
GameObject& flame(Engine& e, std::string_view name, std::string_view sheet, int index,
                  std::string_view animation);

/// A one-cell effect (no collider) showing picture `index` of the flame sheet and playing `animation`.
GameObject& effect(Engine& e, std::string_view name, int index, std::string_view animation);

/// What the controls of a direction pad call: a press of each direction, and the release of any of them.
struct PadHandlers {
    std::function<void()> up, right, down, left, release;
};
/// The handlers that steer the current `T::instances` figure (a bomber figure class): its four direction
/// operations and its `release_direction`.
template <class T>
PadHandlers pad_handlers() {
    return {kit::instance_handler<T>([](T& t) { t.press_UP(); }),
            kit::instance_handler<T>([](T& t) { t.press_Right(); }),
            kit::instance_handler<T>([](T& t) { t.press_Down(); }),
            kit::instance_handler<T>([](T& t) { t.press_Left(); }),
            kit::instance_handler(&T::release_direction)};
}
/// The direction pad "joystick" (212 px square) with its four controls "joystick_up", "joystick_right",
/// "joystick_down" and "joystick_left".
GameObject& direction_pad(Engine& e, const PadHandlers& handlers);
/// The bomb button "putBomb"; a press calls `pressed`.
GameObject& bomb_button(Engine& e, std::function<void()> pressed);

}  // namespace pieces

/// Gives a field generator (the bomber's or a maze mode's) the enemy templates `paths` of kinds 0 to 4: its
/// fields `enemy0` to `enemy4`.
template <class Generator>
void set_enemy_templates(Generator& gen, const std::string_view (&paths)[5]) {
    gen.enemy0 = std::string(paths[0]);
    gen.enemy1 = std::string(paths[1]);
    gen.enemy2 = std::string(paths[2]);
    gen.enemy3 = std::string(paths[3]);
    gen.enemy4 = std::string(paths[4]);
}

/// Registers every template above, and the kit's shared canvas templates.
void register_templates(Engine& engine);

}  // namespace kb::bomber
