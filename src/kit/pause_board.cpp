/*
 * Ties a pause board's visibility to the engine's time scale and binds one set of keys to both its
 * opening and its closing control. Closing sets the scale to 1 outright, so a different speed set
 * before the pause is not restored.
 */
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

void bind_pause_keys(Engine& engine, const char* open_control, const char* close_control,
                     OnFocusLoss on_focus_loss) {
    bind_keys(engine, {{"Escape", open_control},
                       {"P", open_control},
                       {pad_keys::kStart, open_control},
                       {"Escape", close_control},
                       {"P", close_control},
                       {pad_keys::kStart, close_control}});
    if (on_focus_loss == OnFocusLoss::pause)
        engine.bind_key(Engine::kFocusLostKey, open_control);
}

}  // namespace kb::kit
