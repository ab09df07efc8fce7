#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/life_token.h"
#include "platform/core/sequence.h"

namespace kb {

class Engine;
class GameObject;

/// Base of every game behaviour class. The engine calls the hooks in the frame order of the engine
/// (input, HTTP, start, update, sequences, contacts, end of frame, removal, scene load).
class Behaviour {
  public:
    Behaviour() = default;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;

    /// A copy for `Engine::clone` of a scene object; null (the default) means this class is not copied.
    /// A class that is copied from scene objects overrides it as `return copy_of(*this);`.
    virtual std::unique_ptr<Behaviour> clone_behaviour() const { return nullptr; }

    /// The class name used by `state CLASS` in the headless driver (the rule name of the class).
    virtual std::string_view class_name() const = 0;

    /// Runs once when the object is created (after a template or scene builder has finished it).
    virtual void awake() {}
    /// Runs once before the first `update`, at the start of the first frame the object is live and shown.
    virtual void start() {}
    /// Runs every frame while the object is shown in the hierarchy and `enabled` is true.
    virtual void update() {}
    /// A contact with `other` began this frame (both sides are told). Runs even for a disabled behaviour.
    virtual void on_contact_begin(GameObject& other) { (void)other; }
    /// The object is being removed (end of frame, or a scene load).
    virtual void on_destroy() {}
    /// True when `relayout` re-places everything this behaviour placed for the screen's size. A scene in
    /// which no live behaviour says so keeps the screen it was built for (drawn letterboxed) until the next
    /// scene is built.
    virtual bool relays_out() const { return false; }
    /// Runs at the start of the first frame after the screen changed size (a window resize, full screen),
    /// with the new size set, for every woken behaviour (started or not: a scene built in the frame before
    /// has not started yet): moves and resizes what it placed for the old size, keeping every other state
    /// (a round, an open board, the key highlight). A `start` still to come places for the new size.
    virtual void relayout() {}
    /// Writes the fields for the headless `state` command, under their rule names.
    virtual void write_state(nlohmann::json& out) const { (void)out; }

    /// The object this behaviour is attached to.
    GameObject& game_object() const { return *object_; }
    /// The engine that runs this behaviour.
    Engine& engine() const { return *engine_; }
    /// Shorthand for the engine's scaled frame time in seconds.
    float delta_time() const;

    /// Starts a timed sequence owned by this behaviour; it runs at once up to its first wait and is
    /// dropped when the behaviour goes.
    void start_sequence(Sequence sequence);

    /// Expires when this behaviour is gone.
    LifeToken token() const { return anchor_.token(); }

    bool enabled = true;

  protected:
    /// Copies the fields of a derived class; the copy belongs to no object until attached.
    Behaviour(const Behaviour& other) : enabled(other.enabled) {}
    template <class T>
    static std::unique_ptr<Behaviour> copy_of(const T& self) {
        return std::make_unique<T>(self);
    }

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* object_ = nullptr;
    Engine* engine_ = nullptr;
    LifeAnchor anchor_;
    bool awoken_ = false;
    bool started_ = false;
};

}  // namespace kb
