/*
 * Keeps the recipes for building screens and translates scene names into screens. Modules first
 * register parts, fallbacks and names; resolve then turns a requested name into a screen, and
 * build runs that screen's builders on the engine. Parts and fallbacks sit in separate maps, so
 * either can be registered first.
 */
#include "platform/core/scene_registry.h"

#include <algorithm>
#include <cassert>
#include <set>

namespace kb {

void SceneRegistry::add_part(const std::string& screen, Builder builder, int rank) {
    std::vector<Part>& parts = screens_[screen];
    // The first part of a higher rank marks the spot, so equal ranks keep their order of adding:
    // with ranks 0, 0, 5, a new 0 goes in at index 2.
    auto after = std::upper_bound(parts.begin(), parts.end(), rank,
                                  [](int r, const Part& part) { return r < part.rank; });
    parts.insert(after, Part{rank, std::move(builder)});
}

void SceneRegistry::add_fallback(const std::string& screen, Builder builder) {
    fallbacks_[screen] = std::move(builder);
}

bool SceneRegistry::has_screen(std::string_view screen) const {
    return screens_.find(screen) != screens_.end() || fallbacks_.find(screen) != fallbacks_.end();
}

std::vector<std::string> SceneRegistry::screens() const {
    std::set<std::string> names;
    for (const auto& [name, parts] : screens_)
        names.insert(name);
    for (const auto& [name, builder] : fallbacks_)
        names.insert(name);
    return {names.begin(), names.end()};
}

void SceneRegistry::alias(const std::string& name, const std::string& screen) {
    assert(aliases_.count(name) == 0 && routes_.count(name) == 0 && "scene name registered twice");
    aliases_[name] = screen;
}

void SceneRegistry::route(const std::string& name, Route route) {
    assert(aliases_.count(name) == 0 && routes_.count(name) == 0 && "scene name registered twice");
    routes_[name] = std::move(route);
}

std::string SceneRegistry::resolve(const std::string& name, const std::string& current_screen) const {
    std::string screen;
    if (auto r = routes_.find(name); r != routes_.end()) {
        // The route's answer is taken as a screen, not looked up again as an alias or route.
        screen = r->second(current_screen);
    } else if (auto a = aliases_.find(name); a != aliases_.end()) {
        screen = a->second;
    } else {
        screen = name;
    }
    return has_screen(screen) ? screen : std::string{};
}

void SceneRegistry::build(const std::string& screen, Engine& engine) const {
    // An entry here means at least one part, since add_part creates it only to insert one.
    if (auto it = screens_.find(screen); it != screens_.end()) {
        for (const Part& part : it->second)
            part.build(engine);
        return;
    }
    auto fallback = fallbacks_.find(screen);
    assert(fallback != fallbacks_.end());
    if (fallback != fallbacks_.end())
        fallback->second(engine);
}

}  // namespace kb
