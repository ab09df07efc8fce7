// Losing the window's focus on each game screen: the pause board opens as P would open it, never over a
// reward, game-over or win board, and the battle plays on; the sound stops while the focus is away and the
// player's own mute setting stands when it returns.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/game_runtime.h"
#include "bomber/gameplay_manager_bomb_new.h"
#include "eggs/shooting_bando.h"
#include "maze/gameplay_manager.h"
#include "platform/core/engine.h"
#include "session/dont_destroy_manager.h"
#include "tank/player.h"

namespace kb::app {
namespace {

class FocusPause : public ::testing::Test, public test::GameRuntime {};

/// Ends the round the game's own way: the state its manager reaches, and the board it then shows.
using RoundEnd = std::function<void(Engine&)>;

template <class Manager>
RoundEnd round_end(void (*raise)(Manager&)) {
    return [raise](Engine& e) {
        Manager* m = e.find_behaviour<Manager>();
        ASSERT_NE(m, nullptr);
        raise(*m);
    };
}

/// The bomber rounds' three ends, in a round the player has started (both bomber managers keep the
/// round's state the same way).
template <class Manager>
std::vector<std::pair<const char*, RoundEnd>> bomber_ends() {
    return {
        {"rewardHelp_board", round_end<Manager>([](Manager& m) {
             m.start_game = true;
             session::DontDestroy_manager::instances.get()->life_left = 0;
         })},
        {"gameOver", round_end<Manager>([](Manager& m) {
             m.start_game = true;
             m.time_out = true;
         })},
        {"gameWin", round_end<Manager>([](Manager& m) {
             m.start_game = true;
             m.pass_level = true;
         })},
    };
}

/// An egg game's end board, shown as its controller shows it.
RoundEnd egg_board(const char* name) {
    return [name](Engine& e) {
        GameObject* board = e.find_any(name);
        ASSERT_NE(board, nullptr);
        board->set_active(true);
    };
}

TEST_F(FocusPause, ALostFocusOpensThePauseBoardOnlyWhereNoEndBoardIsUp) {
    struct Game {
        const char* scene;
        const char* pause_board;
        bool stops_clock;  ///< the map egg game holds its shots instead
        std::vector<std::pair<const char*, RoundEnd>> ends;
    };
    const Game games[] = {
        {"Bando_Play",
         "pause_board",
         true,
         {{"go_reward",
           [](Engine& e) { round_end<tank::player>([](tank::player& p) { p.display_reward = true; })(e); }},
          {"go_game_over", round_end<tank::player>([](tank::player& p) { p.game_over = true; })},
          {"go_game_win", round_end<tank::player>([](tank::player& p) {
               p.finish_status = true;
               p.time_win = 5.5f;
           })}}},
        {"bomber_Bando_Play", "setting", true, bomber_ends<bomber::GamePlay_manager_bomb_new>()},
        {"Bando_Play_new", "setting", true, bomber_ends<maze::GamePlay_manager>()},
        {"GamePlay",
         "setting",
         true,
         {{"rewardHelp_board", egg_board("rewardHelp_board")}, {"gameOver", egg_board("gameOver")}}},
        {"BanDo_Play", "setting", false, {{"gameOver", egg_board("gameOver")}}},
    };
    run(21.0f);  // the session asks for a rewarded advert after ten seconds and sees it ready ten later
    for (const Game& g : games) {
        std::vector<std::pair<const char*, RoundEnd>> cases = g.ends;
        cases.insert(cases.begin(), {nullptr, RoundEnd{}});
        for (const auto& [end_board, raise] : cases) {
            SCOPED_TRACE(std::string(g.scene) + " " + (end_board ? end_board : "in play"));
            open(g.scene);
            if (raise) {
                raise(engine());
                run(0.1f);
                ASSERT_TRUE(shown(end_board));
            }
            const float scale_before = engine().time().time_scale;
            focus(false);
            EXPECT_EQ(shown(g.pause_board), end_board == nullptr);
            if (end_board == nullptr && g.stops_clock) {
                EXPECT_EQ(engine().time().time_scale, 0.0f) << "the clock stands while the board is up";
            } else if (end_board == nullptr) {
                ASSERT_NE(eggs::shooting_bando::instances.get(), nullptr);
                EXPECT_TRUE(eggs::shooting_bando::instances.get()->isPause)
                    << "the map egg game holds its shots";
            } else {
                EXPECT_EQ(engine().time().time_scale, scale_before);
            }
            // The return leaves the board as it is: the player closes it.
            focus(true);
            EXPECT_EQ(shown(g.pause_board), end_board == nullptr);
            EXPECT_TRUE(end_board == nullptr || shown(end_board));
        }
    }
}

TEST_F(FocusPause, TheBattlePlaysOnWithTheSoundSilenced) {
    open("play_multi", 0.5f);
    const int frame = engine().time().frame_count;
    focus(false);
    run(0.5f);
    EXPECT_EQ(engine().time().time_scale, 1.0f);
    EXPECT_FALSE(shown("pause_board"));
    EXPECT_GT(engine().time().frame_count, frame);
    EXPECT_TRUE(engine().audio().silenced());
    focus(true);
    EXPECT_FALSE(engine().audio().silenced());
}

TEST_F(FocusPause, TheReturnKeepsTheStoredMuteSetting) {
    open("bomber_Bando_Play", 0.5f);
    GameObject* mute = engine().find("sound_Btn");
    ASSERT_NE(mute, nullptr);
    for (int round = 0; round < 2; ++round) {
        const bool muted = engine().audio().paused();
        SCOPED_TRACE(muted ? "sound muted" : "sound on");
        focus(false);
        EXPECT_TRUE(engine().audio().silenced());
        focus(true);
        EXPECT_EQ(engine().audio().silenced(), muted) << "the return applies the setting, not sound on";
        mute->button()->on_click();
        ASSERT_NE(engine().audio().paused(), muted);
    }
}

}  // namespace
}  // namespace kb::app
