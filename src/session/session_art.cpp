#include "platform/render/manifest.h"

#include <algorithm>
#include <cmath>

namespace kb::render {

int AnimationInfo::frame_at(float seconds) const {
    if (frames.empty())
        return 0;
    const int n = static_cast<int>(frames.size());
    long step = static_cast<long>(std::floor(std::max(0.0f, seconds) * frames_per_second));
    if (loop)
        return frames[static_cast<std::size_t>(step % n)];
    return frames[static_cast<std::size_t>(std::min<long>(step, n - 1))];
}

namespace {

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

/// The layout shared by the three figure sheets: standing 0-1, up 2-4, down 5-7, left 8-10, right 11-13,
/// dying 14-17, then two frames per enemy kind from 18.
struct FigureNames {
    const char* stand;
    const char* up;
    const char* down;
    const char* left;
    const char* right;
    const char* dying;       // may be null
    const char* enemies[5];  // may be null
};

void add_figure_set(std::vector<AnimationInfo>& out, const std::string& sheet, const FigureNames& n) {
    out.push_back({n.stand, sheet, {0, 1}, 2.0f, true});
    out.push_back({n.up, sheet, stride(2), 8.0f, true});
    out.push_back({n.down, sheet, stride(5), 8.0f, true});
    out.push_back({n.left, sheet, stride(8), 8.0f, true});
    out.push_back({n.right, sheet, stride(11), 8.0f, true});
    if (n.dying)
        out.push_back({n.dying, sheet, range(14, 4), 6.0f, false});
    for (int k = 0; k < 5; ++k) {
        if (n.enemies[k])
            out.push_back({n.enemies[k], sheet, {18 + 2 * k, 19 + 2 * k}, 5.0f, true});
    }
}

}  // namespace

Manifest::Manifest() {
    using S = SheetStyle;
    // Tank pictures span 2 world units (one field tile); bomber pictures are drawn at scale 6 or so and
    // span about one cell there; canvas pictures fill their rects whatever their size.
    sheets_ = {
        {"tank_sprite_1",
         32,
         32,
         16.0f,
         40,
         8,
         S::tank,
         {"player tank",
          "player tank 1 star",
          "player tank 2 stars",
          "player tank 3 stars",
          "player shell",
          "enemy tank kind 1",
          "enemy tank kind 2",
          "enemy tank kind 3",
          "enemy shell",
          "brick",
          "arrival flash 1",
          "arrival flash 2",
          "arrival flash 3",
          "stone",
          "grass",
          "snow",
          "river 1",
          "river 2",
          "brick quarter",
          "stone quarter",
          "grass quarter",
          "explosion 1",
          "explosion 2",
          "explosion 3",
          "explosion 4",
          "shield 1",
          "shield 2",
          "spark",
          "river 3",
          "castle brick as stone",
          "castle brick",
          "floor",
          "wall",
          "gun badge",
          "eagle",
          "eagle destroyed",
          "life icon",
          "enemy icon",
          "level icon",
          "star icon"}},
        {"tank_sprite_element",
         32,
         32,
         16.0f,
         9,
         9,
         S::tank_element,
         {"shield", "freeze", "shovel", "star", "mine", "extra life", "gun", "boat power-up", "boat"}},
        {"sound_icon",
         64,
         64,
         64.0f,
         5,
         5,
         S::icons,
         {"sound on", "sound off", "pad larger", "pad smaller", "pause"}},
        {"Main_resource", 32, 32, 192.0f, 72, 8, S::bomber_tiles, {}},
        {"chara_item_edit", 32, 32, 115.2f, 32, 8, S::figure_hero, {}},
        {"chara_item_edit_1",
         32,
         32,
         192.0f,
         20,
         10,
         S::bomber_items,
         {"longer blast", "extra bomb", "faster", "extra life"}},
        {"MainGame", 32, 32, 201.6f, 28, 8, S::figure_robot, {}},
        {"crawlix", 32, 32, 64.0f, 14, 7, S::figure_crawler, {}},
        {"zombies", 32, 32, 96.0f, 34, 8, S::figure_crawler, {}},
        {"eggs_resource",
         64,
         64,
         32.0f,
         8,
         8,
         S::eggs,
         {"red", "orange", "yellow", "green", "cyan", "blue", "purple", "pink"}},
        {"balls_resource",
         64,
         64,
         32.0f,
         8,
         8,
         S::balls,
         {"red", "orange", "yellow", "green", "cyan", "blue", "purple", "pink"}},
        {"change_texture", 64, 64, 64.0f, 2, 2, S::egg_texture, {"eggs", "balls"}},
        {"block_stone",
         32,
         32,
         192.0f,
         8,
         8,
         S::blocks,
         {"stone", "stone 2", "stone 3", "stone 4", "stone 5", "stone 6", "trail wall", "stone 8"}},
        {"block_fruit", 32, 32, 192.0f, 20, 10, S::fruit, {}},
        {"ui",
         128,
         128,
         100.0f,
         32,
         8,
         S::ui,
         {"blue button",   "green button",  "orange button", "board",        "up",
          "down",          "left",          "right",         "fire",         "bomb",
          "joystick base", "joystick knob", "tank game",     "bomber game",  "battle game",
          "egg game",      "maze game",     "level tile",    "locked level", "star",
          "heart",         "close",         "home",          "replay",       "next",
          "play",          "Kabloom logo",  "Wheelzo logo",  "dim",          "white",
          "reward video",  "pause"}},
        {"background_game", 256, 256, 100.0f, 1, 1, S::backdrop, {"field background"}},
        {"background_all", 512, 256, 100.0f, 1, 1, S::backdrop, {"screen background"}},
    };
    // Sheets of the bomber round's templates, made of pictures drawn for the sheets above.
    auto copy = [this](std::string name, std::string of, std::vector<int> pictures,
                       std::vector<std::string> labels) {
        SheetInfo s = *sheet(of);
        s.name = std::move(name);
        s.copy_of = std::move(of);
        s.count = static_cast<int>(pictures.size());
        s.columns = std::min(8, s.count);
        s.copied = std::move(pictures);
        s.labels = std::move(labels);
        sheets_.push_back(std::move(s));
    };
    copy("bomber_flame", "Main_resource", {8, 12, 16, 20, 24, 30},
         {"flame middle", "flame segment", "flame tip", "blast on a tile", "crumbling brick", "enemy death"});
    copy("bomber_enemy", "chara_item_edit", {18, 20, 22, 24, 26},
         {"enemy kind 0", "enemy kind 1", "enemy kind 2", "enemy kind 3", "enemy kind 4"});
    copy("bomber_pad", "ui", {4, 7, 5, 6, 10, 9}, {"up", "right", "down", "left", "pad ring", "bomb button"});
    copy("ui_panel", "ui", {3, 0}, {"board", "button"});

    for (SheetInfo& s : sheets_) {
        if (s.name == "chara_item_edit_1") {
            s.labels.resize(20);
            s.labels[17] = "walk through";
        }
    }

    add_figure_set(animations_, "chara_item_edit",
                   {"chara_item_edit_25",
                    "chara_item_edit_32",
                    "chara_item_edit_29",
                    "chara_item_edit_35",
                    "chara_item_edit_38",
                    "chara_item_edit_23",
                    {"chara_item_edit_4", "chara_item_edit_7", "chara_item_edit_10", "chara_item_edit_13",
                     "chara_item_edit_16"}});
    animations_.push_back({"chara_item_edit_main_25", "chara_item_edit", {30, 31}, 2.0f, true});
    add_figure_set(animations_, "MainGame",
                   {"MainGame_95 (1)",
                    "MainGame_85",
                    "MainGame_87",
                    "MainGame_94",
                    "MainGame_78",
                    "MainGame_48",
                    {"MainGame_7", "MainGame_20", "MainGame_28", "MainGame_11", "MainGame_35"}});
    add_figure_set(animations_, "crawlix",
                   {"crawlix_stand", "crawlix_u", "crawlix_d", "crawlix_l", "crawlix_r", nullptr, {}});
    const char dirs[4] = {'u', 'd', 'l', 'r'};
    for (int k = 0; k < 4; ++k) {
        for (int d = 0; d < 4; ++d) {
            std::string name = "zombies_" + std::to_string(k) + "_" + dirs[d];
            animations_.push_back({name, "zombies", {8 * k + 2 * d, 8 * k + 2 * d + 1}, 5.0f, true});
        }
    }
    animations_.push_back({"zombies_4", "zombies", {32, 33}, 5.0f, true});
    for (int k = 0; k < 5; ++k)
        animations_.push_back(
            {"bomber_enemy_" + std::to_string(k), "chara_item_edit", {18 + 2 * k, 19 + 2 * k}, 5.0f, true});

    // Effects the templates use (bombs, flames, crumbling bricks, deaths, pops) and tank loops.
    animations_.push_back({"bomb_fuse", "Main_resource", range(4, 4), 6.0f, true});
    animations_.push_back({"flame_centre", "Main_resource", range(8, 4), 8.0f, false});
    animations_.push_back({"flame_ray", "Main_resource", range(12, 4), 8.0f, false});
    animations_.push_back({"flame_tip", "Main_resource", range(16, 4), 8.0f, false});
    animations_.push_back({"flame_blocked", "Main_resource", range(20, 4), 8.0f, false});
    animations_.push_back({"brick_crumble", "Main_resource", range(24, 4), 11.0f, false});
    animations_.push_back({"enemy_die", "Main_resource", range(30, 4), 5.4f, false});
    animations_.push_back({"egg_pop", "Main_resource", range(34, 4), 11.0f, false});
    animations_.push_back({"maze_blast", "Main_resource", range(38, 4), 8.0f, false});
    animations_.push_back({"trail_marker", "Main_resource", {42, 43}, 4.0f, true});
    // The same effects under the names of the bomber round's flame and bomb objects.
    animations_.push_back({"bomb", "Main_resource", range(4, 4), 6.0f, true});
    animations_.push_back({"explo_giua", "Main_resource", range(8, 4), 8.0f, false});
    animations_.push_back({"explo_ngang", "Main_resource", range(12, 4), 8.0f, false});
    animations_.push_back({"explo_ngon", "Main_resource", range(16, 4), 8.0f, false});
    animations_.push_back({"explo_add", "Main_resource", range(20, 4), 8.0f, false});
    animations_.push_back({"brick_anim", "Main_resource", range(24, 4), 11.0f, false});
    animations_.push_back({"tank_explosion", "tank_sprite_1", range(21, 4), 6.67f, false});
    animations_.push_back({"tank_arrival", "tank_sprite_1", {10, 11, 12}, 6.67f, true});
    animations_.push_back({"tank_shield", "tank_sprite_1", {25, 26}, 5.0f, true});
    animations_.push_back({"river_flow", "tank_sprite_1", {16, 17, 28}, 2.0f, true});

    sounds_ = {
        {"Sounds/put-bomb", 0.18f}, {"Sounds/boom", 0.7f}, {"Sounds/click", 0.06f}, {"Sounds/pop", 0.12f},
        {"Sounds/powerup", 0.35f},  {"Sounds/win", 0.9f},  {"Sounds/lose", 0.9f},   {"Sounds/shoot", 0.12f},
    };
}

const Manifest& Manifest::get() {
    static const Manifest manifest;
    return manifest;
}

int Manifest::picture_count(std::string_view name) const {
    const SheetInfo* s = sheet(name);
    return s ? s->count : 0;
}

const SheetInfo* Manifest::sheet(std::string_view name) const {
    for (const SheetInfo& s : sheets_) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const AnimationInfo* Manifest::animation(std::string_view name) const {
    for (const AnimationInfo& a : animations_) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

const SoundInfo* Manifest::sound(std::string_view name) const {
    for (const SoundInfo& s : sounds_) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

}  // namespace kb::render
