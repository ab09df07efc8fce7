/*
 * Switches eggs and balls between plain and symbol sheets by a stored setting, where only the
 * value 1 means on. A toggle must store the new value before applying it, because
 * apply_egg_symbols reads the setting again.
 */
#include "eggs/egg_symbols.h"

#include "platform/core/engine.h"
#include "session/session_access.h"
#include "session/stored_keys.h"

namespace kb::eggs {

bool egg_symbols_on(Engine& engine) {
    return session::pref_int(engine, session::keys::kEggSymbols) == 1;
}

void apply_egg_symbols(Engine& engine) {
    const bool on = egg_symbols_on(engine);
    engine.set_drawn_sheet("eggs_resource", on ? kEggSymbolsSheet : "");
    engine.set_drawn_sheet("balls_resource", on ? kBallSymbolsSheet : "");
}

bool toggle_egg_symbols(Engine& engine) {
    const bool on = session::flip_pref_switch(engine, session::keys::kEggSymbols);
    apply_egg_symbols(engine);
    return on;
}

std::string egg_symbols_label(bool on) {
    return on ? "Symbols: On" : "Symbols: Off";
}

}  // namespace kb::eggs
