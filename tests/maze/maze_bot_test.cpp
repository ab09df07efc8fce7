// Keyboard-only bots: they see the field through the game's state and play only with the keys a player
// has (arrows, "z", Space), so a game without a pointer starts, moves, stops and can be won.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "maze/enemy_move.h"
#include "maze/maze_art.h"
#include "maze_fixture.h"

namespace kb::maze::testing {
namespace {

using bomber::Dir;

constexpr Dir kDirs[4] = {Dir::up, Dir::down, Dir::left, Dir::right};

const char* key_of(Dir d) {
    switch (d) {
        case Dir::up:
            return "Up";
        case Dir::down:
            return "Down";
        case Dir::left:
            return "Left";
        case Dir::right:
            return "Right";
    }
    return "Up";
}

Cell next(Cell c, Dir d) {
    return {c.first + bomber::dir_dx(d), c.second + bomber::dir_dy(d)};
}

class BotTest : public MazeTest {
  protected:
    /// The bots are plain ones (no look-ahead beyond the next cell); each plays one seeded game whose field
    /// and enemy walks they clear, and the seed replays it exactly.
    explicit BotTest(std::uint64_t seed) : MazeTest(seed) {}

    /// Keep off the cells next to an enemy, not only its own and the one it walks into.
    bool wide_berth = false;

    Cell here() { return {int(std::lround(player_pos().x)), int(std::lround(player_pos().y))}; }
    /// The game is won, lost, or stands still behind a board.
    bool over() {
        return manager().pass_level || manager().gameOver->active_self() ||
               manager().rewardHelp_board->active_self() || engine.time().time_scale == 0.0f;
    }
    std::vector<Cell> enemy_cells() {
        std::vector<Cell> out;
        for (GameObject* e : enemies())
            out.push_back({int(std::lround(e->position().x)), int(std::lround(e->position().y))});
        return out;
    }

    /// One cell in direction `d` with one key press and release; true when the player got there.
    bool step_to(Dir d) {
        const Cell from = here();
        press_key(key_of(d));
        step(1);
        release_key(key_of(d));
        for (int i = 0; i < 90; ++i) {
            step(1);
            if (!figure().walker.move_status && !figure().walker.any_direction())
                break;
        }
        step(1);
        return here() == next(from, d);
    }

    /// The shortest path of cells from the player to `goal` over cells `open` lets through (the start
    /// excluded), or none.
    template <class Open>
    std::optional<std::vector<Cell>> path_to(Cell goal, Open&& open) {
        const Cell start = here();
        std::map<Cell, Cell> came;
        std::deque<Cell> todo{start};
        came[start] = start;
        while (!todo.empty()) {
            const Cell c = todo.front();
            todo.pop_front();
            if (c == goal)
                break;
            for (Dir d : kDirs) {
                const Cell n = next(c, d);
                if (!grid::on_field(n.first, n.second) || came.count(n) || !open(n))
                    continue;
                came[n] = c;
                todo.push_back(n);
            }
        }
        if (!came.count(goal))
            return std::nullopt;
        std::vector<Cell> path;
        for (Cell c = goal; c != start; c = came[c])
            path.push_back(c);
        std::reverse(path.begin(), path.end());
        return path;
    }

    /// True when an enemy stands on the cell or is walking into it (`wide`: or stands next to it).
    bool near_enemy(Cell c) {
        for (GameObject* e : enemies()) {
            if (wide_berth) {
                const Vec3 p = e->position();
                if (std::fabs(p.x - float(c.first)) + std::fabs(p.y - float(c.second)) <= 1.5f)
                    return true;
                continue;
            }
            const Vec3 p = e->position();
            const enemy_move* m = e->get<enemy_move>();
            const Cell at{int(std::lround(p.x)), int(std::lround(p.y))};
            const Cell ahead{int(std::lround(p.x + float(m ? m->chooser.xx : 0))),
                             int(std::lround(p.y + float(m ? m->chooser.yy : 0)))};
            if (at == c || ahead == c)
                return true;
        }
        return false;
    }

    /// Walks a path cell by cell; false when a step failed, an enemy came close to the next cell, or the
    /// game ended. `careful` stops short of enemies.
    bool follow(const std::vector<Cell>& path, bool careful = true) {
        for (const Cell& c : path) {
            if (over() || (careful && near_enemy(c)))
                return false;
            const Cell h = here();
            std::optional<Dir> dir;
            for (Dir d : kDirs)
                if (next(h, d) == c)
                    dir = d;
            if (!dir || !step_to(*dir))
                return false;
        }
        return true;
    }

