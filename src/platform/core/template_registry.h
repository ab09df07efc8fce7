#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kb {

class Engine;
class GameObject;

/// Templates ("Prefabs/brick") by resource path: a function that creates a fresh object (and its
/// children) and returns the root. Registering a path twice is a programming error.
class TemplateRegistry {
  public:
    using Factory = std::function<GameObject&(Engine&)>;

    void add(const std::string& path, Factory factory);
    /// Adds the factory unless one is registered under `path` already (templates several screens share:
    /// whoever registers first provides them). True when it was added.
    bool add_once(const std::string& path, Factory factory);
    bool has(std::string_view path) const;
    /// The factory for `path`, or null.
    const Factory* find(std::string_view path) const;

  private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace kb
