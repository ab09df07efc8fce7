/*
 * Maps resource paths to the functions that create their objects; a path's factory is stored once
 * and looked up by pointer.
 */
#include "platform/core/template_registry.h"

#include <cassert>

namespace kb {

void TemplateRegistry::add(const std::string& path, Factory factory) {
    assert(factories_.count(path) == 0 && "template registered twice");
    factories_[path] = std::move(factory);
}

bool TemplateRegistry::add_once(const std::string& path, Factory factory) {
    if (has(path))
        return false;
    factories_[path] = std::move(factory);
    return true;
}

bool TemplateRegistry::has(std::string_view path) const {
    return factories_.find(path) != factories_.end();
}

const TemplateRegistry::Factory* TemplateRegistry::find(std::string_view path) const {
    auto it = factories_.find(path);
    // The pointer leads into the map's own node, so it stays valid while other paths are added.
    return it == factories_.end() ? nullptr : &it->second;
}

}  // namespace kb
