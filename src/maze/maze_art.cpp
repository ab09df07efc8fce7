/*
 * Maps a skin number and an enemy kind to animation names, labels and scales, and registers the
 * sheets and animations behind the maze's own names. Most lookups pass through skin_index(), so a
 * bad skin number falls back to skin 1. The name tables, the names built in zombie_animation() and
 * those registered in register_art() must match letter for letter, since text is all that links
 * them.
 */
#include "maze/maze_art.h"

#include <string>

#include "bomber/bomber_art.h"
#include "maze/maze_pictures.h"
#include "platform/render/asset_registry.h"

namespace kb::maze::art {

namespace {

constexpr std::string_view kDie = "chara_item_edit_23";
// The row is the skin number. Within a row the order is stand, up, down, left, right, die.
constexpr bomber::FigureLook kLooks[3] = {
    {"MainGame_95 (1)", "MainGame_85", "MainGame_87", "MainGame_94", "MainGame_78", kDie},
    {"chara_item_edit_25", "chara_item_edit_32", "chara_item_edit_29", "chara_item_edit_35",
     "chara_item_edit_38", kDie},
    {"crawlix_stand", "crawlix_u", "crawlix_d", "crawlix_l", "crawlix_r", kDie},
};
// Rows are skins 0 and 1, columns the kind digits 0 to 4. Skin 2 has no row, as its names come
// from zombie_animation().
constexpr std::string_view kEnemyAnimations[2][5] = {
    {"MainGame_7", "MainGame_20", "MainGame_28", "MainGame_11", "MainGame_35"},
    {"chara_item_edit_4", "chara_item_edit_7", "chara_item_edit_10", "chara_item_edit_13",
     "chara_item_edit_16"},
};

// Keeps table indexes in range: -1 and 3 both become 1.
int skin_index(int man_woman) {
    return man_woman >= 0 && man_woman <= 2 ? man_woman : 1;
}

}  // namespace

const bomber::FigureLook& look_of(int man_woman) {
    return kLooks[skin_index(man_woman)];
}

std::string_view skin_stand(int man_woman) {
    return skin_index(man_woman) == 1 ? "chara_item_edit_main_25" : look_of(man_woman).stand;
}

std::string_view skin_label(int man_woman) {
    // Skin 1 reads "Crawlix", which is the look of skin 2, the one the next click on the skin
    // button brings.
    constexpr std::string_view labels[3] = {"Woman", "Crawlix", "Man"};
    return labels[skin_index(man_woman)];
}

float skin_scale(int man_woman) {
    constexpr float scales[3] = {6.3f, 3.6f, 2.0f};
    return scales[skin_index(man_woman)];
}

std::string_view enemy_animation(int man_woman, char kind) {
    // Unlike the other lookups this one does not fall back to skin 1: skin 2 gives an empty name,
    // so a caller has to handle that case.
    if (kind < '0' || kind > '4' || man_woman < 0 || man_woman > 1)
        return {};
    return kEnemyAnimations[man_woman][kind - '0'];
}

// Kind '2' going left gives "zombies_2_l". The kind is not checked, so a character outside '0' to
// '4' yields a name that register_art() does not register.
std::string zombie_animation(char kind, bomber::Dir dir) {
    if (kind == '4')
        return "zombies_4";
    constexpr char letters[4] = {'u', 'd', 'l', 'r'};  // in `Dir` order
    std::string name = "zombies_";
    name.push_back(kind);
    name.push_back('_');
    name.push_back(letters[static_cast<int>(dir)]);
    return name;
}

void register_art() {
    // The maze stands on the bomber's sheets (tiles, flames, power-ups, the skin-0 and skin-1 figures).
    bomber::art::register_art();
    render::AssetRegistry& r = render::AssetRegistry::get();
    r.add_sheet({std::string(skin2_sheet), 32, 32, 64.0f, 14, 7, paint::crawler_picture, {}});
    // 34 pictures: four kinds with 4 directions of 2 frames make 32, and kind 4 adds 2.
    r.add_sheet({std::string(zombie_sheet), 32, 32, 96.0f, 34, 8, paint::zombie_picture, {}});
    // Eight names in picture order; places 0 and 6 must stay in step with stone_picture and
    // trail_wall_picture.
    r.add_sheet({std::string(block_stone),
                 32,
                 32,
                 192.0f,
                 8,
                 8,
                 paint::block_picture,
                 {"stone", "stone 2", "stone 3", "stone 4", "stone 5", "stone 6", "trail wall", "stone 8"}});
    r.add_sheet({std::string(block_fruit), 32, 32, 192.0f, fruit_count, 10, paint::fruit_picture, {}});

    bomber::art::add_figure_set(
        r, std::string(skin2_sheet),
        {"crawlix_stand", "crawlix_u", "crawlix_d", "crawlix_l", "crawlix_r", nullptr, {}});
    // Zombies of kinds 0 to 3 walking up, down, left and right; kind 4 has one walk.
    const char dirs[4] = {'u', 'd', 'l', 'r'};
    for (int k = 0; k < 4; ++k) {
        for (int d = 0; d < 4; ++d) {
            std::string name = "zombies_";
            name.append(std::to_string(k)).append(1, '_').append(1, dirs[d]);
            // Each kind owns 8 pictures, 2 per direction. Kind 2 going left (d = 2) uses 20 and
            // 21, which zombie_picture() splits back into the same kind and direction.
            r.add_animation(
                {name, std::string(zombie_sheet), {8 * k + 2 * d, 8 * k + 2 * d + 1}, 5.0f, true});
        }
    }
    r.add_animation({"zombies_4", std::string(zombie_sheet), {32, 33}, 5.0f, true});
    // The skin button's standing pose of skin 1, and the trail's marks, from the bomber's sheets.
    const std::string chara(bomber::art::chara_sheet), main(bomber::art::main_sheet);
    r.add_animation({"chara_item_edit_main_25", chara, {30, 31}, 2.0f, true});
    namespace tiles = bomber::art::tiles;
    const int blast = tiles::maze_blast_first;
    r.add_animation(
        {std::string(loop_blast_animation), main, {blast, blast + 1, blast + 2, blast + 3}, 8.0f, false});
    r.add_animation({std::string(marker_animation),
                     main,
                     {tiles::trail_marker_first, tiles::trail_marker_first + 1},
                     4.0f,
                     true});
}

// An unknown skin gets the scale of skin 1, which is 4.
float enemy_scale(int man_woman) {
    constexpr float scales[3] = {6.0f, 4.0f, 3.0f};
    return scales[skin_index(man_woman)];
}

}  // namespace kb::maze::art
