// Every art and sound name the games ask for exists, with the pictures the game rules index.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/battle_module.h"
#include "bomber/bomber_module.h"
#include "eggs/eggs_module.h"
#include "maze/maze_module.h"
#include "platform/core/engine.h"
#include "platform/render/art_generator.h"
#include "platform/render/asset_registry.h"
#include "platform/render/music_synth.h"
#include "platform/render/sound_synth.h"
#include "session/session_module.h"
#include "tank/tank_module.h"

namespace kb::render {
namespace {

/// Every game registers its own art (and its icon) with its module; the names below span all of them.
class GameArt : public ::testing::Environment {
  public:
    // The engine lives only for this call. The tests read the process-wide AssetRegistry instead,
    // so what registration leaves there has to outlast the engine.
    void SetUp() override {
        Engine engine;
        session::register_module(engine);
        tank::register_module(engine);
        bomber::register_module(engine);
        battle::register_module(engine);
        eggs::register_module(engine);
        maze::register_module(engine);
    }
};
// The initialiser runs before main, which puts the environment in place before the test run
// starts; its SetUp then runs ahead of the first test. GoogleTest takes ownership of the object
// and deletes it, so nothing here may.
const auto* const kGameArt = ::testing::AddGlobalTestEnvironment(new GameArt);

// One row of the check below. A sheet may have several rows, as Main_resource does, and each is
// checked by itself.
struct SheetNeed {
    const char* sheet;
    std::vector<int> indexes;  // pictures the game code shows
};

// Indexes count from zero, and a row passes once the sheet holds more pictures than its highest
// index: 38 for tank_sprite_1 asks for at least 39. The lower indexes add nothing to the check but
// record which pictures are in use.
const SheetNeed kSheetNeeds[] = {
    {"tank_sprite_1", {0, 1, 2, 3, 5, 6, 7, 10, 11, 12, 21, 22, 23, 24, 25, 26, 29, 30, 34, 35, 36, 37, 38}},
    {"tank_sprite_element", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"sound_icon", {0, 1, 2, 3, 4}},
    {"Main_resource", {29, 45, 46, 71}},
    {"chara_item_edit", {29}},
    {"chara_item_edit_1", {0, 1, 2, 3, 17}},
    {"eggs_resource", {0, 1, 2, 3, 4, 5, 6, 7}},
    {"balls_resource", {0, 1, 2, 3, 4, 5, 6, 7}},
    {"change_texture", {0, 1}},
    {"block_stone", {0, 6}},
    {"block_fruit", {0, 19}},
    {"background_game", {0}},
    {"background_all", {0}},
    // Sheets and pictures the round templates and screens add for their own looks.
    {"Main_resource", {47, 48, 49}},
    {"bomber_flame", {0, 1, 2, 3, 4, 5}},
    {"bomber_enemy", {0, 1, 2, 3, 4}},
    {"bomber_pad", {0, 1, 2, 3, 4, 5}},
    {"ui_panel", {0, 1}},
    {"ui", {0, 3, 4, 5, 6, 7, 8, 9, 29}},
    {"tank_icon", {0}},
    {"bomber_icon", {0}},
    {"battle_icon", {0}},
    {"eggs_icon", {0}},
    {"maze_icon", {0}},
};

// A missing sheet ends the test at once, leaving later rows unchecked, while a picture out of
// range is reported and the loop goes on.
TEST(Manifest, EverySheetTheGamesIndexHasThosePictures) {
    const AssetRegistry& m = AssetRegistry::get();
    for (const SheetNeed& need : kSheetNeeds) {
        SCOPED_TRACE(need.sheet);
        ASSERT_TRUE(m.has_sheet(need.sheet));
        for (int i : need.indexes)
            EXPECT_LT(i, m.picture_count(need.sheet)) << "picture " << i;
    }
    // The maze generator cycles through exactly twenty fruit pictures, and the egg grid has eight colours.
    EXPECT_EQ(m.picture_count("block_fruit"), 20);
    // Equality rather than a minimum: a ninth picture added to either sheet fails here as well.
    EXPECT_EQ(m.picture_count("eggs_resource"), 8);
    EXPECT_EQ(m.picture_count("balls_resource"), 8);
}

TEST(Manifest, EveryFigureAnimationTheGamesNameExists) {
    // Names must match to the letter, including the " (1)" in "MainGame_95 (1)"; a later test
    // expects the bare "MainGame_95" to be unknown.
    std::vector<std::string> names = {
        "chara_item_edit_25",
        "chara_item_edit_32",
        "chara_item_edit_29",
        "chara_item_edit_35",
        "chara_item_edit_38",
        "chara_item_edit_23",
        "chara_item_edit_4",
        "chara_item_edit_7",
        "chara_item_edit_10",
        "chara_item_edit_13",
        "chara_item_edit_16",
        "chara_item_edit_main_25",
        "MainGame_85",
        "MainGame_87",
        "MainGame_94",
        "MainGame_78",
        "MainGame_95 (1)",
        "MainGame_48",
        "MainGame_7",
        "MainGame_20",
        "MainGame_28",
        "MainGame_11",
        "MainGame_35",
        "crawlix_u",
        "crawlix_d",
        "crawlix_l",
        "crawlix_r",
        "crawlix_stand",
        "zombies_4",
        // Effects and loops of the templates.
        "bomb",
        "explo_giua",
        "explo_ngang",
        "explo_ngon",
        "explo_add",
        "brick_anim",
        "enemy_die",
        "river_flow",
    };
    // Adds bomber_enemy_0 to bomber_enemy_4.
    for (int kind = 0; kind < 5; ++kind)
        names.push_back("bomber_enemy_" + std::to_string(kind));
    // Adds sixteen names, zombies_0_u to zombies_3_r. Kind 4 has a single animation without a
    // direction, so it stands in the list above as zombies_4.
    for (int kind = 0; kind < 4; ++kind)
        for (const char* dir : {"u", "d", "l", "r"})
            names.push_back("zombies_" + std::to_string(kind) + "_" + dir);
    for (const std::string& n : names)
        EXPECT_TRUE(AssetRegistry::get().has_animation(n)) << n;
}

// Lookups are exact and case-sensitive: "Sounds/boom" is found and "Sounds/Boom" is not. A
// misspelt name is therefore a missing asset, not a near match.
TEST(Manifest, SoundsTheGamesPlayExistAndUnknownNamesDoNot) {
    const AssetRegistry& m = AssetRegistry::get();
    EXPECT_TRUE(m.has_sound("Sounds/put-bomb"));
    EXPECT_TRUE(m.has_sound("Sounds/boom"));
    EXPECT_FALSE(m.has_sound("Sounds/Boom"));
    EXPECT_FALSE(m.has_sheet("Tank_sprite_1"));
    EXPECT_FALSE(m.has_animation("MainGame_95"));
    // An unknown sheet counts zero pictures instead of failing, so no index can pass a range check
    // against it.
    EXPECT_EQ(m.picture_count("no_such_sheet"), 0);
}

// Goes through whatever is registered, so a new animation is covered without being listed here.
TEST(Manifest, AnimationsShowPicturesOfTheirOwnSheet) {
    const AssetRegistry& m = AssetRegistry::get();
    for (const AnimationInfo& a : m.animations()) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE(m.has_sheet(a.sheet));
        ASSERT_FALSE(a.frames.empty());
        EXPECT_GT(a.frames_per_second, 0.0f);
        for (int f : a.frames) {
            EXPECT_GE(f, 0);
            EXPECT_LT(f, m.picture_count(a.sheet));
        }
        // Walking and idle loops move: not every frame is the same picture.
        if (a.frames.size() > 1) {
            // The lowest and highest frame differ exactly when at least two frames do: {2, 3, 4,
            // 3} gives 2 and 4 and passes, {5, 5, 5} gives 5 twice and fails.
            EXPECT_NE(*std::min_element(a.frames.begin(), a.frames.end()),
                      *std::max_element(a.frames.begin(), a.frames.end()));
        }
    }
}

TEST(Manifest, FrameAtLoopsOrHoldsTheLastFrame) {
    // At 8 frames a second each frame lasts 0.125 s and the loop of four 0.5 s. The final flag
    // chooses between looping (true) and holding the last frame (false).
    const AnimationInfo walk{"walk", "chara_item_edit", {2, 3, 4, 3}, 8.0f, true};
    const AnimationInfo die{"die", "chara_item_edit", {14, 15, 16, 17}, 6.0f, false};
    struct Case {
        const AnimationInfo* anim;
        float seconds;
        int frame;
    };
    // The times sit just beside the frame changes, clear of float rounding. For walk, 0.124 s is
    // 0.99 frames in, still the first (2); 0.126 s is 1.008, the second (3); 0.51 s is 4.08, past
    // the end and back to 2. For die, 0.6 s is 3.6 frames in, the fourth (17), which then holds. A
    // negative time shows the first frame.
    const Case cases[] = {
        {&walk, 0.0f, 2},  {&walk, 0.124f, 2}, {&walk, 0.126f, 3}, {&walk, 0.38f, 3},  {&walk, 0.51f, 2},
        {&walk, -1.0f, 2}, {&die, 0.0f, 14},   {&die, 0.6f, 17},   {&die, 100.0f, 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.anim->frame_at(c.seconds), c.frame) << c.anim->name << " at " << c.seconds;
}

TEST(ArtGenerator, EveryPictureOfEverySheetIsPaintedAtItsCellSize) {
    for (const SheetInfo& s : AssetRegistry::get().sheets()) {
        SCOPED_TRACE(s.name);
        const ArtCanvas* c = sheet_pixels(s.name);
        ASSERT_NE(c, nullptr);
        // Cell sizes in the sheet's info are in art units; k is the number of canvas pixels per
        // unit, so each cell measurement is scaled by it before touching pixels.
        const int k = art_resolution(s);
        const int cw = s.cell_width * k, ch = s.cell_height * k;
        ASSERT_EQ(c->width(), s.columns * cw);
        // The division rounds up so that a part-filled last row still gets its full height: 10
        // pictures in 4 columns take (10 + 3) / 4 = 3 rows.
        ASSERT_EQ(c->height(), (s.count + s.columns - 1) / s.columns * ch);
        for (int i = 0; i < s.count; ++i) {
            // A labelled sheet's spare pictures (an empty label) may stay empty.
            if (static_cast<int>(s.labels.size()) > i && s.labels[i].empty())
                continue;
            // Pictures fill the sheet row by row: with 4 columns, picture 5 lies in column 1 of
            // row 1.
            const int x0 = (i % s.columns) * cw, y0 = (i / s.columns) * ch;
            int visible = 0;
            // Every second pixel both ways is enough to find paint and quarters the work. The top
            // byte of a pixel is its alpha, so anything not fully transparent counts.
            for (int y = y0; y < y0 + ch; y += 2)
                for (int x = x0; x < x0 + cw; x += 2)
                    visible += (c->pixel(x, y) >> 24) > 0;
            EXPECT_GT(visible, 0) << "picture " << i << " is empty";
        }
    }
    EXPECT_EQ(sheet_pixels("no_such_sheet"), nullptr);
}

// A screen paints only the pictures it shows, one at a time: each must come out exactly as its cell of the
// whole sheet.
TEST(ArtGenerator, APicturePaintedAloneEqualsItsCellOfTheWholeSheet) {
    for (const SheetInfo& s : AssetRegistry::get().sheets()) {
        SCOPED_TRACE(s.name);
        const ArtCanvas* sheet = sheet_pixels(s.name);
        ASSERT_NE(sheet, nullptr);
        const int k = art_resolution(s);
        const int cw = s.cell_width * k, ch = s.cell_height * k;
        // Spare pictures with an empty label are not skipped here: they too must come out the same
        // both ways.
        for (int i = 0; i < s.count; ++i) {
            const ArtCanvas alone = paint_picture(s, i);
            ASSERT_EQ(alone.width(), cw);
            ASSERT_EQ(alone.height(), ch);
            // The lone picture starts at (0, 0) while its twin starts at the cell's corner in the
            // sheet, hence the offset on one side of the comparison only.
            const int x0 = (i % s.columns) * cw, y0 = (i / s.columns) * ch;
            // Mismatches are counted over every pixel, so a broken picture gives one failure with
            // its extent rather than one per pixel.
            int differing = 0;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    differing += alone.pixel(x, y) != sheet->pixel(x0 + x, y0 + y);
            EXPECT_EQ(differing, 0) << "picture " << i;
        }
    }
}

/// FNV-1a over a canvas's pixels.
std::uint64_t pixel_digest(const ArtCanvas& c) {
    // The 64-bit offset basis, the value FNV-1a starts from.
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint32_t p : c.pixels()) {
        // Mixes in a whole 32-bit pixel per step, not a byte, so the result differs from a
        // bytewise FNV-1a of the same memory. Changing the step would invalidate every digest in
        // the table below.
        h ^= p;
        // The product wraps modulo 2^64, which is well defined for unsigned integers and part of
        // the hash.
        h *= 1099511628211ull;
    }
    return h;
}

// Shapes painted within their bounds come out exactly as painted over the whole cell: every sheet's
// digest was taken from whole-cell painting. A painter changed on purpose takes its sheet's digest anew.
TEST(ArtGenerator, PaintersLimitedToTheirShapesPaintTheSamePixels) {
    struct Case {
        const char* sheet;
        std::uint64_t digest;
    };
    // A sheet without a row here is not checked by this test, so a new sheet needs its own entry.
    const Case cases[] = {
        {"sound_icon", 673922195008209962ull},
        {"ui", 3725477880193570368ull},
        {"background_game", 6036586646725150757ull},
        {"background_all", 18015810166036811046ull},
        {"tank_sprite_1", 2471534031017740201ull},
        {"tank_sprite_element", 4543399254299470870ull},
        {"tank_icon", 14744427837078668268ull},
        {"Main_resource", 4465331240817638640ull},
        {"chara_item_edit", 12640870113669953138ull},
        {"chara_item_edit_1", 2768422020065104173ull},
        {"MainGame", 12289652050668022847ull},
        {"bomber_flame", 2591185863897981290ull},
        {"bomber_enemy", 17015917996977861203ull},
        {"bomber_pad", 13286953470662368181ull},
        {"ui_panel", 7079561204266786789ull},
        {"bomber_icon", 6685524023629868228ull},
        {"battle_icon", 12158195038514715591ull},
        {"eggs_resource", 624444784579130564ull},
        {"balls_resource", 14641655026165410148ull},
        {"eggs_resource_symbols", 7828910611151113833ull},
        {"balls_resource_symbols", 7805796773534774400ull},
        {"change_texture", 5920231219737476903ull},
        {"egg_pop", 4958360833186942234ull},
        {"eggs_icon", 5715835485648259185ull},
        {"crawlix", 761731538600451025ull},
        {"zombies", 7966145755236253596ull},
        {"block_stone", 6225717188144836561ull},
        {"block_fruit", 1171491447233430329ull},
        {"maze_icon", 2785545224612965771ull},
    };
    for (const Case& c : cases) {
        const ArtCanvas* sheet = sheet_pixels(c.sheet);
        ASSERT_NE(sheet, nullptr) << c.sheet;
        // On a mismatch the failure prints the digest just computed, which is the value to enter
        // after an intended change.
        EXPECT_EQ(pixel_digest(*sheet), c.digest) << c.sheet;
    }
}

TEST(ArtGenerator, TankPicturesTellKindsApart) {
    // The player's tank, the three enemy kinds, a brick and a stone differ from each other.
    const SheetInfo& s = *AssetRegistry::get().sheet("tank_sprite_1");
    const ArtCanvas& c = *sheet_pixels("tank_sprite_1");
    const int cw = s.cell_width * art_resolution(s);
    // Samples every third pixel both ways, so pictures must differ at a sampled spot to count as
    // different. The cell width serves as the height too, which relies on the sheet's cells being
    // square.
    auto signature = [&](int index) {
        std::vector<std::uint32_t> px;
        const int x0 = (index % s.columns) * cw, y0 = (index / s.columns) * cw;
        for (int y = 0; y < cw; y += 3)
            for (int x = 0; x < cw; x += 3)
                px.push_back(c.pixel(x0 + x, y0 + y));
        return px;
    };
    const int kinds[] = {0, 5, 6, 7, 9, 13, 14, 15, 16};
    for (int a : kinds)
        for (int b : kinds)
            if (a < b) {
                // With a < b each pair is compared once and no picture with itself. The samples
                // are equally long, so a difference is always one of colour.
                EXPECT_NE(signature(a), signature(b)) << a << " vs " << b;
            }
}

TEST(SoundSynth, EveryClipIsAudibleAndTheSameEveryTime) {
    for (const SoundInfo& s : AssetRegistry::get().sounds()) {
        SCOPED_TRACE(s.name);
        std::vector<std::int16_t> a = synthesize_sound(s.name, 22050);
        // One sample of slack, because a clip's length times the rate need not be whole: 0.35 s
        // would be 7717.5 samples.
        EXPECT_NEAR(static_cast<double>(a.size()), s.seconds * 22050.0, 1.0);
        // The peak is taken in int, where the lowest 16-bit sample, -32768, has a positive
        // counterpart.
        int peak = 0;
        for (std::int16_t v : a)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 2000);
        // A second synthesis must match sample for sample, so a clip may not depend on unseeded
        // randomness or on state left by an earlier call.
        EXPECT_EQ(a, synthesize_sound(s.name, 22050));
        // Clips start and end at silence, so they never click.
        EXPECT_LT(std::abs(static_cast<int>(a.front())), 200);
        EXPECT_LT(std::abs(static_cast<int>(a.back())), 200);
    }
    // An unknown name yields an empty clip, not an error.
    EXPECT_TRUE(synthesize_sound("Sounds/nothing", 22050).empty());
}

