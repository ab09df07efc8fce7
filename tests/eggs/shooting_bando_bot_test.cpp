// A scripted player clears map level 1 through the pointer, the way a person would: it aims straight
// shots (no wall bounces) by predicting where each would settle, prefers shots that pop a group, and
// fires until the board is empty.

#include "eggs/shooting_bando.h"

#include <cmath>
#include <deque>

#include "egg_test_support.h"

namespace kb::eggs::test {
namespace {

constexpr float kStep = 45.0f / 60.0f;
constexpr float kContact = 1.6f;  // two egg contact radii

struct Plan {
    Vec2 aim;
    int score = -1;
};

class Bot {
  public:
    explicit Bot(EggWorld& w) : w_(w) {}

    /// Where a straight shot in direction `dir` would settle, as a cell index; -1 when it would touch a
    /// wall first or find nothing.
    int predict(Vec2 dir) {
        shooting_bando& s = *shooting_bando::instances.get();
        EggsGen_BanDo& g = *EggsGen_BanDo::instances.get();
        const float bar_contact = g.top_wall->position().y - 1.0f - 0.8f;
        Vec2 prev = s.shooting_position;
        for (int j = 1; j < 120; ++j) {
            Vec2 p = s.shooting_position + dir * (kStep * static_cast<float>(j));
            if (p.x < 0.0f || p.x > 14.0f)
                return -1;
            GameObject* hit = nullptr;
            for (GameObject* t : w_.tiles()) {
                if (t->active_self() && (t->position().xy() - p).length() < kContact) {
                    hit = t;
                    break;
                }
            }
            bool bar = hit == nullptr && p.y > bar_contact;
            if (hit != nullptr || bar) {
                GameObject* ref = hit;
                if (bar) {
                    for (int i = 194; i >= 15 && ref == nullptr; --i) {
                        if (w_.tiles()[static_cast<std::size_t>(i)]->active_self())
                            ref = w_.tiles()[static_cast<std::size_t>(i)];
                    }
                    if (ref == nullptr)
                        return -1;
                }
                auto grid_pt = [](Vec2 q) { return Vec2{q.x, static_cast<float>(grid::v_of_world_y(q.y))}; };
                Vec2 cell = s.find_new_pos(grid_pt(p), grid_pt(prev), grid_pt(ref->position().xy()));
                return grid::index_of(cell.x, cell.y);
            }
            prev = p;
        }
        return -1;
    }

    /// Size of the group of `colour` that an egg at `index` would join, itself included.
    int group_size(int index, char colour) {
        std::vector<bool> seen(195, false);
        std::deque<int> queue{index};
        seen[static_cast<std::size_t>(index)] = true;
        int n = 0;
        while (!queue.empty()) {
            int i = queue.front();
            queue.pop_front();
            ++n;
            int r = i / 15, c = i % 15;
            const Cell nb[6] = {{r, c - 2},     {r, c + 2},     {r + 1, c - 1},
                                {r + 1, c + 1}, {r - 1, c - 1}, {r - 1, c + 1}};
            for (Cell cell : nb) {
                if (cell.r < 0 || cell.r > 12 || cell.c < 0 || cell.c > 14)
                    continue;
                int j = index_of(cell);
                GameObject* t = w_.tiles()[static_cast<std::size_t>(j)];
                if (seen[static_cast<std::size_t>(j)] || !t->active_self() || t->name()[0] != colour)
                    continue;
                seen[static_cast<std::size_t>(j)] = true;
                queue.push_back(j);
            }
        }
        return n;
    }

    Plan choose() {
        char colour = shooting_bando::instances->game_object().name()[0];
        Plan best{{7.0f, 15.0f}, -1};
        for (float deg = 12.0f; deg <= 168.0f; deg += 0.5f) {
            Vec2 dir{std::cos(deg * kDegToRad), std::sin(deg * kDegToRad)};
            int cell = predict(dir);
            if (cell < 0 || cell >= 195)
                continue;
            int n = group_size(cell, colour);
            int score = (n >= 3 ? 1000 : 0) + 10 * n + cell / 15;
            if (score > best.score)
                best = {Vec2{7.0f, 5.0f} + dir * 10.0f, score};
        }
        return best;
    }

  private:
    EggWorld& w_;
};

TEST(MapBot, ClearsLevelOne) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        EggWorld w(seed);
        w.session().level_text = 1;
        w.open("BanDo_Play");
        ASSERT_GT(w.shown_count(), 20);
        Bot bot(w);
        int shots = 0;
        while (w.session().level_text == 1 && shots < 300) {
            ASSERT_EQ(Bando_PlayController::instances->isLive, 1) << "lost after " << shots << " shots";
            w.release_at(bot.choose().aim);
            ++shots;
            for (int i = 0; i < 600 && shooting_bando::instances->_move; ++i)
                w.step();
            w.step();
        }
        EXPECT_EQ(w.session().level_text, 2) << "not cleared after " << shots << " shots";
        EXPECT_EQ(w.shown_count(), 0);
        EXPECT_EQ(w.world.prefs().get_int("max_level"), 2);
        // The title plays, then the next level opens in the same game.
        for (int i = 0; i < 120 && EggsGen_BanDo::instances->level == 1; ++i)
            w.step();
        w.step();
        EXPECT_EQ(w.engine.screen_name(), "BanDo_Play");
        EXPECT_EQ(EggsGen_BanDo::instances->level, 2);
        EXPECT_GT(w.shown_count(), 20);
        std::printf("seed %llu: level 1 cleared in %d shots\n", static_cast<unsigned long long>(seed), shots);
    }
}

}  // namespace
}  // namespace kb::eggs::test
