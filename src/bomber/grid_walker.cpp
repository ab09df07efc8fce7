/*
 * Moves a figure from cell line to cell line and decides when it may stop or turn. A press sets a
 * walk flag at once or queues a wait flag; walking then steps the position through cell_ahead and
 * advance, which drops the walk flag when a line is reached and a stop or turn is due. settle must
 * follow the walking step, as it snaps the stopped figure and turns a queued press into the next
 * walk.
 */
#include "bomber/grid_walker.h"

#include <cmath>

namespace kb::bomber {

namespace {

int trunc_i(float v) {
    return truncate_to_int(v);
}
bool whole(float v) {
    return v == std::trunc(v);
}

}  // namespace

bool& GridWalker::flag(Dir d) {
    switch (d) {
        case Dir::up:
            return move_up;
        case Dir::down:
            return move_down;
        case Dir::left:
            return move_left;
        case Dir::right:
            return move_right;
    }
    return move_up;
}

bool& GridWalker::wait_flag(Dir d) {
    switch (d) {
        case Dir::up:
            return move_up_wait;
        case Dir::down:
            return move_down_wait;
        case Dir::left:
            return move_left_wait;
        case Dir::right:
            return move_right_wait;
    }
    return move_up_wait;
}

void GridWalker::press(Dir d) {
    press_status = true;
    // Reversing needs no cell centre because the figure stays on the same line. Pressing the
    // direction already walked takes the other branch: the figure stops at the next line and
    // settle restarts it.
    if (!move_status || flag(opposite(d))) {
        flag(d) = true;
        flag(opposite(d)) = false;
        move_status = true;
    } else {
        wait_flag(d) = true;
        wait_change_status = true;
    }
}

std::pair<int, int> GridWalker::cell_ahead(Dir d, Vec3 p) {
    switch (d) {
        case Dir::up:
            return {trunc_i(p.x), trunc_i(p.y) + 1};
        case Dir::down:
            // On a whole coordinate the next cell down is one less (3.0 gives 2), but between
            // lines truncation already names the cell being entered (2.95 gives 2).
            return {trunc_i(p.x), whole(p.y) ? trunc_i(p.y) - 1 : trunc_i(p.y)};
        case Dir::left:
            return {whole(p.x) ? trunc_i(p.x) - 1 : trunc_i(p.x), trunc_i(p.y)};
        case Dir::right:
            return {trunc_i(p.x) + 1, trunc_i(p.y)};
    }
    return {0, 0};
}

Vec3 GridWalker::advance(Dir d, Vec3 p, float max_step) {
    if (d == Dir::down || d == Dir::left)
        ++frame_time;
    Vec3 target{p.x + static_cast<float>(dir_dx(d)), p.y + static_cast<float>(dir_dy(d)), 0.0f};
    Vec3 q = move_towards(p, target, max_step);
    bool arrived = false;
    // A new cell line is reached; downward and leftward walking start on a line, so they wait two frames
    // before counting a crossing.
    switch (d) {
        case Dir::up:
            if (trunc_i(q.y) > trunc_i(p.y)) {
                q = {p.x, q.y, 0.0f};
                arrived = true;
            }
            break;
        case Dir::right:
            if (trunc_i(q.x) > trunc_i(p.x)) {
                q = {static_cast<float>(trunc_i(q.x)), q.y, 0.0f};
                arrived = true;
            }
            break;
        case Dir::down:
            // Leaving y = 3.0 for 2.95 changes the truncated value on the first frame without
            // reaching a new line, so that change is ignored. Later, 2.05 to 1.95 is a real
            // crossing and y is put back to 2.
            if (trunc_i(q.y) != trunc_i(p.y) && frame_time >= 2) {
                frame_time = 0;
                q = {p.x, static_cast<float>(trunc_i(q.y) + 1), 0.0f};
                arrived = true;
            }
            break;
        case Dir::left:
            if (trunc_i(q.x) != trunc_i(p.x) && frame_time >= 2) {
                frame_time = 0;
                q = {static_cast<float>(trunc_i(q.x) + 1), static_cast<float>(trunc_i(q.y)), 0.0f};
                arrived = true;
            }
            break;
    }
    if (arrived && (!press_status || wait_change_status)) {
        flag(d) = false;
        move_status = false;
    }
    return q;
}

Vec3 GridWalker::settle(Vec3 p) {
    if (move_status)
        return p;
    frame_time = 0;
    // Adding a half before truncating rounds to the nearest centre on the field: 4.6 becomes 5 and
    // 4.4 becomes 4.
    Vec3 snapped{static_cast<float>(trunc_i(p.x + 0.5f)), static_cast<float>(trunc_i(p.y + 0.5f)), 0.0f};
    wait_change_status = false;
    for (Dir d : {Dir::up, Dir::down, Dir::left, Dir::right}) {
        if (wait_flag(d)) {
            flag(d) = true;
            move_status = true;
            wait_flag(d) = false;
            break;
        }
    }
    return snapped;
}

}  // namespace kb::bomber
