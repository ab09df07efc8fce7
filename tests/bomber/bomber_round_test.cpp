// A whole round played through the keyboard by a scripted bot that reads the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "bomber/blast_rays.h"
#include "bomber/bomb_explotion.h"
#include "bomber_fixture.h"
#include "platform/core/numeric.h"
#include "platform/services/preferences.h"

namespace kb::bomber::testing {
namespace {

using Cell = std::pair<int, int>;

/// Plays the round cell by cell with the arrow keys and Space: flee from blasts and enemies, hunt the
/// enemies with bombs (breaking bricks when none can be reached), then walk into the open gate.
class Bot {
  public:
    Bot(Engine& engine, bomber_play_new& player, GamePlay_manager_bomb_new& manager)
        : engine_(engine), player_(player), manager_(manager) {}

    /// One frame of play; false when the bot has nothing more to do.
    void frame() {
        if (pending_release_) {
            engine_.input().queue(KeyEvent{*pending_release_, false});
            pending_release_.reset();
            return;
        }
        if (player_.walker.move_status || !player_.can_move)
            return;
        decide();
    }
    int bombs_placed = 0;

  private:
    const TileBank& bank() const { return *player_.tileBank; }
    Cell me() const {
        const Vec3 p = player_.game_object().position();
        return {round_half_even(p.x), round_half_even(p.y)};
    }
    /// Enterable for good: the short walk-through after putting a bomb does not count.
    bool passable(Cell c) const {
        return tile::bomber_may_enter(tile_at(bank(), c.first, c.second), player_.di_xuyen_store == 1);
    }
    bool shown(Cell c) const {
        const GameObject* t = tile_at(bank(), c.first, c.second);
        return t == nullptr || t->active_self();
    }
    std::vector<Cell> bombs() const {
        std::vector<Cell> out;
        for (GameObject* o : engine_.objects()) {
            if (!o->is_destroyed() && o->get<bomb_explotion>()) {
                const Vec3 p = o->position();
                out.push_back({truncate_to_int(p.x), truncate_to_int(p.y)});
            }
        }
        return out;
    }
    std::set<Cell> blast_of(Cell bomb, int length) const {
        std::set<Cell> out{bomb};
        BlastRays::cross(bank(), bomb.first, bomb.second, length, [&](int c, int r, FlameKind kind, float) {
            if (kind != FlameKind::effect)
                out.insert({c, r});
        });
        return out;
    }
    /// Cells that a live bomb (or one put at `extra_bomb`) will blast, and the cells burning now.
    std::set<Cell> danger(std::optional<Cell> extra_bomb = std::nullopt) const {
        std::set<Cell> out;
        std::vector<Cell> all = bombs();
        if (extra_bomb)
            all.push_back(*extra_bomb);
        for (Cell b : all) {
            auto s = blast_of(b, manager_.bom_dai);
            out.insert(s.begin(), s.end());
        }
        auto f = flames();
        out.insert(f.begin(), f.end());
        return out;
    }
    /// Cells burning now.
    std::set<Cell> flames() const {
        std::set<Cell> out;
        for (GameObject* f : engine_.find_all_with_tag("explo")) {
            const Vec3 p = f->position();
            out.insert({round_half_even(p.x), round_half_even(p.y)});
        }
        return out;
    }
    std::vector<Vec3> enemy_positions() const {
        std::vector<Vec3> out;
        for (GameObject* e : engine_.find_all_with_tag("enemy"))
            out.push_back(e->position());
        return out;
    }
    bool near_enemy(Cell c, float reach = 1.6f) const {
        for (Vec3 p : enemy_positions()) {
            if (std::fabs(p.x - c.first) + std::fabs(p.y - c.second) < reach)
                return true;
        }
        return false;
    }
    /// Breadth-first search from here over enterable cells that `ok` allows; the first step towards the
    /// nearest cell where `goal` holds, and the path length, or none.
    template <class Ok, class Goal>
    std::optional<std::pair<Cell, int>> search(Ok ok, Goal goal) const {
        const Cell start = me();
        std::map<Cell, Cell> first;
        std::map<Cell, int> dist;
        std::deque<Cell> queue{start};
        dist[start] = 0;
        while (!queue.empty()) {
            Cell c = queue.front();
            queue.pop_front();
            if (c != start && goal(c))
                return std::pair{first[c], dist[c]};
            if (c == start && goal(c))
                return std::pair{c, 0};
            for (Cell n : {Cell{c.first, c.second + 1}, Cell{c.first, c.second - 1},
                           Cell{c.first - 1, c.second}, Cell{c.first + 1, c.second}}) {
                if (dist.count(n) || !passable(n) || !ok(n))
                    continue;
                dist[n] = dist[c] + 1;
                first[n] = c == start ? n : first[c];
                queue.push_back(n);
            }
        }
        return std::nullopt;
    }
    void walk_to(Cell next) {
        const Cell here = me();
        const char* key = next.second > here.second   ? "Up"
                          : next.second < here.second ? "Down"
                          : next.first < here.first   ? "Left"
                                                      : "Right";
        engine_.input().queue(KeyEvent{key, true});
        pending_release_ = key;
    }
    void bomb() {
        engine_.input().queue(KeyEvent{"Space", true});
        pending_release_ = "Space";
        ++bombs_placed;
    }
    bool enemy_in_line(Cell from) const {
        auto blast = blast_of(from, manager_.bom_dai);
        for (Vec3 p : enemy_positions()) {
            for (Cell c : {Cell{truncate_to_int(p.x), truncate_to_int(p.y)},
                           Cell{truncate_to_int(p.x + 0.99f), truncate_to_int(p.y + 0.99f)}}) {
                if (blast.count(c))
                    return true;
            }
        }
        return false;
    }
    bool brick_beside(Cell c) const {
        for (Cell n : {Cell{c.first, c.second + 1}, Cell{c.first, c.second - 1}, Cell{c.first - 1, c.second},
                       Cell{c.first + 1, c.second}}) {
            const GameObject* t = tile_at(bank(), n.first, n.second);
            if (t && t->active_self() && t->name().rfind("nomoveB_brick", 0) == 0)
                return true;
        }
        return false;
    }
    /// A bomb here leaves a way out to a cell outside every blast within a few steps.
    bool can_escape_after_bomb() const {
        const Cell here = me();
        auto d = danger(here);
        auto way = search([&](Cell c) { return !near_enemy(c, 1.2f) && c != here; },
                          [&](Cell c) { return d.count(c) == 0; });
        return way && way->second <= 4;
    }
    void decide() {
        const Cell here = me();
        const auto d = danger();
        const auto burning = flames();
        const bool unsafe = d.count(here) > 0 || near_enemy(here, 1.3f);
        if (unsafe) {
            // Away from blasts and enemies; failing that, out of the blasts whatever the enemies do.
            auto way = search([&](Cell c) { return !burning.count(c) && !near_enemy(c, 1.0f); },
                              [&](Cell c) { return d.count(c) == 0 && !near_enemy(c); });
            if (!way)
                way = search([&](Cell c) { return !burning.count(c) && !near_enemy(c, 0.7f); },
                             [&](Cell c) { return d.count(c) == 0; });
            if (way && way->first != here)
                walk_to(way->first);
            return;
        }
        auto safe_step = [&](Cell c) { return d.count(c) == 0 && !near_enemy(c); };
        const bool free_bomb = manager_.bomb_count < manager_.bom_max;
        if (player_.enemy_remain == 0) {
            auto way = search(safe_step, [&](Cell c) {
                const GameObject* t = tile_at(bank(), c.first, c.second);
                return t && t->name() == tile::gate_open;
            });
            if (way) {
                walk_to(way->first);
                return;
            }
        } else if (free_bomb && bombs().empty() && enemy_in_line(here) && can_escape_after_bomb()) {
            bomb();
            return;
        }
        // Hunt: towards a cell from which an enemy is in line; else open the field by breaking bricks.
        auto hunt = search(safe_step, [&](Cell c) { return player_.enemy_remain > 0 && enemy_in_line(c); });
        if (hunt && hunt->first != here) {
            walk_to(hunt->first);
            return;
        }
        if (free_bomb && bombs().empty() && brick_beside(here) && can_escape_after_bomb()) {
            bomb();
            return;
        }
        // Break the way towards the nearest enemy (or the gate): walk to the cell before the first brick on
        // the shortest way through bricks, and bomb there.
        auto stand = before_first_brick();
        if (stand && *stand == here) {
            if (free_bomb && bombs().empty() && can_escape_after_bomb())
                bomb();
            return;
        }
        if (stand) {
            auto way = search(safe_step, [&](Cell c) { return c == *stand; });
            if (way && way->first != here) {
                walk_to(way->first);
                return;
            }
        }
        auto brick = search(safe_step, [&](Cell c) { return brick_beside(c); });
        if (brick && brick->first != here)
            walk_to(brick->first);
    }

