// A gamepad plays the games through the window's own input path: SDL's virtual joystick (no device
// needed) is plugged in while a game runs, and its d-pad, left stick, A and Start work the game's
// direction, fire or bomb and pause controls, as the arrow keys, Space and Escape do; on boards and menus
// the d-pad moves the highlight, A presses it and B goes back.
#include <functional>
#include <map>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "battle/match/real_round/player_1_action.h"
#include "battle/match/real_round/player_1_gen_stone.h"
#include "bomber/bomber_play_new.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "eggs/game_play_controller.h"
#include "kit/key_navigator.h"
#include "platform/sdl/window.h"
#include "session/dont_destroy_manager.h"
#include "support/test_world.h"
#include "tank/gen_stone.h"
#include "tank/player.h"

namespace kb {
namespace {

/// A virtual game controller, attached and detached inside the window's loop.
class VirtualPad {
  public:
    ~VirtualPad() { unplug(); }

    /// Plugs the pad in; the window hears of it on its next event poll.
    bool plug_in() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index < 0)
            return false;
        index_ = index;
        joystick_ = SDL_JoystickOpen(index);
        return joystick_ != nullptr;
    }
    void unplug() {
        if (joystick_ != nullptr)
            SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0)
            SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }

  private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

/// Runs the real window loop on SDL's offscreen driver with the whole program's screens, one fixed 1/60 s
/// game frame per window frame. `at[n]` runs before frame n (a scene load, a pad action or a check).
class PadPlay {
  public:
    using Step = std::function<void()>;

    PadPlay() {
        app::register_all(world.engine);
        // The offscreen window never has the input focus, and SDL holds back pad events from a window
        // without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }

    /// Runs the steps; the loop ends after the last one, or earlier when the game quits. Returns the
    /// frames run.
    int run_until_quit(const std::map<int, Step>& at) {
        int last = at.empty() ? 0 : at.rbegin()->first;
        sdl::WindowOptions options;
        options.width = 960;
        options.height = 540;
        options.max_frames = last + 1;
        int frame = 0;
        const int rc = sdl::run_window(world.engine, options, [&](float) {
            if (auto it = at.find(frame); it != at.end())
                it->second();
            world.step(1);
            ++frame;
        });
        pad.unplug();
        EXPECT_EQ(rc, 0);
        return frame;
    }
    void run(const std::map<int, Step>& at) {
        const int frames = run_until_quit(at);
        ASSERT_EQ(frames, at.empty() ? 1 : at.rbegin()->first + 1);
    }

    kb::test::TestWorld world;
    VirtualPad pad;
};

void plug(PadPlay& p) {
    ASSERT_TRUE(p.pad.plug_in()) << SDL_GetError();
}

bool shown(Engine& e, const char* name) {
    GameObject* o = e.find_any(name);
    return o != nullptr && o->active_in_hierarchy();
}

TEST(Gamepad, DrivesTheTankPluggedInDuringTheRound) {
    PadPlay p;
    Engine& e = p.world.engine;
    float y_before = 0.0f;
    p.run({
        {0, [&] { e.load_scene("Home"); }},
        {5, [&] { e.load_scene("Bando_Play"); }},
        {30,
         [&] {
             ASSERT_NE(tank::player::instances.get(), nullptr);
             ASSERT_TRUE(tank::gen_stone::instances->gen_stone_finish);
             plug(p);
         }},
        // The d-pad drives the tank up.
        {35,
         [&] {
             y_before = tank::player::instances->game_object().position().y;
             p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
         }},
        {60, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false); }},
        {80,
         [&] {
             EXPECT_GT(tank::player::instances->game_object().position().y, y_before + 1.0f);
             EXPECT_EQ(tank::player::instances->move_kind, "no") << "let go, the tank stops";
             // A fires.
             p.pad.button(SDL_CONTROLLER_BUTTON_A, true);
         }},
        {84,
         [&] {
             EXPECT_TRUE(tank::player::instances->shoot_status);
             EXPECT_GE(tank::player::instances->total_bullet, 1);
             p.pad.button(SDL_CONTROLLER_BUTTON_A, false);
         }},
        // The left stick turns it to the left.
        {88,
         [&] {
             EXPECT_FALSE(tank::player::instances->shoot_status);
             p.pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
         }},
        {92, [&] { p.pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }},
        // Start opens the pause board.
        {96,
         [&] {
             EXPECT_EQ(tank::player::instances->bullet_direction, "L");
             p.pad.button(SDL_CONTROLLER_BUTTON_START, true);
         }},
        {98, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_START, false); }},
        {102,
         [&] {
             EXPECT_TRUE(shown(e, "pause_board"));
             EXPECT_EQ(e.time().time_scale, 0.0f);
             // Behind the board the d-pad does nothing.
             p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
         }},
        {106, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); }},
        // Start again closes the board and play goes on.
        {108,
         [&] {
             EXPECT_EQ(tank::player::instances->move_kind, "no");
             EXPECT_EQ(e.time().time_scale, 0.0f);
             p.pad.button(SDL_CONTROLLER_BUTTON_START, true);
         }},
        {110, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_START, false); }},
        {114,
         [&] {
             EXPECT_FALSE(shown(e, "pause_board"));
             EXPECT_EQ(e.time().time_scale, 1.0f);
         }},
    });
}

