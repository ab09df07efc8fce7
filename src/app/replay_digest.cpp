/*
 * Condenses the engine's state into a small JSON object, so that two runs can be compared without
 * keeping every object. Round figures stay readable, while the live objects are reduced to a count
 * and one hash over their JSON lines, which depends on their order.
 */
#include "app/replay_digest.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/engine.h"
#include "platform/headless/headless_driver.h"
#include "session/game_catalogue.h"

namespace kb::app {

namespace {

/// FNV-1a, 64 bits: a stable hash of the objects' lines.
struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    void add(const std::string& text) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ull;
        }
        // Ends each text, so that "ab", "c" and "a", "bc" hash differently.
        add_byte('\n');
    }
    void add_byte(unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    }
};

}  // namespace

nlohmann::ordered_json state_digest(const Engine& engine) {
    nlohmann::ordered_json d;
    d["scene"] = engine.scene_name();
    d["screen"] = engine.screen_name();
    d["frame"] = engine.time().frame_count;
    nlohmann::ordered_json figures = nlohmann::ordered_json::object();
    // The behaviour classes that hold a round's figures (lives, score, level, enemies), as the games
    // registered them.
    for (const std::string& cls : session::games_of(engine).round_classes()) {
        // A class with no behaviour found is left out; `figures` may be an empty object.
        if (const Behaviour* b = engine.find_behaviour_named(cls)) {
            nlohmann::json fields = nlohmann::json::object();
            b->write_state(fields);
            figures[cls] = fields;
        }
    }
    d["figures"] = figures;
    Fnv fnv;
    long count = 0;
    for (const GameObject* o : engine.objects()) {
        if (o->is_destroyed())
            continue;
        ++count;
        // Invalid UTF-8 is replaced; the default handler would throw.
        fnv.add(headless::HeadlessDriver::describe(engine, *o)
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    // Sixteen hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv.h));
    d["objects"] = count;
    d["hash"] = hex;
    return nlohmann::ordered_json{{"digest", d}};
}

}  // namespace kb::app
