#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/life_token.h"
#include "platform/core/math.h"
#include "platform/core/sequence.h"

namespace kb {
class GameObject;
}

namespace kb::tank {

/// The map builder of the tank scene: obtains the level text (session cache, level server, cached file or
/// the built-in level), builds the tiles and the castle, hands the level's speeds and enemy count to the
/// player, and runs the castle's shovel effects.
class gen_stone : public Behaviour {
  public:
    static constexpr int rows = 13;
    static constexpr int cols = 13;
    /// The builder of the current scene.
    static inline Instances<gen_stone> instances;

    std::string_view class_name() const override { return "gen_stone"; }
    /// Becomes `instances` when that is empty.
    void awake() override;
    /// Duration of the player's shovel and the sprite sheets.
    void start() override;
    /// Waits for the session's formula, starts the level once, runs the shovel effects.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    /// The eight castle quarter bricks, in creation order.
    std::vector<Ref<GameObject>> list_brick_castle;
    /// The eagle the enemies aim for.
    Ref<GameObject> go_eagle;
    /// The tank sheet ("tank_sprite_1").
    std::string all_Sprites;
    /// The power-up sheet ("tank_sprite_element").
    std::string element_Sprites;
    /// The level text being built.
    std::string map;
    /// The level text is in hand and the build has begun.
    bool start_gen_status = false;
    /// The level's player speed, world units per second; 0 until a header is read.
    float speed = 0.0f;
    /// The level's player shell speed.
    float bullet_speed = 0.0f;
    /// The level's enemy speed.
    float enemy_speed = 0.0f;
    /// The level's enemy shell speed.
    float enemy_bullet = 0.0f;
    /// Seconds the player's shovel has held the castle in stone.
    float time_xeng = 0.0f;
    /// How long the player's shovel holds it (15 s).
    float max_time_xeng = 0.0f;
    /// Seconds into the current blink at the shovel's end.
    float time_xeng_ani = 0.0f;
    /// The player's shovel holds the castle in stone.
    bool a_xeng = false;
    /// The castle blinks: the shovel's last 2 s.
    bool a_xeng_ani = false;
    /// The castle picture shown while it blinks.
    int sprite_xeng = 0;
    /// An enemy took a shovel: take the castle wall away.
    bool a_xeng_enemy = false;
    /// The castle wall is away.
    bool a_xeng_enemy_still = false;
    /// Seconds the castle wall has been away (back after 15 s).
    float time_xeng_enemy = 0.0f;
    /// The level is built; the round waits for it.
    bool gen_stone_finish = false;
    /// The build has been started.
    bool already_start_gen_0 = false;
    /// How far the level lies above the file it reuses (the formula's difference); 0 without one.
    int level_chench_lech = 0;

    /// Chooses the level file, takes the session's stored text or starts `download_cfg`, builds the castle.
    void start_gen_0();
    /// Fetches "A_armorix/" + `file_name` from the level server (cache, then built-in level on failure)
    /// and builds it.
    Sequence download_cfg(std::string file_name);
    /// Builds the level from `map`.
    void gen_all();
    /// Builds one tile group from its row entries.
    void gen_kind(const std::string& kind, const std::vector<std::string>& entries);

    /// Gives every castle quarter `sprite` (unless negative), `name` and the shown flag. A quarter that a
    /// gun shell destroyed is built again first, so the castle always comes back whole.
    void set_castle(int sprite, const std::string& name, bool shown);

  private:
    void run_shovels();
    void build_castle();
    GameObject* castle_brick_at(std::size_t i);
    /// Where each castle quarter stands, to rebuild one that was destroyed.
    std::vector<Vec3> castle_places_;
};

}  // namespace kb::tank
