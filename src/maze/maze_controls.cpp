/*
 * Passes pad, button and key input to whichever maze player exists. Each call looks the player up
 * afresh, tries the new-mode one first, and does nothing when neither is there.
 */
#include "maze/maze_controls.h"

#include "maze/player_action.h"
#include "maze/player_action_new.h"

namespace kb::maze::controls {

using bomber::Dir;

namespace {

// A template because it relies on the two player classes having the same press methods, not on a
// common base class.
template <class Player>
void press_on(Player& p, Dir d) {
    switch (d) {
        case Dir::up:
            return p.press_UP();
        case Dir::down:
            return p.press_Down();
        case Dir::left:
            return p.press_Left();
        case Dir::right:
            return p.press_Right();
    }
}

}  // namespace

void press(Dir d) {
    if (player_action_new* p = player_action_new::instances.get())
        press_on(*p, d);
    else if (player_action* q = player_action::instances.get())
        press_on(*q, d);
}

void release() {
    if (player_action_new* p = player_action_new::instances.get())
        p->release_direction();
    else if (player_action* q = player_action::instances.get())
        q->release_direction();
}

void bomb() {
    if (player_action_new* p = player_action_new::instances.get())
        p->DatBomb();
    else if (player_action* q = player_action::instances.get())
        q->DatBomb();
}

}  // namespace kb::maze::controls
