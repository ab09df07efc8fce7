/*
 * Simulates an ad network whose time moves only when it is polled: waiting loads, the countdown of
 * the advert in front and the callbacks to callers are all worked off there. A due load yields an
 * advert or an error. Showing the advert keeps it in front until its countdown ends or it is
 * closed, finished or destroyed. Results are queued as events that hold the advert and run at the
 * end of a poll, so a caller's method returns before its callback runs.
 */
#include "platform/services/simulated_ad_network.h"

#include <algorithm>
#include <utility>

namespace kb {

/// One advert of the simulated network. It may outlive the network; it then cannot be shown.
class SimulatedAdvert final : public Advert, public std::enable_shared_from_this<SimulatedAdvert> {
  public:
    // The state goes from loaded to shown once, and destroyed is final, so a loaded advert can be
    // shown a single time.
    enum class State { loaded, shown, destroyed };

    SimulatedAdvert(SimulatedAdNetwork& network, AdKind kind, std::string info)
        : network_(&network), network_alive_(network.anchor_.token()), kind_(kind), info_(std::move(info)) {}

    AdKind kind() const override { return kind_; }
    bool can_show() const override { return state_ == State::loaded && !network_alive_.expired(); }
    void show() override { show({}); }
    void show(std::function<void(const AdReward&)> on_reward) override {
        if (network_alive_.expired())
            return;
        // The network takes shared ownership, so the advert in front lives on when the caller lets
        // go of it. An interstitial passes no reward handler, so its end pays nothing.
        network_->begin_show(shared_from_this(), kind_ == AdKind::rewarded ? std::move(on_reward) : nullptr);
    }
    void destroy() override {
        if (state_ == State::destroyed)
            return;
        // Set before the show ends, because events already queued look at this state when they run
        // and then stay silent.
        state_ = State::destroyed;
        if (!network_alive_.expired() && network_->showing_.get() == this)
            network_->end_show(false, false);
    }
    std::optional<AdResponseInfo> response_info() const override {
        if (state_ == State::destroyed)
            return std::nullopt;
        return AdResponseInfo{info_};
    }

    State state() const { return state_; }
    void set_state(State s) { state_ = s; }
    bool destroyed() const { return state_ == State::destroyed; }

  private:
    SimulatedAdNetwork* network_;
    LifeToken network_alive_;
    AdKind kind_;
    std::string info_;
    State state_ = State::loaded;
};

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkSettings settings, std::uint64_t seed)
    : settings_(settings), random_(seed) {}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::initialize(std::function<void()> on_done) {
    // An empty callback becomes a no-op, so the waiter list is still non-empty and the next poll
    // marks the network initialized.
    init_waiters_.push_back(on_done ? std::move(on_done) : [] {});
}

void SimulatedAdNetwork::load_interstitial(const std::string& unit_id, const AdRequest&,
                                           AdLoadCallback done) {
    load(AdKind::interstitial, unit_id, std::move(done));
}

void SimulatedAdNetwork::load_rewarded(const std::string& unit_id, const AdRequest&, AdLoadCallback done) {
    load(AdKind::rewarded, unit_id, std::move(done));
}

void SimulatedAdNetwork::load(AdKind kind, const std::string& unit_id, AdLoadCallback done) {
    loads_.push_back(
        PendingLoad{kind, unit_id, std::move(done), std::max(0.0f, settings_.load_delay_seconds)});
}

bool SimulatedAdNetwork::draw_fill() {
    if (scripted_fill_)
        return *scripted_fill_;
    if (settings_.fill_rate >= 1.0f)
        return true;
    if (settings_.fill_rate <= 0.0f)
        return false;
    // Draws lie from 0 up to 1, so at a rate of 0.25 a draw of 0.2 fills and one of 0.25 does not.
    // Scripted fills and rates at either end return earlier and leave the random sequence where it
    // was.
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) < settings_.fill_rate;
}

Advert* SimulatedAdNetwork::showing() const {
    return showing_.get();
}

float SimulatedAdNetwork::seconds_left() const {
    return showing_ ? std::max(0.0f, showing_left_) : 0.0f;
}

float SimulatedAdNetwork::seconds_total() const {
    return showing_ ? showing_total_ : 0.0f;
}