TEST(MusicSynth, EveryLoopIsAudibleDistinctTheSameEveryTimeAndJoinsWithoutAClick) {
    std::vector<std::string> names;
    for (const MusicInfo& m : AssetRegistry::get().musics())
        names.push_back(m.name);
    // These six must be registered; further loops may be, and then go through the same checks.
    for (const char* name :
         {"Music/menu", "Music/tank", "Music/bomber", "Music/battle", "Music/maze", "Music/eggs"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    std::vector<std::vector<std::int16_t>> loops;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<std::int16_t> a = synthesize_music(name, 22050);
        // A few bars: long enough not to tire at once, short enough to make at start-up.
        EXPECT_GT(a.size(), 22050u * 5);
        // Together the bounds mean between 5 and 12 seconds at this rate, 110250 to 264600
        // samples, both ends excluded.
        EXPECT_LT(a.size(), 22050u * 12);
        int peak = 0;
        for (std::int16_t v : a)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 4000);
        EXPECT_LT(peak, 26000) << "headroom under the clips";
        EXPECT_EQ(a, synthesize_music(name, 22050));
        // The end runs into the start when the loop plays again.
        EXPECT_LT(std::abs(static_cast<int>(a.back()) - static_cast<int>(a.front())), 300);
        // Every pass adds a loop, since the checks above report without leaving the test. That
        // keeps loops and names in step, which the messages below rely on.
        loops.push_back(std::move(a));
    }
    // Starting j after i compares each pair once: six loops make 15 comparisons.
    for (std::size_t i = 0; i < loops.size(); ++i)
        for (std::size_t j = i + 1; j < loops.size(); ++j)
            EXPECT_NE(loops[i], loops[j]) << names[i] << " and " << names[j];
    EXPECT_TRUE(synthesize_music("Music/nothing", 22050).empty());
}

}  // namespace
}  // namespace kb::render
