/*
 * Walks an enemy over the grid: each frame the chooser turns the current position into a target,
 * asking may_enter which cells are open, and the object is moved there. The kind read from the
 * object's name sets base speed, animation and brick passing. The skin is chosen at start and
 * later copied from GamePlay_manager while its change_sprite flag is up.
 */
#include "maze/enemy_move.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bomber/bomber_enemy_move.h"
#include "bomber/enemy_rules.h"
#include "bomber/round_context.h"
#include "bomber/tile_names.h"
#include "maze/gameplay_manager.h"
#include "maze/maze_art.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"

namespace kb::maze {

namespace {

/// The direction of a direction code (0 up, 1 right, 2 down, 3 left).
bomber::Dir dir_of_code(int code) {
    constexpr bomber::Dir dirs[4] = {bomber::Dir::up, bomber::Dir::right, bomber::Dir::down,
                                     bomber::Dir::left};
    // The double remainder keeps the index in 0 to 3 for negative codes too: -1 gives -1, then 3,
    // then 3, which is left; 5 gives 1, which is right.
    return dirs[((code % 4) + 4) % 4];
}

}  // namespace

char enemy_move::kind() const {
    return bomber::bomber_enemy_move::kind_of(game_object().name());
}

bool enemy_move::may_enter(int c, int r) const {
    // With no field, no cell counts as open.
    if (!tileBank)
        return false;
    return bomber::tile::enemy_may_enter(bomber::tile_at(*tileBank, c, r), pass_brick);
}

void enemy_move::gen_huong() {
    chooser.gen_huong(game_object().position(), engine().random(),
                      [this](int c, int r) { return may_enter(c, r); });
}

// The scale must not be zero, since the box is divided by it: at scale 0.5 the box becomes 1.2,
// which is 0.6 in the world. An empty animation name leaves the current animation playing.
void enemy_move::wear(int skin) {
    man_woman = skin;
    const float s = art::enemy_scale(skin);
    game_object().local_scale = {s, s, 1.0f};
    // The contact box keeps its size in the world whatever the skin's scale.
    if (Collider* box = game_object().collider())
        box->size = {0.6f / s, 0.6f / s};
    const std::string_view animation = art::enemy_animation(skin, kind());
    if (Animator* a = game_object().animator(); a && !animation.empty())
        a->play(std::string(animation));
}

void enemy_move::start() {
    const GamePlay_manager* manager = GamePlay_manager::instances.get();
    // The manager sets is_new_mode in its own start, so it has to start first for skin 2 to be
    // picked here.
    wear(manager && manager->is_new_mode ? 2 : 1);
    bomber::RoundContext* round = bomber::RoundContext::current();
    if (round)
        tileBank = round->field();
    gen_huong();
    // The cap applies after the round's factor: a base of 2 with a factor of 3 gives 6 and is cut
    // to 5.
    speed =
        std::min(bomber::bomber_enemy_move::base_speed(kind()) * (round ? round->enemy_speed_factor() : 1.0f),
                 max_speed);
    pass_brick = kind() == '4';
}

void enemy_move::update() {
    GameObject& self = game_object();
    root = self.position();
    if (bomber::enemy_rules::off_inner_field(root)) {
        bomber::enemy_rules::lose_one();
        engine().destroy(self);
    }
    const GamePlay_manager* manager = GamePlay_manager::instances.get();
    auto free = [this](int c, int r) { return may_enter(c, r); };
    // A trail wall can go up in the cell the enemy is entering; it turns back rather than walk into it.
    if (manager && manager->is_new_mode)
        root = chooser.turn_back(root, speed * delta_time(), engine().random(), free);
    target = chooser.walk(root, speed, delta_time(), engine().random(), free);
    self.set_position(target);

    // The flag stays up for several frames; comparing the skins makes the enemy change only once.
    if (manager && manager->change_sprite && manager->man_woman != man_woman)
        wear(manager->man_woman);
    // Skin 2 has an animation for each direction, so it is picked again every frame; the other
    // skins keep the one wear started.
    if (man_woman == 2) {
        if (Animator* a = self.animator())
            a->play(art::zombie_animation(kind(), dir_of_code(chooser.rand_store)));
    }
}

void enemy_move::on_contact_begin(GameObject& other) {
    if (other.tag() == "explo")
        bomber::enemy_rules::flame_death(engine(), game_object(), die_status, die_ani);
}

void enemy_move::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, rows, cols, speed, root, target, chooser.xx, chooser.yy, chooser.rand_store,
                    chooser.times_gen_huong, chooser.xx_store, chooser.yy_tore, pass_brick, die_status,
                    man_woman, die_ani);
}

}  // namespace kb::maze
