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

    std::vector<Ref<GameObject>> list_brick_castle;
    Ref<GameObject> go_eagle;
    std::string all_Sprites;
    std::string element_Sprites;
    std::string map;
    bool start_gen_status = false;
    float speed = 0.0f;
    float bullet_speed = 0.0f;
    float enemy_speed = 0.0f;
    float enemy_bullet = 0.0f;
    float time_xeng = 0.0f;
    float max_time_xeng = 0.0f;
    float time_xeng_ani = 0.0f;
    bool a_xeng = false;
    bool a_xeng_ani = false;
    int sprite_xeng = 0;
    bool a_xeng_enemy = false;
    bool a_xeng_enemy_still = false;
    float time_xeng_enemy = 0.0f;
    bool gen_stone_finish = false;
    bool already_start_gen_0 = false;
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
