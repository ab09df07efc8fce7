#include "kit/pause_board.h"

#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {

void open_pause(Engine& engine, GameObject* board) {
    engine.time().time_scale = 0.0f;
    show(board, true);
}

void close_pause(Engine& engine, GameObject* board) {
    engine.time().time_scale = 1.0f;
    show(board, false);
}

}  // namespace kb::kit
