/*
 * Looks the store up through the engine's services and treats a missing `Services` and a missing
 * store alike.
 */
#include "platform/services/preferences_of.h"

#include "platform/core/engine.h"
#include "platform/services/services.h"

namespace kb {

Preferences* preferences_of(Engine& engine) {
    Services* s = engine.services();
    Preferences* p = s ? s->prefs : nullptr;
    if (!p)
        engine.log().write_once("no preference store; stored values read as defaults");
    return p;
}

}  // namespace kb
