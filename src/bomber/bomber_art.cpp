/*
 * Registers the pictures, animations and music of the bomber games with the asset registry. The
 * painted sheets come first, then the small sheets copied from them, then the animations, which
 * name a sheet and list its pictures by index. Both figure sheets share one frame layout, which a
 * helper turns into named animations. Moving a picture within a sheet therefore means changing the
 * copies, the layout and the frame lists with it.
 */
#include "bomber/bomber_art.h"

#include <string>
#include <vector>

#include "bomber/bomber_pictures.h"
#include "kit/ui_art.h"
#include "platform/render/asset_registry.h"
#include "session/session_art.h"

namespace kb::bomber::art {

namespace {

using render::AnimationInfo;

// The second argument is a length, not a last index: range(14, 4) gives 14, 15, 16, 17, and a
// count of 0 gives an empty list.
std::vector<int> range(int first, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

/// Walking frames go out and back (a, b, c, b) so the stride looks continuous.
std::vector<int> stride(int first) {
    return {first, first + 1, first + 2, first + 1};
}

}  // namespace

// The frame numbers are fixed here, so a sheet passed in must follow the layout and hold at least
// 28 pictures: the last enemy kind uses 26 and 27. Only the dying and enemy names are tested for
// null.
void add_figure_set(render::AssetRegistry& r, const std::string& sheet, const FigureNames& n) {
    r.add_animation({n.stand, sheet, {0, 1}, 2.0f, true});
    r.add_animation({n.up, sheet, stride(2), 8.0f, true});
    r.add_animation({n.down, sheet, stride(5), 8.0f, true});
    r.add_animation({n.left, sheet, stride(8), 8.0f, true});
    r.add_animation({n.right, sheet, stride(11), 8.0f, true});
    if (n.dying)
        r.add_animation({n.dying, sheet, range(14, 4), 6.0f, false});
    // Each kind owns two neighbouring pictures, so kind 2 plays 22 and 23.
    for (int k = 0; k < 5; ++k) {
        if (n.enemies[k])
            r.add_animation({n.enemies[k], sheet, {18 + 2 * k, 19 + 2 * k}, 5.0f, true});
    }
}

void register_art() {
    // The pad and panel sheets are copies of the shared canvas pictures.
    session::art::register_art();
    render::AssetRegistry& r = render::AssetRegistry::get();
    const std::string main(main_sheet), chara(chara_sheet);
    // Pictures are drawn at scale 6 or so and span about one cell there.
    r.add_sheet({main, 32, 32, 192.0f, 72, 8, paint::bomber_tile_picture, {}});
    // At 115.2 pixels per unit a 32 pixel picture is about 0.28 units wide at scale 1, against 1/6
    // for the tiles, so the same scale draws these figures larger.
    r.add_sheet({chara, 32, 32, 115.2f, 32, 8, paint::hero_picture, {}});
    std::vector<std::string> item_labels = {"longer blast", "extra bomb", "faster", "extra life"};
    // Grows the four labels to one for each of the 20 pictures, the new ones empty; without it
    // index 17 would lie past the end.
    item_labels.resize(20);
    item_labels[17] = "walk through";
    r.add_sheet({std::string(item_sheet), 32, 32, 192.0f, 20, 10, paint::bomber_item_picture, item_labels});
    r.add_sheet({"MainGame", 32, 32, 201.6f, 28, 8, paint::robot_picture, {}});

    // Sheets of the round's templates, made of pictures drawn for the sheets above.
    r.add_copy(
        std::string(flame_sheet), main,
        {tiles::flame_centre_first, tiles::flame_ray_first, tiles::flame_tip_first,
         tiles::flame_blocked_first, tiles::crumble_first, tiles::enemy_death_first},
        {"flame middle", "flame segment", "flame tip", "blast on a tile", "crumbling brick", "enemy death"});
    // Takes the first picture of each enemy pair, so that sprite k of the copy shows kind k.
    r.add_copy(std::string(enemy_sheet), chara, {18, 20, 22, 24, 26},
               {"enemy kind 0", "enemy kind 1", "enemy kind 2", "enemy kind 3", "enemy kind 4"});
    namespace ui = kit::ui_art;
    // The position in this list becomes the sprite index. It runs up, right, down, left, which
    // differs from the order of Dir, so a Dir value cannot serve as an index here.
    r.add_copy(std::string(pad_sheet), kit::ui_art::kSheet,
               {ui::arrow_up, ui::arrow_right, ui::arrow_down, ui::arrow_left, ui::joystick_base, ui::bomb},
               {"up", "right", "down", "left", "pad ring", "bomb button"});
    r.add_copy(std::string(panel_sheet), kit::ui_art::kSheet, {ui::board, ui::button_blue},
               {"board", "button"});

    // The names must stay equal to the header's anim_ constants, which walk_animation returns. The
    // number in a name is not a picture index: "chara_item_edit_25" plays pictures 0 and 1.
    add_figure_set(r, chara,
                   {"chara_item_edit_25",
                    "chara_item_edit_32",
                    "chara_item_edit_29",
                    "chara_item_edit_35",
                    "chara_item_edit_38",
                    "chara_item_edit_23",
                    {"chara_item_edit_4", "chara_item_edit_7", "chara_item_edit_10", "chara_item_edit_13",
                     "chara_item_edit_16"}});
    add_figure_set(r, "MainGame",
                   {"MainGame_95 (1)",
                    "MainGame_85",
                    "MainGame_87",
                    "MainGame_94",
                    "MainGame_78",
                    "MainGame_48",
                    {"MainGame_7", "MainGame_20", "MainGame_28", "MainGame_11", "MainGame_35"}});
    // Gives the enemy animations of the set above a second name built from the kind number.
    for (int k = 0; k < 5; ++k)
        r.add_animation({"bomber_enemy_" + std::to_string(k), chara, {18 + 2 * k, 19 + 2 * k}, 5.0f, true});

    // Effects the templates use: bombs, flames, crumbling bricks, deaths.
    r.add_animation({"bomb_fuse", main, range(tiles::bomb_first, 4), 6.0f, true});
    r.add_animation({"flame_centre", main, range(tiles::flame_centre_first, 4), 8.0f, false});
    r.add_animation({"flame_ray", main, range(tiles::flame_ray_first, 4), 8.0f, false});
    r.add_animation({"flame_tip", main, range(tiles::flame_tip_first, 4), 8.0f, false});
    r.add_animation({"flame_blocked", main, range(tiles::flame_blocked_first, 4), 8.0f, false});
    r.add_animation({"brick_crumble", main, range(tiles::crumble_first, 4), 11.0f, false});
    r.add_animation({"enemy_die", main, range(tiles::enemy_death_first, 4), 5.4f, false});
    // From here to "brick_anim" the entries repeat effects registered above under second names, so
    // a new frame list or rate has to go into both.
    r.add_animation({"bomb", main, range(tiles::bomb_first, 4), 6.0f, true});
    r.add_animation({"explo_giua", main, range(tiles::flame_centre_first, 4), 8.0f, false});
    r.add_animation({"explo_ngang", main, range(tiles::flame_ray_first, 4), 8.0f, false});
    r.add_animation({"explo_ngon", main, range(tiles::flame_tip_first, 4), 8.0f, false});
    r.add_animation({"explo_add", main, range(tiles::flame_blocked_first, 4), 8.0f, false});
    r.add_animation({"brick_anim", main, range(tiles::crumble_first, 4), 11.0f, false});
    // Bouncy, I - IV - V - IV; the battle against a friend faster and tenser; the maze searching.
    r.add_music(
        {"Music/bomber", 132.0f, {-2, 3, 5, 3}, false, 0.35f, 0.4f, {1, 0, 2, 1, 0, 1, 2, 0}, 37u, 0.4f});
    r.add_music(
        {"Music/battle", 144.0f, {0, 1, -2, -4}, true, 0.8f, 0.6f, {1, 2, 1, 0, 1, 2, 1, 1}, 41u, 0.6f});
    r.add_music(
        {"Music/maze", 112.0f, {-5, -3, -5, -7}, true, 0.25f, 0.3f, {1, 0, 0, 2, 1, 0, 2, 0}, 53u, 0.3f});
}

}  // namespace kb::bomber::art