    bool brick_cell(Cell c) const {
        const GameObject* t = tile_at(bank(), c.first, c.second);
        return t && t->active_self() && t->name().rfind("nomoveB_brick", 0) == 0;
    }
    /// On the shortest way through bricks to the nearest enemy (or the gate once no enemy is left), the
    /// cell just before the first brick; none when the way is open or there is none.
    std::optional<Cell> before_first_brick() const {
        std::set<Cell> goals;
        if (player_.enemy_remain > 0) {
            for (Vec3 p : enemy_positions())
                goals.insert({round_half_even(p.x), round_half_even(p.y)});
        } else {
            for (int i = 0; i < static_cast<int>(bank().size()); ++i) {
                if (bank()[static_cast<std::size_t>(i)]->name() == tile::gate_open)
                    goals.insert({i % grid::stride, i / grid::stride});
            }
        }
        const Cell start = me();
        std::map<Cell, Cell> from;
        std::deque<Cell> queue{start};
        from[start] = start;
        while (!queue.empty()) {
            Cell c = queue.front();
            queue.pop_front();
            if (goals.count(c)) {
                std::vector<Cell> path;
                for (Cell p = c; p != start; p = from[p])
                    path.push_back(p);
                path.push_back(start);
                std::reverse(path.begin(), path.end());
                for (std::size_t i = 1; i < path.size(); ++i) {
                    if (brick_cell(path[i]))
                        return path[i - 1];
                }
                return std::nullopt;
            }
            for (Cell n : {Cell{c.first, c.second + 1}, Cell{c.first, c.second - 1},
                           Cell{c.first - 1, c.second}, Cell{c.first + 1, c.second}}) {
                if (from.count(n) || !(passable(n) || brick_cell(n)))
                    continue;
                from[n] = c;
                queue.push_back(n);
            }
        }
        return std::nullopt;
    }

