#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/instances.h"

namespace kb::test {

/// Shared record of hook calls, as "name:hook" (contacts as "name:contact:other").
using Journal = std::vector<std::string>;

/// A behaviour that writes every hook call into a journal and can run a callback on `update`.
class Probe : public Behaviour {
  public:
    explicit Probe(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

    std::string_view class_name() const override { return "Probe"; }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (on_update)
            on_update(*this);
    }
    void on_contact_begin(GameObject& other) override {
        note("contact:" + other.name());
        if (on_contact)
            on_contact(other);
    }
    void on_destroy() override {
        note("destroy");
        if (on_destroyed)
            on_destroyed();
    }

    std::function<void(Probe&)> on_update;
    std::function<void(GameObject&)> on_contact;
    std::function<void()> on_destroyed;

  private:
    void note(const std::string& hook) { journal_->push_back(game_object().name() + ":" + hook); }
    std::shared_ptr<Journal> journal_;
};

/// A class with the `_MakeInstance` pattern of the game classes.
class Singleton : public Behaviour {
  public:
    static inline Instances<Singleton> instances;
    std::string_view class_name() const override { return "Singleton"; }
    void awake() override { _MakeInstance(); }
    void _MakeInstance() { instances.make(this); }
};

/// The hook calls in `journal` that belong to `name`, in order ("awake", "start", ...).
inline std::vector<std::string> hooks_of(const Journal& journal, std::string_view name) {
    std::vector<std::string> out;
    std::string prefix = std::string(name) + ":";
    for (const std::string& line : journal) {
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    }
    return out;
}

}  // namespace kb::test
