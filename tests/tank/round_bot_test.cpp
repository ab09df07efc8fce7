/*
 * Plays whole tank rounds through the real scenes with a simple keyboard bot, once on a small open
 * level and once on the bundled first level. The test registers the app, writes the level where
 * the simulated server will serve it, and clicks its way from the game select into the round. Then
 * the bot turns the player's and enemies' positions into key events, one decision per frame, until
 * the win board shows. Reward boards are answered on the way, and at the end the next level is
 * opened.
 */
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/register_all.h"
#include "platform/services/preferences.h"
#include "platform/services/simulated_ad_network.h"
#include "session/dont_destroy_manager.h"
#include "support/test_world.h"
#include "tank/gen_stone.h"
#include "tank/player.h"

namespace kb::tank {
namespace {

/// An open level with a few brick walls: 11 enemies to come, 14 in all.
constexpr const char* kBotLevel =
    "+bot-6-18-3-10-11- // a short round for the bot\n# brick\n+4-1-2-10-11\n+8-3-4-8-9\n# grass\n+6-0-12\n";

/// Plays the tank round with the keyboard only: chases the nearest running enemy along one axis, turns to
/// it once in line, and keeps the fire key held.
class KeyboardBot {
  public:
    // Only a reference is kept, so the world must outlive the bot.
    KeyboardBot(kb::test::TestWorld& world) : w_(world) {}

    void press(const std::string& key) { w_.engine.input().queue(KeyEvent{key, true}); }
    void release(const std::string& key) { w_.engine.input().queue(KeyEvent{key, false}); }

    /// One decision and one frame.
    void tick() {
        player* p = player::instances.get();
        // Without a player both wishes are empty, so the code below lets go of whatever keys are
        // still held.
        const bool fire = p && !towards_castle(*p);
        // Events are sent only when the wish changes; in between the key simply stays down.
        if (fire != fire_held_) {
            fire ? press("Space") : release("Space");
            fire_held_ = fire;
        }
        std::string want = p ? choose(*p) : "";
        // The old direction is released before the new one is pressed, so the bot never holds two
        // directions at once.
        if (want != held_) {
            if (!held_.empty())
                release(held_);
            if (!want.empty())
                press(want);
            held_ = want;
        }
        w_.step(1);
    }

  private:
    /// A shell fired now would fly into the castle (and on to the eagle).
    static bool towards_castle(const player& p) {
        // The castle is centred on x = 13. A downward shot is held back within 2.6 units of that
        // column, a sideways one only at y 3.6 or lower and when it points to the middle; upward
        // shots are always allowed.
        const Vec3 me = p.game_object().position();
        const std::string& f = p.bullet_direction;
        if (f == "D")
            return std::fabs(me.x - 13.0f) < 2.6f;
        if (me.y > 3.6f)
            return false;
        return (f == "R" && me.x < 13.0f) || (f == "L" && me.x > 13.0f);
    }

    std::string choose(player& p) {
        const Vec3 me = p.game_object().position();
        GameObject* target = nullptr;
        float best = 1e9f;
        // Finds the nearest enemy by the sum of both axis distances, as the tank cannot drive
        // diagonally. Empty references and objects not named "enemy" are passed over.
        for (auto& r : p.list_enemy) {
            GameObject* e = r.get();
            if (!e || e->name() != "enemy")
                continue;
            Vec3 q = e->position();
            float d = std::fabs(q.x - me.x) + std::fabs(q.y - me.y);
            if (d < best) {
                best = d;
                target = e;
            }
        }
        if (me.y < 5.0f)
            return "Up";  // out of the castle's rows first
        if (!target)
            return "";
        const Vec3 q = target->position();
        // Closes the x gap first, then turns up or down. From (9, 9) with a target at (20, 15) the
        // answer is Right until x is within 0.9 of 20, then Up.
        if (std::fabs(q.x - me.x) < 0.9f)
            return q.y > me.y ? "Up" : "Down";
        if (std::fabs(q.y - me.y) < 0.9f)
            return q.x > me.x ? "Right" : "Left";
        return q.x > me.x ? "Right" : "Left";
    }

