#pragma once

namespace kb::bomber {

/// One of the four grid directions (y grows upward).
enum class Dir { up, down, left, right };

/// The one-cell step of a direction.
constexpr int dir_dx(Dir d) {
    return d == Dir::right ? 1 : d == Dir::left ? -1 : 0;
}
constexpr int dir_dy(Dir d) {
    return d == Dir::up ? 1 : d == Dir::down ? -1 : 0;
}
constexpr Dir opposite(Dir d) {
    switch (d) {
        case Dir::up:
            return Dir::down;
        case Dir::down:
            return Dir::up;
        case Dir::left:
            return Dir::right;
        case Dir::right:
            return Dir::left;
    }
    return Dir::up;
}

}  // namespace kb::bomber
