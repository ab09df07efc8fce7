/*
 * Keeps the games registered with an engine and turns their descriptors into scene parts, routes
 * and menu rows. Registration runs a game's own hooks first, hands its screens and routed names to
 * the scene registry, and stores the descriptor last. The route callbacks left with the registry
 * come back to the catalogue for their answer.
 */
#include "session/game_catalogue.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/core/engine.h"
#include "session/session_art.h"
#include "session/session_screens.h"

namespace kb::session {

std::vector<SelectRow> GameCatalogue::select_rows() const {
    std::vector<SelectRow> rows;
    for (const GameDescriptor& game : games_) {
        if (game.select_row)
            rows.push_back(*game.select_row);
    }
    std::sort(rows.begin(), rows.end(), [](const SelectRow& a, const SelectRow& b) {
        return a.place != b.place ? a.place < b.place : a.name < b.name;
    });
    return rows;
}

// A class listed by two games appears twice in the result; duplicates are kept.
std::vector<std::string> GameCatalogue::round_classes() const {
    std::vector<std::string> classes;
    for (const GameDescriptor& game : games_)
        classes.insert(classes.end(), game.round_classes.begin(), game.round_classes.end());
    std::sort(classes.begin(), classes.end());
    return classes;
}

std::string GameCatalogue::route(const std::string& name, const std::string& current_screen) const {
    const GameDescriptor* chosen = nullptr;
    const GameRoute* rule = nullptr;
    for (const GameDescriptor& game : games_) {
        for (const GameRoute& r : game.routes) {
            if (r.name != name || std::find(r.from.begin(), r.from.end(), current_screen) == r.from.end())
                continue;
            // The strict comparison keeps the first matching rule within a game and lets the
            // smaller name win between games. If "bomber" and "tank" both match, "bomber" decides
            // even when "tank" registered first.
            if (!chosen || game.name < chosen->name) {
                chosen = &game;
                rule = &r;
            }
        }
    }
    return rule ? rule->to : name;
}

GameCatalogue& games_of(Engine& engine) {
    return engine.attached<GameCatalogue>();
}

const GameCatalogue& games_of(const Engine& engine) {
    // Stands in when the engine has no catalogue: it has no rows, and its `route` returns the name
    // it was given.
    static const GameCatalogue none;
    const GameCatalogue* games = engine.attached_if_any<GameCatalogue>();
    return games ? *games : none;
}

void register_game(Engine& engine, GameDescriptor game) {
    GameCatalogue& catalogue = games_of(engine);
    for ([[maybe_unused]] const GameDescriptor& other : catalogue.games_)
        assert(other.name != game.name && "a game registers once per engine");
    if (game.register_art)
        game.register_art();
    if (game.register_templates)
        game.register_templates(engine);
    if (!game.icon_sheet.empty() && game.icon_painter)
        art::register_game_icon(game.icon_sheet, game.icon_painter, game.name + " game");
    SceneRegistry& scenes = engine.scenes();
    for (const GameScreen& s : game.screens) {
        // Stays empty for a screen without a loop, which the tests of `music` below rely on. The
        // loop name is copied into the handler because `game` is gone once this function returns.
        SceneRegistry::Builder music;
        if (!s.music.empty())
            music = [loop = s.music](Engine& e) { e.audio().set_music(loop); };
        if (s.build) {
            scenes.add_part(s.screen, s.build, s.rank);
            if (music)
                scenes.add_part(s.screen, music);
        } else {
            scenes.add_fallback(s.screen, [placeholder = placeholder_builder(s.screen), music](Engine& e) {
                placeholder(e);
                if (music)
                    music(e);
            });
        }
    }
    for (const GameRoute& r : game.routes) {
        // One callback per name is enough, since it searches the rules of every game, including
        // those registered later.
        if (std::find(catalogue.routed_.begin(), catalogue.routed_.end(), r.name) != catalogue.routed_.end())
            continue;
        catalogue.routed_.push_back(r.name);
        scenes.route(r.name, [&catalogue, name = r.name](const std::string& current) {
            return catalogue.route(name, current);
        });
    }
    // Moved last, because the loops above still read `game`.
    catalogue.games_.push_back(std::move(game));
}

}  // namespace kb::session
