#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/life_token.h"
#include "platform/services/ad_network.h"

namespace kb {

class SimulatedAdvert;

/// The ads SDK over a simulated network (no SDK runs on the desktop). A load completes after the load
/// delay, filled or not as the fill setting says; a shown advert is in front for `advert_seconds` of real
/// time, and a rewarded advert pays its reward when that countdown ends, never when it is closed early.
/// Every callback and event is delivered from `poll`, on the main loop, never from inside the call that
/// caused it.
class SimulatedAdNetwork final : public AdNetwork {
  public:
    /// The reward a rewarded advert pays.
    static constexpr double kRewardAmount = 1;
    static constexpr const char* kRewardType = "reward";
    /// What one shown advert earns, reported by the paid event (micro units of the currency).
    static constexpr std::int64_t kPaidMicros = 1000;
    static constexpr const char* kCurrency = "USD";

    /// `seed` drives the fill draws when the fill rate is between 0 and 1.
    explicit SimulatedAdNetwork(AdNetworkSettings settings = {}, std::uint64_t seed = 1);
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    void initialize(std::function<void()> on_done) override;
    void set_pause_app_while_showing(bool pause) override { pause_app_ = pause; }
    void load_interstitial(const std::string& unit_id, const AdRequest& request,
                           AdLoadCallback done) override;
    void load_rewarded(const std::string& unit_id, const AdRequest& request, AdLoadCallback done) override;
    Advert* showing() const override;
    float seconds_left() const override;
    float seconds_total() const override;
    void close() override;
    void finish() override;
    void set_fill(bool fill) override;
    void poll(float real_delta) override;

    /// Hears what the player (or a script) does to the network from outside the game: "close", "finish",
    /// "click", "fill on", "fill off", as each happens (a replay records them as events).
    void set_action_listener(std::function<void(const std::string&)> listener) {
        action_listener_ = std::move(listener);
    }

    /// Forgets a scripted fill: loads fill at the settings' rate again.
    void clear_scripted_fill() { scripted_fill_.reset(); }
    /// The player taps the advert on screen: its clicked event fires.
    void click();
    /// What the session asked for; the desktop loop pauses the game behind an advert in any case.
    bool pause_app_while_showing() const { return pause_app_; }
    bool initialized() const { return initialized_; }
    /// Loads not yet completed.
    std::size_t loads_pending() const { return loads_.size(); }
    const AdNetworkSettings& settings() const { return settings_; }

  private:
    friend class SimulatedAdvert;
    struct PendingLoad {
        AdKind kind;
        std::string unit_id;
        AdLoadCallback done;
        float seconds_left;
    };

    void load(AdKind kind, const std::string& unit_id, AdLoadCallback done);
    bool draw_fill();
    void begin_show(const std::shared_ptr<SimulatedAdvert>& advert,
                    std::function<void(const AdReward&)> on_reward);
    /// Takes the advert on screen away; `earned` pays the reward first.
    void end_show(bool earned, bool notify);
    void post(std::function<void()> event) { events_.push_back(std::move(event)); }

    AdNetworkSettings settings_;
    std::mt19937_64 random_;
    std::optional<bool> scripted_fill_;
    bool pause_app_ = false;
    bool initialized_ = false;
    std::vector<std::function<void()>> init_waiters_;
    std::vector<PendingLoad> loads_;
    std::deque<std::function<void()>> events_;
    std::shared_ptr<SimulatedAdvert> showing_;
    std::function<void(const AdReward&)> on_reward_;
    float showing_left_ = 0;
    float showing_total_ = 0;
    std::uint64_t next_advert_id_ = 1;
    std::function<void(const std::string&)> action_listener_;
    LifeAnchor anchor_;
};

}  // namespace kb
