/*
 * Turns grid coordinates into cell indices and back, and runs the searches the egg rules are built
 * on. The functions keep no state of their own: a tile's active flag says whether its cell holds
 * an egg, and its name says the colour. The two breadth-first searches write "9" over the names of
 * the tiles they reach, so a caller has to put the colours back before names are read as colours
 * again.
 */
#include "eggs/egg_grid.h"

#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/numeric.h"

namespace kb::eggs::grid {

float row_y(int r) {
    return 6.0f + 2.0f * static_cast<float>(r) * y_space;
}

double v_of_world_y(double world_y) {
    return (world_y - 6.0) / static_cast<double>(y_space) + 6.0;
}

double world_y_of_v(double v) {
    return 6.0 + (v - 6.0) * static_cast<double>(y_space);
}

int index_of(double x, double v) {
    // One row is a v step of 2, which adds 15: (3, 10) gives 3 + 4 * 15 / 2 = 33, row 2 column 3.
    // A column outside 0..14 does not fail but lands in a neighbouring row: (15, 6) gives 15, row
    // 1 column 0.
    return round_half_even(x + (v - 6.0) * cols / 2.0);
}

GameObject* tile_at(const TileBank& bank, double x, double v) {
    int i = index_of(x, v);
    if (i < 0 || i >= static_cast<int>(bank.size()))
        return nullptr;
    return bank[static_cast<std::size_t>(i)];
}

Vec2 cell_of_index(int index) {
    return {static_cast<float>(index % cols), static_cast<float>(2 * (index / cols) + 6)};
}

bool is_shown(const GameObject* tile) {
    return tile != nullptr && tile->active_self();
}

int colour_of(const std::string& name) {
    // The visited mark "9" gives -1 here, so a tile caught in a search has no colour.
    if (name.empty() || name[0] < '0' || name[0] > '7')
        return -1;
    return name[0] - '0';
}

void paint(GameObject& tile, int colour, const std::string& sheet) {
    // The name is what matching compares, so it changes together with the picture; `colour` must
    // be 0..7 for `colour_of` to read it back.
    tile.set_name(std::string(1, static_cast<char>('0' + colour)));
    if (SpriteRenderer* s = tile.sprite()) {
        s->sheet = sheet;
        s->index = colour;
    }
}

void move_egg(GameObject& from, GameObject& to) {
    to.set_name(from.name());
    if (SpriteRenderer* d = to.sprite()) {
        if (const SpriteRenderer* s = from.sprite()) {
            d->sheet = s->sheet;
            d->index = s->index;
        }
    }
    to.set_active(true);
    // The hidden tile keeps its old name, which is harmless to the searches because they test
    // `is_shown` first. `from` and `to` must differ, or the egg ends up hidden.
    from.set_active(false);
}

void repaint(GameObject& tile, const std::string& sheet) {
    int colour = colour_of(tile.name());
    if (SpriteRenderer* s = tile.sprite()) {
        s->sheet = sheet;
        // A tile without a readable colour changes sheet but keeps its picture index.
        if (colour >= 0)
            s->index = colour;
    }
}

bool row_occupied(const TileBank& bank, int r) {
    if (r < 0 || r >= rows)
        return false;
    for (int c = 0; c < cols; ++c) {
        std::size_t i = static_cast<std::size_t>(r * cols + c);
        if (i < bank.size() && is_shown(bank[i]))
            return true;
    }
    return false;
}

bool bottom_row_occupied(const TileBank& bank) {
    return row_occupied(bank, 0);
}

namespace {

/// The six hexagonal neighbours of (x, v) that lie inside the grid, as cell indices; returns the count.
int neighbours_inside(int x, int v, std::array<int, 6>& out) {
    // Within a row neighbours are two columns apart; across rows they are one column and one row
    // (v 2) away.
    static constexpr int dx[6] = {2, -2, 1, 1, -1, -1};
    static constexpr int dv[6] = {0, 0, 2, -2, 2, -2};
    int n = 0;
    for (int k = 0; k < 6; ++k) {
        int nx = x + dx[k];
        int nv = v + dv[k];
        if (nx < 0 || nx >= cols || nv < 6 || nv > 2 * (rows - 1) + 6)
            continue;
        out[static_cast<std::size_t>(n++)] = nx + (nv - 6) * cols / 2;
    }
    return n;
}

}  // namespace

std::array<bool, cell_count> mark_hanging(TileBank& bank, int ceiling_row,
                                          std::array<std::string, cell_count>& saved) {
    std::array<bool, cell_count> marked{};
    if (bank.size() < static_cast<std::size_t>(cell_count))
        return marked;
    std::array<int, cell_count> queue{};
    int head = 0;
    int tail = 0;
    auto visit = [&](int i) {
        GameObject* t = bank[static_cast<std::size_t>(i)];
        // The name is kept before the mark replaces it, so `saved` has meaning only where `marked`
        // is true. Marking on entry lets a cell join the queue once, which is why 195 slots are
        // enough.
        saved[static_cast<std::size_t>(i)] = t->name();
        t->set_name(kVisited);
        marked[static_cast<std::size_t>(i)] = true;
        queue[static_cast<std::size_t>(tail++)] = i;
    };
    if (ceiling_row >= 0 && ceiling_row < rows) {
        for (int c = 0; c < cols; ++c) {
            int i = ceiling_row * cols + c;
            if (is_shown(bank[static_cast<std::size_t>(i)]))
                visit(i);
        }
    }
    std::array<int, 6> nb{};
    // Shown tiles still unmarked when the queue runs dry have no chain of eggs to the ceiling row.
    while (head < tail) {
        int i = queue[static_cast<std::size_t>(head++)];
        Vec2 cell = cell_of_index(i);
        int n = neighbours_inside(static_cast<int>(cell.x), static_cast<int>(cell.y), nb);
        for (int k = 0; k < n; ++k) {
            int j = nb[static_cast<std::size_t>(k)];
            GameObject* t = bank[static_cast<std::size_t>(j)];
            if (is_shown(t) && t->name() != kVisited)
                visit(j);
        }
    }
    return marked;
}

std::vector<int> flood_members(TileBank& bank, int start, char colour) {
    std::vector<int> members;
    if (start < 0 || start >= static_cast<int>(bank.size()))
        return members;
    members.reserve(16);
    members.push_back(start);
    bank[static_cast<std::size_t>(start)]->set_name(kVisited);
    // The limit is 28, the v of row 11, so an upward step ends at row 12 (v 30) at the latest.
    const int top_v_limit = 2 * rows + 2;
    // The member list doubles as the queue; going by position stays valid when `push_back` moves
    // its storage.
    for (std::size_t head = 0; head < members.size(); ++head) {
        Vec2 cell = cell_of_index(members[head]);
        int x = static_cast<int>(cell.x);
        int v = static_cast<int>(cell.y);
        auto consider = [&](int nx, int nv) {
            GameObject* t = tile_at(bank, nx, nv);
            if (!is_shown(t) || t->name().empty() || t->name()[0] != colour)
                return;
            t->set_name(kVisited);
            members.push_back(index_of(nx, nv));
        };
        // The column checks must come before the lookup: from x 13, x + 2 = 15 would name column 0
        // of the row above.
        if (x < cols - 2)
            consider(x + 2, v);
        if (x > 1)
            consider(x - 2, v);
        if (x < cols - 1 && v <= top_v_limit)
            consider(x + 1, v + 2);
        if (x < cols - 1 && v >= 8)
            consider(x + 1, v - 2);
        if (x > 0 && v <= top_v_limit)
            consider(x - 1, v + 2);
        if (x > 0 && v >= 8)
            consider(x - 1, v - 2);
    }
    return members;
}

int nearest_free_cell(const TileBank& bank, double x, double v, int parity) {
    double wy = world_y_of_v(v);
    int best = -1;
    double best_d = std::numeric_limits<double>::infinity();
    int n = static_cast<int>(bank.size());
    for (int i = 0; i < n && i < cell_count; ++i) {
        // Steps between neighbours keep the parity of row + column, so the filter holds a landing
        // egg to the lattice of the others.
        if (parity_of_index(i) != parity || is_shown(bank[static_cast<std::size_t>(i)]))
            continue;
        double dx = (i % cols) - x;
        // Distance is measured in world units because a row is 2 in v but 1.8 in world y.
        double dy = static_cast<double>(row_y(i / cols)) - wy;
        double d = dx * dx + dy * dy;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

}  // namespace kb::eggs::grid
