#pragma once

#include <string>

namespace kb {
class GameObject;
}

namespace kb::bomber {
class BomberFigure;
}

namespace kb::battle {

// What both battle players' figures do alike on their own devices.

/// Where a battle figure's bomb went: its object (null when none was placed) and its cell.
struct PlacedBomb {
    GameObject* bomb = nullptr;
    int c = 0;
    int r = 0;
};

/// Puts a bomb of `figure` (whose object is `self`) as both battle players do: on the cell nearest to the
/// figure (halves to even), only when that cell is on the field and free and `count` is below `max`; a copy
/// of the figure's `bomb_ani` named `name`, `count` raised, the placing sound, and the 0.3 s in which the
/// figure may walk back across it.
PlacedBomb place_bomb(bomber::BomberFigure& figure, GameObject& self, int& count, int max,
                      const std::string& name);

/// The direction item of a battle figure's state message: of its walking flags, the first set among up
/// ("u"), left ("l"), right ("r") and down ("d"), else "no".
const char* direction_item(const bomber::BomberFigure& figure);

}  // namespace kb::battle
