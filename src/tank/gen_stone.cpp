/*
 * Builds the map of a round from a level text and runs the castle's shovel effects. `update` waits
 * for the session's `finish_all`, then starts the build once: the text comes from the session
 * store, a download or the built-in level, and `gen_all` turns it into speeds, enemy count and
 * tiles. The castle is built separately from fixed positions. From then on `run_shovels` runs each
 * frame and swaps the castle's pictures, names and visibility on timers.
 */
#include "tank/gen_stone.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "platform/services/cached_download.h"
#include "platform/services/file_storage.h"
#include "platform/services/http_client.h"
#include "platform/services/services.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/state_names.h"
#include "tank/level_text.h"
#include "tank/player.h"
#include "tank/tank_art.h"
#include "tank/tank_field.h"

namespace kb::tank {

namespace {
constexpr float kShovelSeconds = 15.0f;

}  // namespace

void gen_stone::awake() {
    instances.make(this);
}

void gen_stone::start() {
    max_time_xeng = kShovelSeconds;
    all_Sprites = "tank_sprite_1";
    element_Sprites = "tank_sprite_element";
}

void gen_stone::update() {
    session::DontDestroy_manager* s = session::session_of(engine(), "tank");
    if (!s || !s->finish_all)
        return;
    if (!already_start_gen_0) {
        // Set before the call, so the build is started once even though the download may finish in
        // a later frame.
        already_start_gen_0 = true;
        start_gen_0();
    }
    run_shovels();
}

void gen_stone::start_gen_0() {
    session::DontDestroy_manager* s = session::session_of(engine(), "tank");
    if (!s)
        return;
    const int level = s->level;
    LevelFile file = choose_level_file(level, s->a, s->b);
    // `gen_all` reads this to adjust speeds and count, so it has to be set before either branch.
    level_chench_lech = file.difference;
    // Replaying the stored level needs no download: its text is still in the session and the tiles
    // are built at once.
    if (level == s->level_store) {
        map = s->map_store;
        start_gen_status = true;
        gen_all();
    } else {
        const int number = file.difference > 0 ? file.number : level;
        // The sequence can outlast this call, so the castle below may stand before the tiles do.
        start_sequence(download_cfg(std::to_string(number) + ".txt"));
    }
    build_castle();
}

// Places the eagle at (`cols`, 1) and a wall one brick thick around its 2 by 2 space: two bricks
// in each of rows 0 and 1 and four in row 2, eight in all. The leftmost column of the loop is
// passed over.
void gen_stone::build_castle() {
    GameObject* group = engine().find_any("group_castle");
    for (int i = 0; i <= 2; ++i) {
        for (int j = cols - 3; j <= cols + 1; ++j) {
            if (i <= 1 && (j == cols - 1 || j == cols)) {
                if (i == 0 && j == cols - 1) {
                    go_eagle = spawn(engine(), "Prefabs/brick_eagle", "eagle",
                                     Vec3{static_cast<float>(cols), 1.0f, 1.0f}, group);
                }
                continue;
            }
            if (j > cols - 3) {
                Vec3 at{static_cast<float>(j) + 0.5f, static_cast<float>(i) + 0.5f, 1.0f};
                list_brick_castle.emplace_back(spawn(engine(), "Prefabs/brick", "brick-castle", at, group));
                // Same index as `list_brick_castle`, which lets `castle_brick_at` rebuild a lost
                // brick in its place.
                castle_places_.push_back(at);
            }
        }
    }
}

// Gets the level text, then builds the tiles. `file_name` is taken by value because a coroutine
// may run on after the caller's temporary is gone. With no HTTP client the built-in level is used
// directly.
Sequence gen_stone::download_cfg(std::string file_name) {
    Services* services = engine().services();
    HttpClient* http = services ? services->http : nullptr;
    FileStorage* files = services ? services->files : nullptr;
    bool have_text = false;
    if (http) {
        CachedDownloadRequest request{services->settings.level_server + "A_armorix/" + file_name,
                                      files ? files->private_folder() + "/" + file_name : std::string()};
        auto found = std::make_shared<CachedDownload>();
        co_await download_with_cache(engine(), *http, files, token(), std::move(request), found);
        engine().log().write(files ? files->private_folder() : std::string());
        // A cached copy that cannot be read is no better than none: the built-in level follows.
        have_text = found->from != CachedDownload::From::nothing;
        map = found->text;
    }
    if (!have_text) {
        engine().log().write("Error");
        map = kBuiltInLevel;
    }
    if (session::DontDestroy_manager* s = session::session_of(engine(), "tank")) {
        // Text and level number are stored together, as `start_gen_0` reuses the text when the
        // number matches. The built-in text is stored the same way.
        s->map_store = map;
        s->level_store = s->level;
    }
    start_gen_status = true;
    gen_all();
}

// The text is cut at "#": the first piece is the header, and each later piece is a tile kind
// followed by its entries, cut at "+".
void gen_stone::gen_all() {
    std::vector<std::string> pieces = split(map, '#');
    LevelHeader header = read_level_header(pieces[0]);
    int count = 0;
    if (header.present) {
        speed = header.speed;
        bullet_speed = header.bullet_speed;
        enemy_speed = header.enemy_speed;
        enemy_bullet = header.enemy_bullet;
        count = header.count;
        // A level difference of 20 adds 0.2 to both tank speeds and 4 to the enemy count; the
        // shell speeds stay as read.
        const float d = static_cast<float>(level_chench_lech);
        speed += d * 0.01f;
        enemy_speed += d * 0.01f;
        // Held at the int limit: a count from the level text near it must not wrap round to a negative.
        const long long grown =
            static_cast<long long>(count) + round_half_even(static_cast<double>(d * 0.2f));
        count = static_cast<int>(std::clamp<long long>(grown, INT_MIN, INT_MAX));
    }
    if (player* p = player::instances.get()) {
        if (speed > 1.0f)
            p->speed = speed;
        // Counts of 10 or less, including the 0 of a missing header, leave the player's own count
        // in place.
        if (count > 10) {
            p->so_luong_enemy = count;
            p->total_enemy = count;
        }
        p->show_enemy_count();
    }
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        std::vector<std::string> parts = split(pieces[i], '+');
        std::vector<std::string> entries(parts.begin() + 1, parts.end());
        gen_kind(std::string(trim(parts[0])), entries);
    }
    if (session::DontDestroy_manager* s = session::session_of(engine(), "tank"))
        s->run_inter_status = true;
    gen_stone_finish = true;
}

