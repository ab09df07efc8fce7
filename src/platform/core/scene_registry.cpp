#include "platform/core/scene_registry.h"

#include <cassert>

namespace kb {

void SceneRegistry::add_part(const std::string& screen, Builder builder) {
    screens_[screen].push_back(std::move(builder));
}

bool SceneRegistry::has_screen(std::string_view screen) const {
    return screens_.find(screen) != screens_.end();
}

std::vector<std::string> SceneRegistry::screens() const {
    std::vector<std::string> out;
    for (const auto& [name, parts] : screens_)
        out.push_back(name);
    return out;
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
        screen = r->second(current_screen);
    } else if (auto a = aliases_.find(name); a != aliases_.end()) {
        screen = a->second;
    } else {
        screen = name;
    }
    return has_screen(screen) ? screen : std::string{};
}

void SceneRegistry::build(const std::string& screen, Engine& engine) const {
    auto it = screens_.find(screen);
    assert(it != screens_.end());
    if (it == screens_.end())
        return;
    for (const Builder& part : it->second)
        part(engine);
}

}  // namespace kb
