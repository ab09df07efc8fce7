#include "maze/maze_art.h"

#include <string>

#include "bomber/bomber_art.h"

namespace kb::maze::art {

namespace {

constexpr std::string_view kDie = "chara_item_edit_23";
constexpr bomber::FigureLook kLooks[3] = {
    {"MainGame_95 (1)", "MainGame_85", "MainGame_87", "MainGame_94", "MainGame_78", kDie},
    {"chara_item_edit_25", "chara_item_edit_32", "chara_item_edit_29", "chara_item_edit_35",
     "chara_item_edit_38", kDie},
    {"crawlix_stand", "crawlix_u", "crawlix_d", "crawlix_l", "crawlix_r", kDie},
};
constexpr std::string_view kEnemyAnimations[2][5] = {
    {"MainGame_7", "MainGame_20", "MainGame_28", "MainGame_11", "MainGame_35"},
    {"chara_item_edit_4", "chara_item_edit_7", "chara_item_edit_10", "chara_item_edit_13",
     "chara_item_edit_16"},
};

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
    constexpr std::string_view labels[3] = {"Woman", "Crawlix", "Man"};
    return labels[skin_index(man_woman)];
}

float skin_scale(int man_woman) {
    constexpr float scales[3] = {6.3f, 3.6f, 2.0f};
    return scales[skin_index(man_woman)];
}

std::string_view enemy_animation(int man_woman, char kind) {
    if (kind < '0' || kind > '4' || man_woman < 0 || man_woman > 1)
        return {};
    return kEnemyAnimations[man_woman][kind - '0'];
}

std::string zombie_animation(char kind, bomber::Dir dir) {
    if (kind == '4')
        return "zombies_4";
    constexpr char letters[4] = {'u', 'd', 'l', 'r'};  // in `Dir` order
    return std::string("zombies_") + kind + "_" + letters[static_cast<int>(dir)];
}

void register_art() {
    bomber::art::register_art();
}

float enemy_scale(int man_woman) {
    constexpr float scales[3] = {6.0f, 4.0f, 3.0f};
    return scales[skin_index(man_woman)];
}

}  // namespace kb::maze::art
