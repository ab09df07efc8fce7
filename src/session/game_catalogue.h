#pragma once

#include <string>
#include <vector>

#include "session/game_descriptor.h"

namespace kb {
class Engine;
}

namespace kb::session {

/// The games registered with one engine (kept with it, see `Engine::attached`), in the order they came;
/// every question asked of them answers the same whatever that order was.
class GameCatalogue {
  public:
    const std::vector<GameDescriptor>& games() const { return games_; }
    /// The select rows of every game that has one, by rising place (ties by name).
    std::vector<SelectRow> select_rows() const;
    /// Every game's round classes, sorted.
    std::vector<std::string> round_classes() const;
    /// The screen `name` builds while `current_screen` shows: the first game route (by game name) that
    /// matches, else `name` itself.
    std::string route(const std::string& name, const std::string& current_screen) const;

  private:
    friend void register_game(Engine& engine, GameDescriptor game);
    std::vector<GameDescriptor> games_;
    /// The names whose route asks this catalogue.
    std::vector<std::string> routed_;
};

/// The catalogue of `engine`'s games.
GameCatalogue& games_of(Engine& engine);
const GameCatalogue& games_of(const Engine& engine);

/// Registers `game` with `engine`: its parts, its screens (each with its music loop, and a placeholder for
/// a screen without a part), its routes, and its descriptor in the catalogue. A game registers once per
/// engine; registering a name twice asserts.
void register_game(Engine& engine, GameDescriptor game);

}  // namespace kb::session