TEST(Gamepad, DrivesTheBomber) {
    PadPlay p;
    Engine& e = p.world.engine;
    Vec3 start{};
    p.run({
        {0, [&] { e.load_scene("Home"); }},
        {5, [&] { e.load_scene("bomber_Bando_Play"); }},
        {20, [&] { plug(p); }},
        // A release stops the walk at the next cell once the round is 2 s old.
        {150,
         [&] {
             ASSERT_NE(bomber::bomber_play_new::instances.get(), nullptr);
             start = bomber::bomber_play_new::instances->game_object().position();
             p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
         }},
        {152, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); }},
        {220,
         [&] {
             const Vec3 now = bomber::bomber_play_new::instances->game_object().position();
             EXPECT_EQ(now.x, start.x + 1.0f) << "one cell to the right";
             // The stick walks back.
             p.pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
         }},
        {222, [&] { p.pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }},
        {260,
         [&] {
             EXPECT_EQ(bomber::bomber_play_new::instances->game_object().position(), start) << "back";
             // Pushed up (its y grows downward) it walks up a cell.
             p.pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
         }},
        {262, [&] { p.pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0); }},
        {290,
         [&] {
             const Vec3 now = bomber::bomber_play_new::instances->game_object().position();
             EXPECT_EQ(now, (Vec3{start.x, start.y + 1.0f, start.z})) << "one cell up";
             p.pad.button(SDL_CONTROLLER_BUTTON_A, true);
         }},
        {292,
         [&] {
             p.pad.button(SDL_CONTROLLER_BUTTON_A, false);
             EXPECT_EQ(bomber::GamePlay_manager_bomb_new::instances->bomb_count, 1) << "A puts a bomb";
         }},
        {295, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_START, true); }},
        {297, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_START, false); }},
        {300,
         [&] {
             EXPECT_TRUE(shown(e, "setting"));
             EXPECT_EQ(e.time().time_scale, 0.0f);
         }},
    });
}

TEST(Gamepad, PausesTheEggShooter) {
    PadPlay p;
    Engine& e = p.world.engine;
    p.run({
        {0, [&] { e.load_scene("Home"); }},
        {5, [&] { e.load_scene("GamePlay"); }},
        {20, [&] { plug(p); }},
        {25,
         [&] {
             ASSERT_NE(eggs::GamePlayController::instances.get(), nullptr);
             EXPECT_FALSE(shown(e, "setting"));
             p.pad.button(SDL_CONTROLLER_BUTTON_START, true);
         }},
        {27, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_START, false); }},
        {30,
         [&] {
             EXPECT_TRUE(shown(e, "setting"));
             EXPECT_EQ(e.time().time_scale, 0.0f);
         }},
    });
}

TEST(Gamepad, PlaysTheBattle) {
    // Player 1's device with its map built and no server to talk to: the pad walks, bombs and pauses as on
    // every other game (play goes on under the pause board).
    PadPlay p;
    Engine& e = p.world.engine;
    p.run({
        {0, [&] { e.load_scene("Home"); }},
        {5, [&] { e.load_scene("play_multi"); }},
        {8,
         [&] {
             ASSERT_NE(battle::player_1_gen_stone::instances.get(), nullptr);
             battle::player_1_gen_stone::instances->generate();
         }},
        {20, [&] { plug(p); }},
        {25, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true); }},
        {27,
         [&] {
             ASSERT_NE(battle::player_1_action::instances.get(), nullptr);
             EXPECT_TRUE(battle::player_1_action::instances->walker.move_up);
             p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
         }},
        {60, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_A, true); }},
        {62,
         [&] {
             p.pad.button(SDL_CONTROLLER_BUTTON_A, false);
             EXPECT_EQ(battle::player_1_action::instances->bombs_placed, 1) << "A puts a bomb";
         }},
        {65, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_START, true); }},
        {67, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_START, false); }},
        {70,
         [&] {
             EXPECT_TRUE(shown(e, "go_pause_board"));
             EXPECT_EQ(e.screen_name(), "play_multi");
         }},
    });
}

std::string highlighted(Engine& e) {
    const kit::KeyNavigator* n = kit::KeyNavigator::instances.get();
    if (n != nullptr && &n->engine() != &e)
        n = nullptr;
    const GameObject* h = n != nullptr ? n->highlighted() : nullptr;
    return h != nullptr ? h->name() : std::string("none");
}

