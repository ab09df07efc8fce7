#pragma once

#include "bomber/grid.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"

namespace kb::maze {

/// A marker of the new mode's trail: it only records its cell and logs what touches it; the player lays,
/// tests and removes the markers.
class bomb_explotion_new : public Behaviour {
  public:
    static inline Instances<bomb_explotion_new> instances;
    static constexpr int rows = bomber::grid::rows;
    static constexpr int cols = bomber::grid::cols;

    std::string_view class_name() const override { return "bomb_explotion_new"; }
    void awake() override { _MakeInstance(); }
    void start() override;
    void on_contact_begin(GameObject& other) override;
    void write_state(nlohmann::json& out) const override;

    int index = 0;  ///< the marker's cell index

    void _MakeInstance() { instances.make(this); }
};

}  // namespace kb::maze
