#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene_registry.h"
#include "platform/render/asset_registry.h"

namespace kb {
class Engine;
}

namespace kb::session {

/// A screen a game builds (or adds a part to): its id, the part, and the music loop it plays ("": the
/// screen's owner chooses). A screen without a part gets a "coming soon" placeholder until one comes.
/// Parts of a shared screen run by rising `rank` (the menus' own parts have rank 0).
struct GameScreen {
    std::string screen;
    SceneRegistry::Builder build;
    std::string music;
    int rank = 0;
};

/// The name `name`, asked for while one of the screens `from` is on display, builds `to` (the same name
/// means different screens from different places).
struct GameRoute {
    std::string name;
    std::vector<std::string> from;
    std::string to;
};

/// A game's row on the game select screen: the game's icon (object `name` + "_img") and a text button
/// `name` beside it. Either sets the session's `kind_game` (and `playing_mode`, unless empty) and opens
/// `screen`. Rows run down the screen by rising `place`; `keys` press the text button.
struct SelectRow {
    int place = 0;
    std::string name;
    std::string text;
    std::vector<std::string> keys;
    std::string screen;
    std::string kind_game;
    std::string playing_mode;
};

/// Everything the program, the menus and the replay learn about a game: the game's module fills one in and
/// registers it with `register_game`; nothing outside the game's folder names the game.
struct GameDescriptor {
    /// A short id ("tank"), unique among the games.
    std::string name;
    /// Registers the game's art with the asset registry (again is harmless), then its templates with the
    /// engine; both run first.
    std::function<void()> register_art;
    std::function<void(Engine&)> register_templates;
    std::vector<GameScreen> screens;
    std::vector<GameRoute> routes;
    /// The sheet whose one picture is the game's icon, and its painter (none: the game has no icon).
    std::string icon_sheet;
    render::PicturePainter icon_painter = nullptr;
    std::optional<SelectRow> select_row;
    /// The behaviour classes holding a round's figures (lives, score, level), which a replay's digest
    /// reports.
    std::vector<std::string> round_classes;
};

}  // namespace kb::session
