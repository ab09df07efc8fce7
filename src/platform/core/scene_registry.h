#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

class Engine;

/// Which name builds which screen. A screen is built by one or more parts (functions that create its
/// objects the way a scene file would), called in the order they were added. Names passed by callers map
/// to screens exactly (letter case counts), through aliases or a route that looks at the current screen.
class SceneRegistry {
  public:
    using Builder = std::function<void(Engine&)>;
    /// Chooses a screen for a name from the screen on display now.
    using Route = std::function<std::string(const std::string& current_screen)>;

    /// Adds a part to `screen`; parts run by rising `rank`, parts of one rank in the order added (modules
    /// that share a screen give their parts ranks, so the order they register in does not matter).
    void add_part(const std::string& screen, Builder builder, int rank = 0);
    /// `builder` builds `screen` only while no part is added to it, whenever the parts come (a placeholder
    /// for a screen whose module may register before or after it). A second fallback replaces the first.
    void add_fallback(const std::string& screen, Builder builder);
    /// True when `screen` has a part or a fallback.
    bool has_screen(std::string_view screen) const;
    /// Every screen with a part or a fallback, sorted.
    std::vector<std::string> screens() const;

    /// `name` builds `screen`. A name may have one alias or route; registering it twice asserts.
    void alias(const std::string& name, const std::string& screen);
    /// `name` builds the screen `route` chooses.
    void route(const std::string& name, Route route);

    /// The screen that `name` builds while `current_screen` is on display; empty for an unknown name.
    /// A name without alias or route builds the screen of the same name, if there is one.
    std::string resolve(const std::string& name, const std::string& current_screen) const;

    /// Runs the parts of `screen` (which must exist), or its fallback when it has none.
    void build(const std::string& screen, Engine& engine) const;

  private:
    struct Part {
        int rank;
        Builder build;
    };
    std::map<std::string, std::vector<Part>, std::less<>> screens_;
    std::map<std::string, Builder, std::less<>> fallbacks_;
    std::map<std::string, std::string, std::less<>> aliases_;
    std::map<std::string, Route, std::less<>> routes_;
};

}  // namespace kb
