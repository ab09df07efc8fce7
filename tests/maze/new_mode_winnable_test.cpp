// Every new-mode field can be won: a search over generator seeds shows that the player, from its start,
// can walk loops within one trail's time that enclose every enemy somewhere on that enemy's ground.
#include <array>
#include <deque>
#include <optional>
#include <sstream>

#include "maze/enemy_move.h"
#include "maze_fixture.h"

namespace kb::maze::testing {
namespace {

/// What a cell is to the new mode's player and enemies: stone and the bricks that never break stay;
/// a plain brick breaks when a loop encloses it; floor is walked by both.
enum class Ground { solid, fixed_brick, brick, floor };

struct EnemyStart {
    Cell cell;
    bool pass_brick = false;
};

/// The field as the search sees it.
struct FieldMap {
    std::array<Ground, grid::cell_count> ground{};
    std::vector<EnemyStart> enemies;

    Ground at(Cell c) const { return ground[static_cast<std::size_t>(grid::index(c.first, c.second))]; }
    Ground& at(Cell c) { return ground[static_cast<std::size_t>(grid::index(c.first, c.second))]; }
};

using CellSet = std::array<bool, grid::cell_count>;

bool in(const CellSet& set, Cell c) {
    return grid::on_field(c.first, c.second) && set[static_cast<std::size_t>(grid::index(c.first, c.second))];
}

constexpr Cell kSteps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

/// The cells reached from `start` over cells `open` lets through, four neighbours at a time.
template <class Open>
CellSet reach(Cell start, Open&& open) {
    return grid::flood([&](auto&& visit) { visit(start.first, start.second); },
                       [&](int c, int r) {
                           return open(Cell{c, r});
                       });
}

/// The length in steps of the shortest closed walk over the cells of `walk` that encloses cell `x` (winds
/// round it an odd number of times), or none within `limit` steps. The shortest such walk never crosses
/// itself, so the player can lay it as one trail that closes when it comes back to its first cell.
/// Enclosure is counted on a ray from x's centre upwards, nudged right: a step between columns x and x + 1
/// in a row above x crosses it.
std::optional<int> shortest_enclosing(const CellSet& walk, Cell x, int limit) {
    std::optional<int> best;
    for (int y = x.second + 1; y < grid::rows; ++y) {
        const Cell s{x.first, y};
        if (!in(walk, s))
            continue;
        // Breadth first over (cell, crossings odd).
        std::array<std::array<int, 2>, grid::cell_count> dist;
        for (auto& d : dist)
            d = {-1, -1};
        std::deque<std::pair<Cell, int>> todo{{s, 0}};
        dist[static_cast<std::size_t>(grid::index(s.first, s.second))][0] = 0;
        while (!todo.empty()) {
            const auto [c, odd] = todo.front();
            todo.pop_front();
            const int here = dist[static_cast<std::size_t>(grid::index(c.first, c.second))][odd];
            if (here >= limit || (best && here >= *best))
                break;
            for (const Cell& d : kSteps) {
                const Cell n{c.first + d.first, c.second + d.second};
                if (!in(walk, n) || n == x)
                    continue;
                const bool crosses =
                    d.second == 0 && c.second > x.second && std::min(c.first, n.first) == x.first;
                const int parity = crosses ? 1 - odd : odd;
                int& seen = dist[static_cast<std::size_t>(grid::index(n.first, n.second))][parity];
                if (seen >= 0)
                    continue;
                seen = here + 1;
                if (n == s && parity == 1) {
                    best = seen;
                    todo.clear();
                    break;
                }
                todo.push_back({n, parity});
            }
        }
    }
    return best;
}

/// The search's verdict on one field.
struct Verdict {
    bool won = true;
    std::string why;  ///< the first enemy that cannot be enclosed, when not won
};

/// The player starts on `start`; each loop is at most `limit` steps long. Plain bricks that a loop can
/// enclose break (which may open more ground), then every enemy must have a cell on its ground that a
/// loop can enclose.
Verdict search(FieldMap map, Cell start, int limit) {
    auto player_open = [&](Cell c) { return map.at(c) == Ground::floor; };
    CellSet walk = reach(start, player_open);
    for (bool broke = true; broke;) {
        broke = false;
        for (int r = 1; r < grid::rows; ++r) {
            for (int c = 1; c < grid::cols; ++c) {
                if (map.at({c, r}) == Ground::brick && shortest_enclosing(walk, {c, r}, limit)) {
                    map.at({c, r}) = Ground::floor;
                    broke = true;
                }
            }
        }
        if (broke)
            walk = reach(start, player_open);
    }
    Verdict v;
    // Whether a loop can enclose each cell, worked out once (enemies mostly share their ground). A cell
    // beside the ring never can: the blast's flood fill reaches it from the ring.
    std::array<signed char, grid::cell_count> enclosable;
    enclosable.fill(-1);
    auto can_enclose = [&](int i) {
        const Cell c{i % grid::stride, i / grid::stride};
        if (c.first <= 1 || c.second <= 1 || c.first >= grid::cols - 1 || c.second >= grid::rows - 1)
            return false;
        signed char& known = enclosable[static_cast<std::size_t>(i)];
        if (known < 0)
            known = shortest_enclosing(walk, c, limit).has_value() ? 1 : 0;
        return known == 1;
    };
    for (const EnemyStart& e : map.enemies) {
        const CellSet ground = reach(e.cell, [&](Cell c) {
            const Ground g = map.at(c);
            return g == Ground::floor || (e.pass_brick && (g == Ground::brick || g == Ground::fixed_brick));
        });
        bool caught = false;
        for (int i = 0; i < grid::cell_count && !caught; ++i)
            caught = ground[static_cast<std::size_t>(i)] && can_enclose(i);
        if (!caught) {
            std::ostringstream why;
            why << "the enemy at (" << e.cell.first << ", " << e.cell.second << ") cannot be enclosed";
            v.won = false;
            v.why = why.str();
            return v;
        }
    }
    return v;
}

class NewModeWinnableTest : public MazeTest {
  protected:
    /// The field of the new mode built from generator seed `seed`.
    FieldMap build(std::uint64_t seed, int level, int full_mode) {
        engine.random().seed(seed);
        load_new(level, full_mode);
        FieldMap map;
        for (int i = 0; i < grid::cell_count; ++i) {
            const GameObject& t = *bank()[static_cast<std::size_t>(i)];
            Ground g = Ground::solid;
            if (!t.active_self())
                g = Ground::floor;
            else if (t.name() == tile::brick)
                g = Ground::brick;
            else if (tile::brick_like(t.name()))
                g = Ground::fixed_brick;
            map.ground[static_cast<std::size_t>(i)] = g;
        }
        for (const auto& e : gen().EnemyBank) {
            if (const GameObject* o = e.get()) {
                const enemy_move* m = o->get<enemy_move>();
                map.enemies.push_back({{int(std::lround(o->position().x)), int(std::lround(o->position().y))},
                                       m != nullptr && m->pass_brick});
            }
        }
        return map;
    }
};

TEST_F(NewModeWinnableTest, EveryEnemyOfEveryFieldCanBeEnclosedWithinOneTrail) {
    std::vector<std::string> lost;
    for (int level : {1, 50, 200}) {
        // The steps the player walks in a trail's time at the level's speed, less a fifth for the stops
        // at the loop's corners.
        const float speed = 0.03f * static_cast<float>(level) + 3.0f;
        const int limit = static_cast<int>(speed * player_action_new::trail_seconds * 0.8f);
        for (int full_mode : {0, 1}) {
            for (std::uint64_t seed = 1; seed <= 300; ++seed) {
                const Verdict v = search(build(seed, level, full_mode), {1, 1}, limit);
                if (!v.won)
                    lost.push_back("seed " + std::to_string(seed) + " level " + std::to_string(level) +
                                   " full mode " + std::to_string(full_mode) + ": " + v.why);
            }
        }
    }
    EXPECT_TRUE(lost.empty()) << lost.size() << " of 1800 fields cannot be won, the first: " << lost.front();
}

}  // namespace
}  // namespace kb::maze::testing