// The tile word is both the group suffix and the object's name, and that name is what shells and
// tanks act on when they touch it.
void gen_stone::gen_kind(const std::string& kind, const std::vector<std::string>& entries) {
    TileKind tile = tile_kind(kind);
    GameObject* group = engine().find_any("group_" + tile.word);
    for (Vec2 p : group_positions(tile, entries))
        spawn(engine(), tile.path, tile.word, Vec3{p, tile.depth}, group);
}

// Returns the brick at place `i`, making a new one if it was broken, so a shovel also repairs the
// wall. Null when the spawn gives nothing.
GameObject* gen_stone::castle_brick_at(std::size_t i) {
    if (GameObject* o = list_brick_castle[i].get(); o && !o->is_destroyed())
        return o;
    GameObject* o = spawn(engine(), "Prefabs/brick", "brick-castle", castle_places_[i],
                          engine().find_any("group_castle"));
    list_brick_castle[i] = o;
    return o;
}

// A negative `sprite` keeps the pictures. The name changes how the wall takes hits: as "stone" it
// stops plain shells and breaks only to a gun.
void gen_stone::set_castle(int sprite, const std::string& name, bool shown) {
    for (std::size_t i = 0; i < list_brick_castle.size(); ++i) {
        GameObject* o = castle_brick_at(i);
        if (!o)
            continue;
        if (sprite >= 0 && o->sprite())
            o->sprite()->index = sprite;
        o->set_name(name);
        o->set_active(shown);
    }
}

void gen_stone::run_shovels() {
    const float dt = delta_time();
    // The enemy's shovel takes the castle away for 15 s.
    if (a_xeng_enemy) {
        a_xeng_enemy = false;
        set_castle(-1, "disable-brick-castle", false);
        a_xeng_enemy_still = true;
        time_xeng_enemy = 0.0f;
    }
    if (a_xeng_enemy_still) {
        time_xeng_enemy += dt;
        if (time_xeng_enemy > kShovelSeconds) {
            a_xeng_enemy_still = false;
            set_castle(art::castle_brick, "brick-castle", true);
        }
    }
    // The player's shovel turns it to stone for 15 s, blinking in the last 2 s.
    player* p = player::instances.get();
    if (p && p->a_xeng) {
        p->a_xeng = false;
        set_castle(art::castle_stone, "stone", true);
        a_xeng = true;
        time_xeng = 0.0f;
    }
    if (a_xeng) {
        time_xeng += dt;
        if (time_xeng > max_time_xeng) {
            a_xeng = false;
            a_xeng_ani = false;
            // Unlike `set_castle`, this leaves visibility alone: bricks hidden by an enemy's
            // shovel stay hidden until its own timer ends.
            for (std::size_t i = 0; i < list_brick_castle.size(); ++i) {
                if (GameObject* o = castle_brick_at(i)) {
                    if (o->sprite())
                        o->sprite()->index = art::castle_brick;
                    o->set_name("brick-castle");
                }
            }
        } else if (time_xeng + 2.0f > max_time_xeng) {
            // With 15 s in all, blinking starts once 13 s have passed.
            a_xeng_ani = true;
        }
    }
    if (a_xeng_ani) {
        time_xeng_ani += dt;
        if (time_xeng_ani > 0.2f) {
            time_xeng_ani = 0.0f;
            sprite_xeng = sprite_xeng == art::castle_brick ? art::castle_stone : art::castle_brick;
            // Only pictures change while blinking; a quarter broken meanwhile waits for the end.
            for (const Ref<GameObject>& r : list_brick_castle) {
                if (GameObject* o = r.get(); o && !o->is_destroyed() && o->sprite())
                    o->sprite()->index = sprite_xeng;
            }
        }
    }
}

void gen_stone::write_state(nlohmann::json& out) const {
    nlohmann::json castle = nlohmann::json::array();
    for (const Ref<GameObject>& r : list_brick_castle) {
        if (const GameObject* o = r.get()) {
            Vec3 p = o->position();
            castle.push_back({{"name", o->name()},
                              {"shown", o->active_self()},
                              {"x", p.x},
                              {"y", p.y},
                              {"sprite", o->sprite() ? o->sprite()->index : -1}});
        } else {
            // A null entry keeps the positions in the list aligned with the castle's places.
            castle.push_back(nullptr);
        }
    }
    KB_STATE_FIELDS(out, rows, cols);
    out["list_brick_castle"] = castle;
    KB_STATE_FIELDS(out, session::name_or_null(go_eagle), all_Sprites, element_Sprites, map, start_gen_status,
                    speed, bullet_speed, enemy_speed, enemy_bullet, time_xeng, max_time_xeng, time_xeng_ani,
                    a_xeng, a_xeng_ani, sprite_xeng, a_xeng_enemy, a_xeng_enemy_still, time_xeng_enemy,
                    gen_stone_finish, already_start_gen_0, level_chench_lech);
}

}  // namespace kb::tank