    kb::test::TestWorld& w_;
    std::string held_;
    bool fire_held_ = false;
};

// The text may sit on a child of the button. Hidden buttons are skipped, so a label on a closed
// board is not found; the result is null when nothing matches.
GameObject* button_labelled(Engine& e, const std::string& text) {
    for (GameObject* o : e.canvas_order()) {
        const TextLabel* t = o->label_in_self_or_children();
        if (o->button() && o->active_in_hierarchy() && t && t->text == text)
            return o;
    }
    return nullptr;
}

void click(kb::test::TestWorld& w, GameObject& button) {
    // Press and release go into separate frames at the same point, as in a real click.
    const Vec2 at = w.engine.screen_rect(button).centre;
    w.engine.input().queue(PointerEvent{PointerEventKind::down, 0, at});
    w.step(1);
    w.engine.input().queue(PointerEvent{PointerEventKind::up, 0, at});
    w.step(1);
}

// Gives an empty string if the file cannot be opened.
std::string bundled_level_1() {
    std::ifstream in(std::string(KABLOOM_DATA_DIR) + "/A_armorix/1.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct BotRound {
    const char* name;
    std::string level_text;
};

class RoundBot : public ::testing::TestWithParam<BotRound> {};

INSTANTIATE_TEST_SUITE_P(Levels, RoundBot,
                         ::testing::Values(BotRound{"open_level", kBotLevel},
                                           BotRound{"bundled_level_1", bundled_level_1()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RoundBot, PlaysARoundFromTheGameSelectToTheWinBoardAndOnToTheNextLevel) {
    kb::test::TestWorld w(7);
    app::register_all(w.engine);
    w.write_server_file("A_armorix/1.txt", GetParam().level_text);
    // Spare lives, so that a few hits do not end the bot's round.
    w.prefs().set_int("life", 9);
    w.engine.load_scene_now("Home");
    w.step(2);
    w.engine.load_scene("home_bomb");
    w.step(2);
    GameObject* tank_button = button_labelled(w.engine, "Armorix");
    ASSERT_NE(tank_button, nullptr);
    click(w, *tank_button);
    w.step(3);
    ASSERT_EQ(w.engine.screen_name(), "Bando_Play");
    session::DontDestroy_manager* s = session::DontDestroy_manager::instances.get();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind_game, "tank");

    KeyboardBot bot(w);
    int rewards = 0;
    bool won = false;
    // 36000 frames are ten minutes at 60 frames a second, the limit that keeps a stuck bot from
    // running for ever.
    for (int frame = 0; frame < 60 * 600 && !won; ++frame) {
        player* p = player::instances.get();
        ASSERT_NE(p, nullptr);
        if (p->go_game_win && p->go_game_win->active_self()) {
            won = true;
            break;
        }
        ASSERT_FALSE(p->go_game_over && p->go_game_over->active_self())
            << "the bot lost at frame " << frame << (p->eagle_is_shooted ? ": the eagle fell" : ": no lives left");
        // The bot does not tick while this board is up; the click steps the frames itself, and an
        // advert that opens is finished at once.
        if (p->go_reward && p->go_reward->active_self()) {
            GameObject* ok = button_labelled(w.engine, "OK");
            ASSERT_NE(ok, nullptr);
            click(w, *ok);
            if (w.ads().showing())
                w.ads().finish();
            ++rewards;
            continue;
        }
        bot.tick();
    }
    ASSERT_TRUE(won) << "no win within 10 minutes of play";
    player& p = *player::instances.get();
    EXPECT_TRUE(p.list_enemy.empty());
    EXPECT_EQ(p.so_luong_enemy, 0);
    // The level has already moved on when the win board shows, before the button is pressed.
    EXPECT_EQ(p.level, 2);
    EXPECT_EQ(w.prefs().get_int("level"), 2);
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f);
    std::cout << "[ bot      ] won at " << w.engine.time().frame_count << " frames, " << p.life_int
              << " lives left, " << rewards << " rewarded lives\n";

    GameObject* next = button_labelled(w.engine, "Next Level");
    ASSERT_NE(next, nullptr);
    click(w, *next);
    w.step(3);
    // The session object fetched in the first round is still valid here, since it outlives the
    // change of scene, while the player is fetched afresh.
    EXPECT_EQ(s->level, 2);
    ASSERT_NE(player::instances.get(), nullptr);
    EXPECT_EQ(player::instances->level, 2);
    EXPECT_FLOAT_EQ(w.engine.time().time_scale, 0.0f) << "the next round waits for the first press";
}

}  // namespace
}  // namespace kb::tank
