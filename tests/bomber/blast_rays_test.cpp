// The flame rays of an exploding bomb, cast on a small field of tiles: lengths, tips, the blast effect on
// the tile that stops a ray, pass-through bricks, hidden tiles and the field's edge.
#include "bomber/blast_rays.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "bomber/tile_names.h"
#include "platform/core/engine.h"

namespace kb::bomber {
namespace {

using Piece = std::tuple<int, int, FlameKind, float>;  // column, row, kind, rotation

/// A field of empty, hidden floor tiles; `place` shows a named tile on a cell.
class Field {
  public:
    // Cells are pushed in index order, so the position of a tile in the bank equals its
    // grid::index. That match is what lets place() find a tile by column and row. Tiles start
    // inactive, which a ray treats as open floor.
    Field() : engine_(1) {
        for (int i = 0; i < grid::cell_count; ++i) {
            GameObject& t = engine_.create_object(std::string(tile::empty));
            t.set_active(false);
            bank_.push_back(&t);
        }
    }
    void place(int c, int r, std::string_view name, bool shown = true) {
        // There is no bounds check here, so the cell must lie on the field.
        GameObject& t = *bank_[static_cast<std::size_t>(grid::index(c, r))];
        t.set_name(std::string(name));
        t.set_active(shown);
    }
    const TileBank& bank() const { return bank_; }

  private:
    // The bank holds plain pointers to objects made in engine_, so it is usable only as long as
    // this engine lives.
    Engine engine_;
    TileBank bank_;
};

// Records the pieces in the order the ray spawns them, so comparing two vectors checks order as
// well as content.
std::vector<Piece> cast(const Field& f, int c, int r, Dir d, int length, bool through_bricks = false) {
    std::vector<Piece> pieces;
    auto spawn = [&](int col, int row, FlameKind kind, float rotation) {
        pieces.emplace_back(col, row, kind, rotation);
    };
    // The two calls differ in the last argument: leaving it out exercises the default, in which a
    // plain brick stops the ray.
    if (through_bricks)
        BlastRays::ray(f.bank(), c, r, d, length, spawn, BlastRays::through_plain_bricks);
    else
        BlastRays::ray(f.bank(), c, r, d, length, spawn);
    return pieces;
}

constexpr FlameKind S = FlameKind::segment, T = FlameKind::tip, E = FlameKind::effect;

TEST(BlastRays, EachPieceLiesTurnedForItsDirectionAndKind) {
    struct Case {
        Dir d;
        FlameKind kind;
        float rotation;
    };
    // A segment looks the same both ways along its axis, so up and down share 90 degrees. A tip
    // has a direction: 0 points up, and a positive angle turns it counterclockwise, so left is 90
    // and right is -90. The effect is never turned.
    const Case cases[] = {{Dir::up, S, 90.0f},     {Dir::down, S, 90.0f}, {Dir::left, S, 0.0f},
                          {Dir::right, S, 0.0f},   {Dir::up, T, 0.0f},    {Dir::down, T, 180.0f},
                          {Dir::right, T, -90.0f}, {Dir::left, T, 90.0f}, {Dir::up, E, 0.0f},
                          {Dir::left, E, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(BlastRays::rotation(c.d, c.kind), c.rotation)
            << static_cast<int>(c.d) << " " << static_cast<int>(c.kind);
}

TEST(BlastRays, ARayRunsItsLengthAndEndsInATipOrStopsAtTheFirstShownTile) {
    struct Case {
        const char* what;
        Dir d;
        int length;
        std::vector<std::tuple<int, int, std::string_view, bool>> tiles;  // column, row, name, shown
        bool through_bricks;
        std::vector<Piece> pieces;
    };
    // The name `hidden` means a brick that conceals an item. Its tile is itself shown, unlike the
    // inactive tile in "hidden tiles are passed".
    const std::string_view brick = tile::brick, stone = tile::stone, hidden = "nomoveB_brick-them_bom";
    // Rays start from (5, 5), and that cell gets no piece of its own. Going up with length 3 gives
    // segments on rows 6 and 7 and the tip on row 8. A blocking tile gets the effect in place of a
    // segment or tip, and nothing follows it.
    const Case cases[] = {
        {"open floor, length 1", Dir::right, 1, {}, false, {{6, 5, T, -90.0f}}},
        {"open floor, length 3",
         Dir::up,
         3,
         {},
         false,
         {{5, 6, S, 90.0f}, {5, 7, S, 90.0f}, {5, 8, T, 0.0f}}},
        {"a brick next to the bomb", Dir::left, 3, {{4, 5, brick, true}}, false, {{4, 5, E, 0.0f}}},
        {"a stone two cells away",
         Dir::down,
         3,
         {{5, 3, stone, true}},
         false,
         {{5, 4, S, 90.0f}, {5, 3, E, 0.0f}}},
        {"a tile just past the tip is not reached",
         Dir::right,
         2,
         {{8, 5, stone, true}},
         false,
         {{6, 5, S, 0.0f}, {7, 5, T, -90.0f}}},
        {"hidden tiles are passed",
         Dir::right,
         2,
         {{6, 5, brick, false}},
         false,
         {{6, 5, S, 0.0f}, {7, 5, T, -90.0f}}},
        {"a plain brick lets the flame through",
         Dir::right,
         3,
         {{6, 5, brick, true}, {8, 5, stone, true}},
         true,
         {{6, 5, S, 0.0f}, {7, 5, S, 0.0f}, {8, 5, E, 0.0f}}},
        {"a hidden item is no plain brick", Dir::right, 3, {{6, 5, hidden, true}}, true, {{6, 5, E, 0.0f}}},
        {"without the rule a plain brick stops it",
         Dir::right,
         3,
         {{6, 5, brick, true}},
         false,
         {{6, 5, E, 0.0f}}},
        {"length 0 casts nothing", Dir::up, 0, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new field for each case keeps the tiles of one case out of the next.
        Field f;
        for (const auto& [col, row, name, shown] : c.tiles)
            f.place(col, row, name, shown);
        EXPECT_EQ(cast(f, 5, 5, c.d, c.length, c.through_bricks), c.pieces);
    }
}

TEST(BlastRays, ARayStopsAtTheEdgeOfTheField) {
    Field f;
    // Columns run up to and including grid::cols, so the first cell to the right is already
    // outside and nothing is spawned.
    EXPECT_EQ(cast(f, grid::cols, 5, Dir::right, 3), std::vector<Piece>{});
    EXPECT_EQ(cast(f, 1, 0, Dir::down, 2), std::vector<Piece>{});
    // Only row grid::rows is left above the start. The ray is cut after one of its three cells, so
    // its last piece is a segment: a tip appears only at the full length.
    EXPECT_EQ(cast(f, 5, grid::rows - 1, Dir::up, 3), (std::vector<Piece>{{5, grid::rows, S, 90.0f}}));
}

TEST(BlastRays, TheCrossCastsUpDownRightLeftInThatOrder) {
    Field f;
    // The stone turns the upward piece into an effect, which shows that one blocked ray does not
    // keep the other three from being cast.
    f.place(5, 6, tile::stone);
    std::vector<Piece> pieces;
    BlastRays::cross(f.bank(), 5, 5, 1, [&](int col, int row, FlameKind kind, float rotation) {
        pieces.emplace_back(col, row, kind, rotation);
    });
    EXPECT_EQ(pieces,
              (std::vector<Piece>{{5, 6, E, 0.0f}, {5, 4, T, 180.0f}, {6, 5, T, -90.0f}, {4, 5, T, 90.0f}}));
}

}  // namespace
}  // namespace kb::bomber
