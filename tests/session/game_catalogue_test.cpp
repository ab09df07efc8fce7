// A game the program has never heard of joins through its descriptor alone: the menus list it, its screens
// play their music, its route and its round figures count, whatever order the games register in.
#include "session/game_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/replay_digest.h"
#include "platform/core/engine.h"
#include "session/scene_names.h"
#include "session_test_support.h"

namespace kb::session {
namespace {

using test::tap;

/// The round manager of the small game: the figures a replay digest reports.
class TinyRound : public Behaviour {
  public:
    std::string_view class_name() const override { return "TinyRound"; }
    void write_state(nlohmann::json& out) const override { out = {{"lives", 3}}; }
};

/// A game of two screens: its play screen (with its own loop) and a screen still to come (no part).
GameDescriptor tiny_game(std::string name, int place) {
    const std::string play = name + "_play";
    return {
        .name = name,
        .screens = {{play, [](Engine& e) { e.create_object("tiny_field").add<TinyRound>(); }, "Music/tiny"},
                    {name + "_later", {}, "Music/tiny"}},
        // Its play screen, asked for by the name "Bando_Play" from the level select.
        .routes = {{screens::kTank, {screens::kLevelSelect}, play}},
        .icon_sheet = "tiny_icon",
        .select_row = SelectRow{.place = place,
                                .name = "go_" + name,
                                .text = "Tiny " + name,
                                .keys = {"9"},
                                .screen = play,
                                .kind_game = name,
                                .playing_mode = "tiny mode"},
        .round_classes = {"TinyRound"}};
}

class TinyGame : public ::testing::Test {
  protected:
    void SetUp() override {
        test::prepare(world);
        register_game(world.engine, tiny_game("tiny", 0));
        world.engine.load_scene_now(screens::kHome);
        world.step();
    }
    kb::test::TestWorld world;
};

TEST_F(TinyGame, IsReachedFromTheHomeScreenThroughTheGameSelect) {
    tap(world, "Kabloom");
    world.run(0.5f);
    ASSERT_EQ(world.engine.screen_name(), screens::kGameSelect);
    EXPECT_EQ(test::text_of(world.engine, "go_tiny"), "Tiny tiny");
    const GameObject& icon = test::shown(world.engine, "go_tiny_img");
    ASSERT_NE(icon.sprite(), nullptr);
    EXPECT_EQ(icon.sprite()->sheet, "tiny_icon");

    // Its icon and its text both open it, and tell the session which game is on.
    for (const char* control : {"go_tiny_img", "go_tiny"}) {
        SCOPED_TRACE(control);
        world.engine.load_scene_now(screens::kGameSelect);
        world.step();
        test::session().kind_game = "kabloom";
        tap(world, control);
        world.step();
        EXPECT_EQ(world.engine.screen_name(), "tiny_play");
        EXPECT_NE(world.engine.find("tiny_field"), nullptr);
        EXPECT_EQ(test::session().kind_game, "tiny");
        EXPECT_EQ(test::session().playing_mode, "tiny mode");
        EXPECT_EQ(world.engine.audio().music(), "Music/tiny");
    }
}

TEST_F(TinyGame, ItsKeyPressesItsRow) {
    world.engine.load_scene_now(screens::kGameSelect);
    world.step();
    world.engine.input().queue(KeyEvent{"9", true});
    world.step();
    world.engine.input().queue(KeyEvent{"9", false});
    world.run(0.2f);
    EXPECT_EQ(world.engine.screen_name(), "tiny_play");
}

TEST_F(TinyGame, ItsRouteItsPlaceholderAndItsRoundFiguresCount) {
    EXPECT_EQ(world.engine.scenes().resolve(screens::kTank, screens::kLevelSelect), "tiny_play");
    // Elsewhere the name builds its own screen, which no game here has.
    EXPECT_EQ(world.engine.scenes().resolve(screens::kTank, screens::kHome), "");

    world.engine.load_scene_now("tiny_play");
    world.step();
    const nlohmann::ordered_json digest = app::state_digest(world.engine)["digest"];
    EXPECT_EQ(digest["figures"]["TinyRound"]["lives"], 3);

    // A screen without a part is a placeholder with a way home, and still plays the game's loop.
    world.engine.load_scene_now("tiny_later");
    world.step();
    EXPECT_TRUE(world.engine.log().contains("Placeholder screen \"tiny_later\": coming soon"));
    EXPECT_EQ(test::text_of(world.engine, "coming_soon"), "Coming soon");
    EXPECT_EQ(world.engine.audio().music(), "Music/tiny");
    // A resize lays the placeholder out again for the new screen.
    Screen asked = world.engine.screen();
    asked.width = 800;
    asked.height = 600;
    world.engine.resize_screen(asked);
    world.step();
    GameObject* home = world.engine.find("btn_home");
    ASSERT_TRUE(home != nullptr && home->ui() != nullptr);
    EXPECT_FLOAT_EQ(home->ui()->anchored_position.y, -0.2f * 600.0f);
    EXPECT_FLOAT_EQ(home->ui()->size.y, 0.12f * 600.0f);
    tap(world, "btn_home");
    world.step();
    EXPECT_EQ(world.engine.screen_name(), screens::kHome);
}

/// What the menus and the replay learn from the games registered, in one order or another.
struct Learned {
    std::vector<std::string> rows;
    std::vector<std::string> classes;
    std::string routed;
    std::vector<std::string> shared_screen;
};

Learned learn(bool reversed) {
    kb::test::TestWorld world;
    test::prepare(world);
    GameDescriptor a = tiny_game("alpha", 2);
    GameDescriptor b = tiny_game("beta", 1);
    b.round_classes = {"BetaRound"};
    // Both add a part to the level select; the lower rank runs first whoever registers first.
    a.screens.push_back({screens::kLevelSelect, [](Engine& e) { e.create_object("alpha_part"); }, "", 2});
    b.screens.push_back({screens::kLevelSelect, [](Engine& e) { e.create_object("beta_part"); }, "", 1});
    if (reversed)
        std::swap(a, b);
    register_game(world.engine, a);
    register_game(world.engine, b);

    Learned l;
    for (const SelectRow& row : games_of(world.engine).select_rows())
        l.rows.push_back(row.name);
    l.classes = games_of(world.engine).round_classes();
    l.routed = world.engine.scenes().resolve(screens::kTank, screens::kLevelSelect);
    world.engine.load_scene_now(screens::kLevelSelect);
    for (const GameObject* o : world.engine.objects()) {
        if (o->name() == "alpha_part" || o->name() == "beta_part" || o->name() == "Default_Group")
            l.shared_screen.push_back(o->name());
    }
    return l;
}

TEST(GameCatalogue, WhatTheGamesRegisterAnswersTheSameInEveryOrder) {
    const Learned forward = learn(false);
    const Learned backward = learn(true);
    EXPECT_EQ(forward.rows, (std::vector<std::string>{"go_beta", "go_alpha"}));
    EXPECT_EQ(forward.classes, (std::vector<std::string>{"BetaRound", "TinyRound"}));
    // Two games claim the same name from the same screen: the first by game name wins.
    EXPECT_EQ(forward.routed, "alpha_play");
    EXPECT_EQ(forward.shared_screen, (std::vector<std::string>{"Default_Group", "beta_part", "alpha_part"}));
    EXPECT_EQ(backward.rows, forward.rows);
    EXPECT_EQ(backward.classes, forward.classes);
    EXPECT_EQ(backward.routed, forward.routed);
    EXPECT_EQ(backward.shared_screen, forward.shared_screen);
}

}  // namespace
}  // namespace kb::session