    /// Lets `seconds` pass, stepping aside onto the free neighbour cell farthest from the enemies whenever
    /// one comes close; `open(cell)` says which cells may be entered.
    template <class Open>
    void wait(float seconds, Open&& open) {
        const int frames = int(seconds * 60.0f);
        for (int i = 0; i < frames && !over(); ++i) {
            const Cell h = here();
            auto nearest = [&](Cell c) {
                float best = 99.0f;
                for (GameObject* e : enemies())
                    best = std::min(best, std::fabs(e->position().x - float(c.first)) +
                                              std::fabs(e->position().y - float(c.second)));
                return best;
            };
            if (nearest(h) <= 1.6f) {
                std::optional<Dir> away;
                float far = nearest(h);
                for (Dir d : kDirs) {
                    const Cell n = next(h, d);
                    if (grid::on_field(n.first, n.second) && open(n) && nearest(n) > far) {
                        far = nearest(n);
                        away = d;
                    }
                }
                if (away) {
                    step_to(*away);
                    continue;
                }
            }
            step(1);
        }
    }

    /// Waits the first two seconds, after which a key's release counts, then starts the game with one
    /// press and release against the ring.
    void start_game_by_keys() {
        run(2.1f);
        press_key("Left");
        step(1);
        release_key("Left");
        run(0.3f);
        ASSERT_TRUE(manager().start_game);
    }
};

// New mode -------------------------------------------------------------------------------------------------

class NewModeBot : public BotTest {
  protected:
    NewModeBot() : BotTest(1) {}
};

TEST_F(NewModeBot, AKeyboardOnlyBotClearsANewModeLevelByClosingLoops) {
    load_new(1, 0);
    start_game_by_keys();
    auto walkable = [&](Cell c) {
        const GameObject& t = tile(c.first, c.second);
        return !t.active_self() || t.name() == tile::empty;  // floor or the player's own trail walls
    };
    int loops = 0, no_ring = 0, no_approach = 0, broken = 0;
    while (!over() && manager().time_remain_int > 5.0f) {
        // The rectangle whose ring of cells is walkable with the most enemies inside, else the most plain
        // bricks (clearing them opens the field for later rings), nearest first.
        struct Ring {
            std::vector<Cell> cells;
            int score;
            std::size_t approach;
        };
        std::optional<Ring> best;
        std::vector<std::vector<Cell>> approach_paths;
        const std::vector<Cell> targets = enemy_cells();
        for (int x0 = 1; x0 <= 13; ++x0) {
            for (int y0 = 1; y0 <= 7; ++y0) {
                for (int x1 = x0 + 2; x1 <= std::min(15, x0 + 6); ++x1) {
                    for (int y1 = y0 + 2; y1 <= std::min(9, y0 + 6); ++y1) {
                        const int perimeter = 2 * (x1 - x0 + y1 - y0);
                        if (perimeter > 20)
                            continue;
                        int score = 0;
                        for (const Cell& e : targets)
                            score += e.first > x0 && e.first < x1 && e.second > y0 && e.second < y1 ? 100 : 0;
                        for (int x = x0 + 1; x < x1; ++x) {
                            for (int y = y0 + 1; y < y1; ++y) {
                                const GameObject& t = tile(x, y);
                                score += t.active_self() && t.name() == tile::brick ? 1 : 0;
                            }
                        }
                        if (score == 0 || (best && score < best->score))
                            continue;
                        std::vector<Cell> ring;
                        for (int x = x0; x < x1; ++x)
                            ring.push_back({x, y0});
                        for (int y = y0; y < y1; ++y)
                            ring.push_back({x1, y});
                        for (int x = x1; x > x0; --x)
                            ring.push_back({x, y1});
                        for (int y = y1; y > y0; --y)
                            ring.push_back({x0, y});
                        if (!std::all_of(ring.begin(), ring.end(), walkable))
                            continue;
                        auto path = path_to(ring.front(), walkable);
                        if (!path)
                            continue;
                        if (!best || score > best->score || path->size() < best->approach)
                            best = Ring{ring, score, path->size()};
                    }
                }
            }
        }
        if (!best) {
            ++no_ring;
            wait(0.5f, walkable);  // let the enemies wander into the open
            continue;
        }
        auto path = path_to(best->cells.front(), walkable);
        if (!path || !follow(*path)) {
            ++no_approach;
            wait(0.2f, walkable);
            continue;
        }
        tap_key("Z");
        std::vector<Cell> round(best->cells.begin() + 1, best->cells.end());
        round.push_back(best->cells.front());
        if (follow(round))
            ++loops;
        else
            ++broken;
        wait(0.6f, walkable);
    }
    EXPECT_TRUE(manager().pass_level)
        << "enemies left " << fresh().enemy_remain << " alive " << enemies().size() << " time "
        << manager().time_remain_int << " no ring " << no_ring << " no approach " << no_approach << " broken "
        << broken << " after " << loops << " loops, lives " << session->life_left;
    EXPECT_GT(loops, 0);
    EXPECT_EQ(session->level, 2);
    EXPECT_TRUE(manager().gameWin->active_self());
}

// Classic mode ---------------------------------------------------------------------------------------------

class ClassicBot : public BotTest {
  protected:
    ClassicBot() : BotTest(13) {}
};

TEST_F(ClassicBot, AKeyboardOnlyBotClearsAClassicLevel) {
    // Power-ups carried from earlier levels: the longest blast.
    prefs().set_int("bom_dai", 5);
    load_classic(1, 0);
    wide_berth = true;
    start_game_by_keys();
    auto walkable = [&](Cell c) { return bomber::tile::bomber_may_enter(&tile(c.first, c.second), false); };
    // The cells a bomb on `b` with length `len` would burn.
    auto cross = [&](Cell b) {
        std::set<Cell> burnt{b};
        for (Dir d : kDirs) {
            Cell c = b;
            for (int i = 0; i < manager().bom_dai; ++i) {
                c = next(c, d);
                const GameObject& t = tile(c.first, c.second);
                burnt.insert(c);
                if (t.active_self())
                    break;
            }
        }
        return burnt;
    };
    int bombs = 0;
    while (!over() && manager().time_remain_int > 5.0f) {
        if (classic().status_gate) {
            for (GameObject* t : bank()) {
                if (t->name() == tile::gate_open) {
                    const Cell g{int(t->position().x), int(t->position().y)};
                    auto open = [&](Cell c) { return c == g || walkable(c); };
                    if (auto path = path_to(g, open))
                        follow(*path, false);
                }
            }
            wait(0.2f, walkable);
            continue;
        }
        // Somewhere to put a bomb that burns an enemy or a brick, with a safe cell within four steps.
        const std::vector<Cell> targets = enemy_cells();
        std::optional<std::pair<std::vector<Cell>, std::vector<Cell>>> plan;
        std::size_t best_cost = 1000;
        for (int x = 1; x < grid::cols; ++x) {
            for (int y = 1; y < grid::rows; ++y) {
                const Cell b{x, y};
                if (!walkable(b))
                    continue;
                const std::set<Cell> burnt = cross(b);
                int gain = 0;
                for (const Cell& e : targets)
                    gain += burnt.count(e) ? 3 : 0;
                for (const Cell& c : burnt) {
                    // Bricks that a flame changes; the revealed gate stays as it is.
                    const GameObject& t = tile(c.first, c.second);
                    gain +=
                        t.active_self() && bomber::tile::brick_like(t.name()) && t.name() != tile::gate_closed
                            ? 1
                            : 0;
                }
                if (gain == 0)
                    continue;
                auto there = path_to(b, walkable);
                if (!there || there->size() + 4 >= best_cost)
                    continue;
                // The escape, planned from the bomb's cell.
                std::optional<std::vector<Cell>> away;
                for (int dx = -3; dx <= 3 && !away; ++dx) {
                    for (int dy = -3; dy <= 3 && !away; ++dy) {
                        const Cell s{x + dx, y + dy};
                        if (std::abs(dx) + std::abs(dy) > 4 || !grid::on_field(s.first, s.second) ||
                            burnt.count(s) || !walkable(s))
                            continue;
                        // A path from b to s avoiding nothing but solid tiles.
                        std::map<Cell, Cell> came{{b, b}};
                        std::deque<Cell> todo{b};
                        while (!todo.empty()) {
                            const Cell c = todo.front();
                            todo.pop_front();
                            for (Dir d : kDirs) {
                                const Cell n = next(c, d);
                                if (came.count(n) || !walkable(n))
                                    continue;
                                came[n] = c;
                                todo.push_back(n);
                            }
                        }
                        if (!came.count(s))
                            continue;
                        std::vector<Cell> route;
                        for (Cell c = s; c != b; c = came[c])
                            route.push_back(c);
                        std::reverse(route.begin(), route.end());
                        if (route.size() <= 4)
                            away = route;
                    }
                }
                if (!away)
                    continue;
                const std::size_t cost = there->size() + 4 - std::min<std::size_t>(gain, 4);
                if (cost < best_cost) {
                    best_cost = cost;
                    plan = std::pair{*there, *away};
                }
            }
        }
        if (!plan) {
            wait(0.5f, walkable);
            continue;
        }
        if (!follow(plan->first)) {
            wait(0.2f, walkable);
            continue;
        }
        const Cell bomb_cell = here();
        tap_key("Space");
        ++bombs;
        follow(plan->second, false);
        // Wait out the fuse and the flames, off the bomb's cross.
        const std::set<Cell> burning = cross(bomb_cell);
        auto safe = [&](Cell c) { return walkable(c) && !burning.count(c); };
        for (int i = 0; i < 240 && manager().bomb_count > 0 && !over(); i += 6)
            wait(0.1f, safe);
        wait(0.6f, safe);
    }
    EXPECT_TRUE(manager().pass_level)
        << "enemies left " << classic().enemy_remain << " alive " << enemies().size() << " time "
        << manager().time_remain_int << " gameover " << manager().gameOver->active_self() << " after "
        << bombs << " bombs, lives " << session->life_left << " reward "
        << manager().rewardHelp_board->active_self();
    EXPECT_EQ(session->level, 2);
    EXPECT_TRUE(manager().gameWin->active_self());
}

}  // namespace
}  // namespace kb::maze::testing