TEST(Gamepad, PlaysFromHomeToATankGameOverAndBackHomeToQuit) {
    // The keyboard-free run of the whole loop: A on Home and the game select, a lost tank round, A on
    // Replay, Start for the pause board, the d-pad to "Go Home", B on Home for the quit board, A on Quit.
    PadPlay p;
    Engine& e = p.world.engine;
    auto tap = [&p](SDL_GameControllerButton b, int at, std::map<int, PadPlay::Step>& steps) {
        steps[at] = [&p, b] { p.pad.button(b, true); };
        steps[at + 2] = [&p, b] { p.pad.button(b, false); };
    };
    std::map<int, PadPlay::Step> steps;
    steps[0] = [&] { e.load_scene("Home"); };
    steps[5] = [&] { plug(p); };
    steps[10] = [&] { EXPECT_EQ(highlighted(e), "Kabloom"); };
    tap(SDL_CONTROLLER_BUTTON_A, 12, steps);
    steps[30] = [&] {
        EXPECT_EQ(e.screen_name(), "home_bomb");
        EXPECT_EQ(highlighted(e), "go_tank");
    };
    tap(SDL_CONTROLLER_BUTTON_A, 32, steps);
    steps[70] = [&] {
        ASSERT_EQ(e.screen_name(), "Bando_Play");
        ASSERT_TRUE(tank::gen_stone::instances->gen_stone_finish);
    };
    // The tank turns to its own castle and shoots the eagle.
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 72, steps);
    steps[80] = [&] { p.pad.button(SDL_CONTROLLER_BUTTON_A, true); };
    steps[260] = [&] { p.pad.button(SDL_CONTROLLER_BUTTON_A, false); };
    steps[290] = [&] {
        EXPECT_TRUE(shown(e, "go_game_over"));
        EXPECT_EQ(highlighted(e), "replay");
    };
    tap(SDL_CONTROLLER_BUTTON_A, 292, steps);
    steps[330] = [&] {
        EXPECT_EQ(e.screen_name(), "Bando_Play");
        EXPECT_FALSE(shown(e, "go_game_over")) << "a new round";
    };
    tap(SDL_CONTROLLER_BUTTON_START, 332, steps);
    steps[350] = [&] {
        EXPECT_TRUE(shown(e, "pause_board"));
        EXPECT_EQ(highlighted(e), "go_conti_play");
    };
    // "Go Home" sits under Replay, left of Continue (under Continue lie the device's own settings).
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 352, steps);
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 356, steps);
    steps[360] = [&] { EXPECT_EQ(highlighted(e), "go_home"); };
    tap(SDL_CONTROLLER_BUTTON_A, 362, steps);
    steps[390] = [&] {
        EXPECT_EQ(e.screen_name(), "Home");
        EXPECT_FALSE(shown(e, "quit_board"));
    };
    tap(SDL_CONTROLLER_BUTTON_B, 392, steps);
    steps[400] = [&] {
        EXPECT_TRUE(shown(e, "quit_board"));
        EXPECT_EQ(highlighted(e), "quit_yes");
    };
    tap(SDL_CONTROLLER_BUTTON_A, 402, steps);
    steps[500] = [] { ADD_FAILURE() << "the window loop should have ended at Quit"; };
    const int frames = p.run_until_quit(steps);
    EXPECT_TRUE(e.quit_requested());
    EXPECT_LT(frames, 410) << "Quit ends the loop as closing the window does";
}

TEST(Gamepad, BackOpensTheControlsBoardFromPlay) {
    PadPlay p;
    Engine& e = p.world.engine;
    p.run({
        {0, [&] { e.load_scene("Home"); }},
        {5, [&] { e.load_scene("bomber_Bando_Play"); }},
        {20, [&] { plug(p); }},
        {25, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_BACK, true); }},
        {27, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_BACK, false); }},
        {30,
         [&] {
             EXPECT_TRUE(shown(e, "setting")) << "through the pause board";
             EXPECT_TRUE(shown(e, "help_board"));
             EXPECT_EQ(e.time().time_scale, 0.0f);
             p.pad.button(SDL_CONTROLLER_BUTTON_B, true);
         }},
        {32, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_B, false); }},
        {35,
         [&] {
             EXPECT_FALSE(shown(e, "help_board"));
             EXPECT_TRUE(shown(e, "setting"));
             p.pad.button(SDL_CONTROLLER_BUTTON_B, true);
         }},
        {37, [&] { p.pad.button(SDL_CONTROLLER_BUTTON_B, false); }},
        {40,
         [&] {
             EXPECT_FALSE(shown(e, "setting")) << "B closes the pause board too";
             EXPECT_EQ(e.time().time_scale, 1.0f);
         }},
    });
}

}  // namespace
}  // namespace kb