    Engine& engine_;
    bomber_play_new& player_;
    GamePlay_manager_bomb_new& manager_;
    std::optional<std::string> pending_release_;
};

class RoundTest : public BomberTest {
  public:
    using BomberTest::engine;
};

TEST_F(RoundTest, ABotPlaysLevelOneThroughTheOpenGateToTheWinBoard) {
    load_round(1);
    ASSERT_EQ(player().enemy_remain, 6);
    Bot bot(engine, player(), manager());
    run(2.1f);  // releases before two seconds do not count
    int frames = 0;
    const int limit = 300 * 60;
    while (frames < limit && !manager().gameWin->active_self() && !manager().gameOver->active_self()) {
        bot.frame();
        step(1);
        ++frames;
    }
    SCOPED_TRACE(::testing::Message()
                 << "frames " << frames << ", bombs " << bot.bombs_placed << ", enemies left "
                 << player().enemy_remain << ", lives " << session->life_left);
    ASSERT_TRUE(manager().gameWin->active_self());
    EXPECT_TRUE(manager().start_game);
    EXPECT_TRUE(player().level_pass);
    EXPECT_TRUE(player().status_gate);
    EXPECT_EQ(player().enemy_remain, 0);
    EXPECT_TRUE(enemies().empty());
    // 100 for each flame that touched an enemy: at least one per enemy.
    EXPECT_GE(session->score_int, 600);
    EXPECT_EQ(session->score_int % 100, 0);
    EXPECT_EQ(engine.time().time_scale, 0.0f);
    EXPECT_EQ(prefs().get_int("max_level_bomb"), 2);
    EXPECT_EQ(manager().gameWin->find_child("win go_lbl")->text()->text, "YOU WIN!");
    EXPECT_FALSE(manager().gameOver->active_self());

    // "Next Level" starts level 2 with the power-ups taken in this round.
    const int bom_max = prefs().get_int("bom_max");
    const int bom_dai = prefs().get_int("bom_dai");
    GameObject* next = nullptr;
    for (GameObject* o : named("win go_next")) {
        if (o->active_in_hierarchy())
            next = o;
    }
    ASSERT_NE(next, nullptr);
    const Vec2 at = engine.screen_rect(*next).centre;
    engine.input().queue(PointerEvent{PointerEventKind::down, 0, at});
    step(1);
    engine.input().queue(PointerEvent{PointerEventKind::up, 0, at});
    step(2);
    EXPECT_EQ(session->level_bomb, 2);
    EXPECT_EQ(player().enemy_remain, 6);
    EXPECT_EQ(manager().bom_max, bom_max < 3 ? 2 : bom_max);
    EXPECT_EQ(manager().bom_dai, bom_dai < 2 ? 1 : bom_dai);
    EXPECT_EQ(engine.time().time_scale, 1.0f);
    EXPECT_FALSE(manager().gameWin->active_self());
}

}  // namespace
}  // namespace kb::bomber::testing
