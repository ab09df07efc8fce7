#pragma once

#include <string>

#include "bomber/direction_chooser.h"
#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::battle {

/// An enemy of player 1's map: roams the grid as the bomber's enemies do, renames itself after every
/// choice to its number and direction letter ("7_r") for the state message, and dies on a flame, queuing
/// its death and a shake for player 2.
class player_1_enemy : public Behaviour {
  public:
    static inline Instances<player_1_enemy> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "player_1_enemy"; }
    void awake() override { instances.make(this); }
    /// Kind, speed and number from the name ("Enee_" kind "_" number); the first direction.
    void start() override;
    void update() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    /// The direction letter of a direction: "r", "l", "u", and "d" for down or standing.
    static const char* letter(int xx, int yy);
    /// The letter of the direction it walks now; "d" before its first choice (at its first frame).
    const char* direction_letter() const { return letter(chooser.xx, chooser.yy); }

    bomber::TileBankRef tileBank;
    std::string name_pre;  ///< the enemy's number in the enemy list
    float speed = 1.4f;    ///< cells per second
    int kind = 0;
    bool pass_brick = false;  ///< walks through brick-like cells (kind 4)
    bool die_status = false;  ///< its death was queued already
    /// Direction state: xx, yy, rand_store, times_gen_huong, xx_store, yy_tore.
    bomber::DirectionChooser chooser;
    std::string die_ani;      ///< death effect (resource path)
    float time_alive = 0.0f;  ///< seconds since it appeared with the map (the start corners' guard)

  private:
    bool may_enter(int c, int r) const;
    void gen_huong();
};

}  // namespace kb::battle
