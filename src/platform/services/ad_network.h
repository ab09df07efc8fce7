#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kb {

class Log;
class AdNetwork;

struct AdRequest {};

struct AdError {
    std::string message;
};

struct AdReward {
    double amount = 0;
    std::string type;
};

struct AdValue {
    std::int64_t value = 0;
    std::string currency_code;
};

struct AdResponseInfo {
    std::string text;  ///< a description of the response, for the log
};

enum class AdKind { interstitial, rewarded };

/// One loaded advert. Events are delivered on the main loop.
class Advert {
  public:
    virtual ~Advert() = default;
    virtual AdKind kind() const = 0;
    /// True while the advert is loaded, not yet shown and not destroyed.
    virtual bool can_show() const = 0;
    /// Shows an interstitial (for a rewarded advert: shows it with no reward callback).
    virtual void show() = 0;
    /// Shows a rewarded advert; `on_reward` runs when the countdown ends (not when it is closed early).
    virtual void show(std::function<void(const AdReward&)> on_reward) = 0;
    virtual void destroy() = 0;
    virtual std::optional<AdResponseInfo> response_info() const = 0;

    std::function<void(const AdValue&)> on_paid;
    std::function<void()> on_impression_recorded;
    std::function<void()> on_clicked;
    std::function<void()> on_full_screen_opened;
    std::function<void()> on_full_screen_closed;
    std::function<void(const AdError&)> on_full_screen_failed;
};

/// Load completion: an advert, or an error, or (a broken SDK) neither.
using AdLoadCallback = std::function<void(std::shared_ptr<Advert>, std::optional<AdError>)>;

/// How the simulated network behaves.
struct AdNetworkSettings {
    float load_delay_seconds = 1.0f;  ///< real seconds from a load request to its completion
    float fill_rate = 1.0f;           ///< chance that a load succeeds (1: always, 0: never)
    float advert_seconds = 5.0f;      ///< length of the countdown
};

/// The ads SDK surface over a simulated network: an advert in front is a full-screen card with a
/// countdown and a close button, drawn by the front end; the game behind it is paused. Polled once per
/// frame by the engine with the real frame time.
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual void initialize(std::function<void()> on_done) = 0;
    /// Pause the application while an advert is in front (on platforms where that applies).
    virtual void set_pause_app_while_showing(bool pause) = 0;
    virtual void load_interstitial(const std::string& unit_id, const AdRequest& request,
                                   AdLoadCallback done) = 0;
    virtual void load_rewarded(const std::string& unit_id, const AdRequest& request, AdLoadCallback done) = 0;
    /// The advert on screen, or null.
    virtual Advert* showing() const = 0;
    /// Seconds left on the advert on screen.
    virtual float seconds_left() const = 0;
    /// The whole length in seconds of the countdown of the advert on screen (0 when none is).
    virtual float seconds_total() const = 0;
    /// The player closes the advert on screen (early for a rewarded advert: no reward).
    virtual void close() = 0;
    /// The advert's countdown ends at once (the reward, if any, is paid) and it closes.
    virtual void finish() = 0;
    /// Scripted fill for tests and the headless driver: true always fills, false never.
    virtual void set_fill(bool fill) = 0;
    /// Advances load delays and countdowns; delivers completions and events.
    virtual void poll(float real_delta) = 0;
};

}  // namespace kb