void SimulatedAdNetwork::begin_show(const std::shared_ptr<SimulatedAdvert>& advert,
                                    std::function<void(const AdReward&)> on_reward) {
    if (!advert->can_show() || showing_) {
        std::string why = showing_ ? "Another ad is already showing." : "The ad has already been shown.";
        if (advert->destroyed())
            why = "The ad has been destroyed.";
        post([advert, why] {
            if (!advert->destroyed() && advert->on_full_screen_failed)
                advert->on_full_screen_failed(AdError{why});
        });
        return;
    }
    advert->set_state(SimulatedAdvert::State::shown);
    showing_ = advert;
    on_reward_ = std::move(on_reward);
    showing_left_ = std::max(0.0f, settings_.advert_seconds);
    showing_total_ = showing_left_;
    // These three events are queued in order, and each checks again on delivery, since an earlier
    // handler may have destroyed the advert.
    post([advert] {
        if (!advert->destroyed() && advert->on_full_screen_opened)
            advert->on_full_screen_opened();
    });
    post([advert] {
        if (!advert->destroyed() && advert->on_impression_recorded)
            advert->on_impression_recorded();
    });
    post([advert] {
        if (!advert->destroyed() && advert->on_paid)
            advert->on_paid(AdValue{kPaidMicros, kCurrency});
    });
}

void SimulatedAdNetwork::end_show(bool earned, bool notify) {
    // The slot is emptied before the events are queued, so their handlers can show the next advert
    // at once. The local pointer keeps this advert alive meanwhile.
    std::shared_ptr<SimulatedAdvert> advert = std::move(showing_);
    showing_.reset();
    auto on_reward = std::move(on_reward_);
    on_reward_ = nullptr;
    showing_left_ = 0;
    if (!advert || !notify)
        return;
    if (earned && on_reward) {
        post([advert, on_reward] {
            if (!advert->destroyed())
                on_reward(AdReward{kRewardAmount, kRewardType});
        });
    }
    post([advert] {
        if (!advert->destroyed() && advert->on_full_screen_closed)
            advert->on_full_screen_closed();
    });
}

void SimulatedAdNetwork::set_fill(bool fill) {
    if (action_listener_)
        action_listener_(fill ? "fill on" : "fill off");
    scripted_fill_ = fill;
}

void SimulatedAdNetwork::close() {
    if (action_listener_)
        action_listener_("close");
    // The poll itself ends an advert whose time has run out, so closing pays a reward only for one
    // of zero length closed before the next poll; with 5 seconds left it closes unrewarded.
    if (showing_)
        end_show(showing_left_ <= 0.0f, true);
}

void SimulatedAdNetwork::finish() {
    if (action_listener_)
        action_listener_("finish");
    if (showing_)
        end_show(true, true);
}

void SimulatedAdNetwork::click() {
    if (action_listener_)
        action_listener_("click");
    if (!showing_)
        return;
    std::shared_ptr<SimulatedAdvert> advert = showing_;
    post([advert] {
        if (!advert->destroyed() && advert->on_clicked)
            advert->on_clicked();
    });
}

void SimulatedAdNetwork::poll(float real_delta) {
    float dt = std::max(0.0f, real_delta);

    if (!init_waiters_.empty()) {
        initialized_ = true;
        for (auto& waiter : init_waiters_)
            post(std::move(waiter));
        init_waiters_.clear();
    }

    // Completed loads leave the list before their callbacks run, which may ask for new loads.
    std::vector<PendingLoad> due;
    for (auto it = loads_.begin(); it != loads_.end();) {
        it->seconds_left -= dt;
        // With a delay of 0.5 and steps of 0.2, the time left goes 0.3, 0.1, -0.1, and the load is
        // due at the third poll.
        if (it->seconds_left <= 0.0f) {
            due.push_back(std::move(*it));
            it = loads_.erase(it);
        } else {
            ++it;
        }
    }
    for (PendingLoad& load : due) {
        AdLoadCallback done = std::move(load.done);
        if (!done)
            continue;
        // Checked before the fill, so a request without a unit id uses up no random draw or advert
        // number.
        if (load.unit_id.empty()) {
            post([done] { done(nullptr, AdError{"Invalid ad unit id."}); });
        } else if (!draw_fill()) {
            post([done] { done(nullptr, AdError{"No fill."}); });
        } else {
            const char* kind = load.kind == AdKind::rewarded ? "rewarded" : "interstitial";
            std::string info = std::string("simulated ") + kind + " advert " +
                               std::to_string(next_advert_id_++) + " for unit " + load.unit_id;
            auto advert = std::make_shared<SimulatedAdvert>(*this, load.kind, std::move(info));
            post([done, advert] { done(advert, std::nullopt); });
        }
    }

    // This comes before the event loop, so an advert shown by a handler below keeps its full time
    // until the next poll.
    if (showing_) {
        showing_left_ -= dt;
        if (showing_left_ <= 0.0f)
            end_show(true, true);
    }

    // Handlers may show, close or load; what they post is delivered in this same poll.
    while (!events_.empty()) {
        // Taken off the queue before it runs, because the handler may add events to it.
        auto event = std::move(events_.front());
        events_.pop_front();
        event();
    }
}

}  // namespace kb
