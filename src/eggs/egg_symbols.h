#pragma once

#include <string>

namespace kb {
class Engine;
}

/// The colour-blind symbols: with the stored setting "egg_symbols" on, every egg and ball is drawn with a
/// high-contrast symbol of its colour (the egg sheets are drawn from their symbol copies, so the eggs keep
/// their sheet names and the game's state does not change with the look).
namespace kb::eggs {

/// The copies of "eggs_resource" and "balls_resource" with a symbol on each colour.
inline constexpr const char* kEggSymbolsSheet = "eggs_resource_symbols";
inline constexpr const char* kBallSymbolsSheet = "balls_resource_symbols";

/// True when the stored setting is on.
bool egg_symbols_on(Engine& engine);
/// Draws the egg sheets with symbols or without, as the stored setting says. The egg screens call it when
/// they are built.
void apply_egg_symbols(Engine& engine);
/// The settings board's toggle: flips the stored setting, applies it and returns the new state.
bool toggle_egg_symbols(Engine& engine);
/// The toggle's text for the state `on`.
std::string egg_symbols_label(bool on);

}  // namespace kb::eggs
