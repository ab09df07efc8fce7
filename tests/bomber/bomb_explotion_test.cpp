/*
 * Explodes bombs in a running round and checks the flames, tiles, bomb count and sound that
 * result. Each test opens an empty field with a chosen blast length, drops a bomb and steps the
 * engine until the fuse has run out. It then reads the flames back from the scene by their tag.
 * Blast effects change a tile only through contact, so tests that look at a struck tile step once
 * more after the explosion. The last test checks the rotation table directly, without a scene.
 */
#include "bomber/bomb_explotion.h"

#include <gtest/gtest.h>

#include <map>

#include "bomber/blast_rays.h"
#include "bomber/bomb_enemy.h"
#include "bomber_fixture.h"

namespace kb::bomber::testing {
namespace {

/// What lies on a cell after an explosion: flame names and rotations.
struct Piece {
    std::string name;
    float rotation;
};

class BombTest : public BomberTest {
  protected:
    // Loads the round afresh, so a test may call it once per case. The bomber waits at (1, 1), out
    // of reach of the bombs used here: even the one at (1, 5) with length 3 burns down only to row
    // 2.
    void open_field(int blast_length) {
        load_round(1);
        clear_field();
        begin_play();
        place_player(1, 1);
        manager().bom_dai = blast_length;
        step(1);
    }
    // Creates the prefab directly instead of going through the bomber, so the count of lying bombs
    // has to be raised by hand; the explosion lowers it again. The bomb destroys itself, so a test
    // that looks at it afterwards must hold a Ref instead of this pointer.
    GameObject* drop_bomb(int c, int r) {
        GameObject* bomb = engine.instantiate("Prefab_all/bomb_bomber", Vec3{float(c), float(r), 1.0f}, 0.0f);
        manager().bomb_count += 1;
        return bomb;
    }
    /// Flames on the field by cell.
    std::multimap<std::pair<int, int>, Piece> flames() {
        // A multimap, because flames of two blasts can share a cell; find() then returns just one
        // of them.
        std::multimap<std::pair<int, int>, Piece> out;
        for (GameObject* f : engine.find_all_with_tag("explo")) {
            const Vec3 p = f->position();
            out.insert({{int(p.x), int(p.y)}, Piece{f->name(), f->rotation()}});
        }
        return out;
    }
    /// Runs until the bomb at `bomb` has exploded (just over 3 s).
    void until_exploded() { run(3.05f); }
};

TEST_F(BombTest, ALengthOneBlastOnOpenCellsMakesAMiddleAndFourOutwardTips) {
    open_field(1);
    drop_bomb(5, 5);
    until_exploded();
    auto f = flames();
    ASSERT_EQ(f.size(), 5u);
    struct Expect {
        std::pair<int, int> cell;
        const char* name;
        float rotation;
    };
    // Together with the size check above, finding these five cells proves that there is no flame
    // anywhere else.
    for (const Expect& e :
         {Expect{{5, 5}, "explo_giua", 0}, Expect{{5, 6}, "explo_ngon", 0}, Expect{{5, 4}, "explo_ngon", 180},
          Expect{{6, 5}, "explo_ngon", -90}, Expect{{4, 5}, "explo_ngon", 90}}) {
        auto it = f.find(e.cell);
        ASSERT_NE(it, f.end()) << e.cell.first << "," << e.cell.second;
        EXPECT_EQ(it->second.name, e.name);
        EXPECT_EQ(it->second.rotation, e.rotation);
    }
    EXPECT_EQ(manager().bomb_count, 0);
    // The floor under the bomb was marked as occupied while it lay there, and the explosion hides
    // that tile again but leaves its name.
    EXPECT_FALSE(tile(5, 5).active_self());
    EXPECT_EQ(tile(5, 5).name(), tile::brick);  // cleared floor
}

TEST_F(BombTest, RaySegmentsAndTheBlastEffectOnTheBlockingTile) {
    struct Case {
        int length;
        int brick_distance;                              // to the right; 0: none
        std::vector<std::pair<int, const char*>> right;  // distance, piece
    };
    // With length 3 and a brick at distance 2, the effect lands on the brick and distance 3 stays
    // empty. Without a brick the same ray gives two segments and a tip.
    const Case cases[] = {
        {3, 2, {{1, "explo_ngang"}, {2, "explo_add"}}},
        {3, 0, {{1, "explo_ngang"}, {2, "explo_ngang"}, {3, "explo_ngon"}}},
        {2, 1, {{1, "explo_add"}}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "length " << c.length << " brick " << c.brick_distance);
        open_field(c.length);
        // Distance 0 leaves the pointer null, which skips the brick checks at the end of the case.
        GameObject* brick = c.brick_distance ? &make_brick(5 + c.brick_distance, 5, tile::brick) : nullptr;
        drop_bomb(5, 5);
        until_exploded();
        auto f = flames();
        std::vector<std::pair<int, std::string>> right;
        for (auto& [cell, piece] : f) {
            // Keeps only the cells of the bomb's row to its right, and turns columns into
            // distances: column 7 becomes 2.
            if (cell.second == 5 && cell.first > 5)
                right.push_back({cell.first - 5, piece.name});
        }
        std::sort(right.begin(), right.end());
        ASSERT_EQ(right.size(), c.right.size());
        for (std::size_t i = 0; i < right.size(); ++i) {
            EXPECT_EQ(right[i].first, c.right[i].first);
            EXPECT_EQ(right[i].second, c.right[i].second);
        }
        if (c.length == 0) {
            EXPECT_EQ(f.size(), 1u);  // the middle flame alone
        }
        if (brick) {
            step(1);  // the blast effect's contact
            EXPECT_FALSE(brick->active_self());
            EXPECT_EQ(brick->sprite()->index, 46);
        }
    }
}

// The bomb lies next to the ring at column 0, so the left ray is stopped by its first cell. The
// stone does get a blast effect, and the extra step lets the contact happen before the stone is
// checked.
TEST_F(BombTest, ARayIntoTheStoneRingLeavesTheStoneAsItIs) {
    open_field(3);
    drop_bomb(1, 5);
    until_exploded();
    step(1);
    auto f = flames();
    auto it = f.find({0, 5});
    ASSERT_NE(it, f.end());
    EXPECT_EQ(it->second.name, "explo_add");
    EXPECT_EQ(tile(0, 5).name(), tile::stone);
    EXPECT_TRUE(tile(0, 5).active_self());
}

TEST_F(BombTest, AHitBombExplodesTwoTenthsOfASecondLater) {
    open_field(2);
    // The Ref turns false once the bomb is destroyed, and the loop below uses that to find the
    // frame of the explosion.
    Ref<GameObject> first = drop_bomb(5, 5);
    run(1.0f);
    // Dropped a second after the first, this bomb has counted only to about 2 when the first goes
    // off. A count of 2.8 can therefore come only from the hit.
    Ref<GameObject> second = drop_bomb(7, 5);
    bomb_explotion* later = second->get<bomb_explotion>();
    // The limit only stops a bomb that never explodes from hanging the test; about 120 frames of
    // the fuse are left here.
    for (int i = 0; i < 200 && first; ++i)
        step(1);
    ASSERT_FALSE(first);
    // New flames take part in contacts from their first started frame, so the hit comes one frame later.
    step(1);
    // The first's right ray stopped on the second bomb's cell and put the blast effect there.
    auto f = flames();
    auto it = f.find({7, 5});
    ASSERT_NE(it, f.end());
    EXPECT_EQ(it->second.name, "explo_add");
    // The first bomb's ray ends at column 7, while the second's right ray would cover column 8. An
    // empty cell there shows that the second bomb has not exploded yet.
    EXPECT_EQ(f.count({8, 5}), 0u);
    EXPECT_EQ(later->time_count, 2.8f);
    int frames = 0;
    while (second && frames < 60) {
        step(1);
        ++frames;
    }
    EXPECT_EQ(frames, 13);                      // 2.8 + 13 / 60 is the first count above 3
    EXPECT_EQ(named("explo_giua").size(), 2u);  // both middle flames, each living 0.5 s
    EXPECT_EQ(manager().bomb_count, 0);
}

// A lying bomb shows the tile under it with a brick's name, so code that looks only at the tile
// bank sees the cell as blocked.
TEST_F(BombTest, TheBombOccupiesItsCellAndFreesItAtTheExplosion) {
    open_field(1);
    GameObject* bomb = drop_bomb(5, 5);
    step(1);
    EXPECT_EQ(bomb->name(), tile::brick);
    EXPECT_TRUE(tile(5, 5).active_self());
    EXPECT_EQ(tile(5, 5).name(), tile::brick);
    EXPECT_EQ(bomb->get<bomb_explotion>()->index, grid::index(5, 5));
    until_exploded();
    EXPECT_FALSE(tile(5, 5).active_self());
    step(1);
    bool boom = false;
    for (const auto& request : engine.audio().pending())
        boom = boom || request.name == "Sounds/boom";
    EXPECT_TRUE(boom);
    // At once a new bomb may go on the cleared cell (the bomber, invincible here, stands in the flames).
    player().bat_tu_status = true;
    place_player(5, 5);
    player().DatBomb();
    step(1);
    // The explosion had brought the count back to 0, so 1 means that the new bomb was accepted.
    EXPECT_EQ(manager().bomb_count, 1);
}

TEST_F(BombTest, FlamesRemoveThemselvesAfterHalfASecond) {
    open_field(1);
    drop_bomb(5, 5);
    until_exploded();
    EXPECT_EQ(flames().size(), 5u);
    // The flames appeared within the last 0.05 s of the previous run, so they are at most about
    // 0.45 s old after this one and past 0.5 s after the next.
    run(0.4f);
    EXPECT_EQ(flames().size(), 5u);
    run(0.15f);
    EXPECT_EQ(flames().size(), 0u);
}

TEST_F(BombTest, TheOneShotBlastShowsAMiddleFlameFor0_3Seconds) {
    open_field(1);
    // The prefab only leaves its flame behind and goes within one step, hence the Ref. The flame
    // is a separate object named "bom_enemy", still there after 0.25 s and gone after 0.35 s.
    Ref<GameObject> shot = engine.instantiate("Prefab_all/bomb_enemy", Vec3{5, 5, 0}, 0.0f);
    step(1);
    EXPECT_FALSE(shot);  // removed itself
    ASSERT_EQ(named("bom_enemy").size(), 1u);
    run(0.25f);
    EXPECT_EQ(named("bom_enemy").size(), 1u);
    run(0.1f);
    EXPECT_EQ(named("bom_enemy").size(), 0u);
}

// This suite name is also used in blast_rays_test.cpp, so test names must differ between the two
// files if both are linked into one program.
TEST(BlastRays, RotationsOfThePieces) {
    struct Case {
        Dir d;
        float segment;
        float tip;
    };
    for (const Case& c :
         {Case{Dir::up, 90, 0}, Case{Dir::down, 90, 180}, Case{Dir::right, 0, -90}, Case{Dir::left, 0, 90}}) {
        EXPECT_EQ(BlastRays::rotation(c.d, FlameKind::segment), c.segment);
        EXPECT_EQ(BlastRays::rotation(c.d, FlameKind::tip), c.tip);
        EXPECT_EQ(BlastRays::rotation(c.d, FlameKind::effect), 0.0f);
    }
}

}  // namespace
}  // namespace kb::bomber::testing
