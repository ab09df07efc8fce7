#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kit/reward_offer.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/sequence.h"

namespace kb {
class Advert;
class Engine;
}  // namespace kb

namespace kb::session {

/// The session object: lives for the whole run and carries what one screen hands to the next (chosen
/// game, levels, lives, the tank difficulty formula and level cache, the remote mode switch, the advert
/// state and request flags). Reached through `instances`.
class DontDestroy_manager : public Behaviour {
  public:
    static inline Instances<DontDestroy_manager> instances;

    std::string_view class_name() const override { return "DontDestroy_manager"; }
    /// Becomes the single instance (or removes a duplicate) and loads the stored progress.
    void awake() override;
    /// Starts the formula download and initialises the ad network.
    void start() override;
    /// The advert pacing loop.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    // Fields, in declaration order.
    int score_int = 0;
    bool finish_banner = false;
    std::string txtNewGame, txtResume, txtMainMenu, txtFBlink, txtUrl_link, txtBando, txtThuthach,
        txtPass_level, txtCancel, txtWatchVideo, lblWatchVideo, txtSelectLevel, url_content;
    int time_play_bando = 0;
    int life_left = 0;
    int level = 0;
    int level_bomb = 0;
    std::string playing_mode;
    int full_mode = 0;
    bool is_new_mode = false;
    bool fisrt_load_mainmenu = true;
    std::string kind_game;
    std::string filename_multi;
    bool show_inter_status = false;
    int level_text = 0;
    int level_multi = 0;
    float time_to_show_inter = 0.0f;
    bool run_inter_status = false;
    bool multi_first_run = false;
    bool finish_inter_viewed = false;
    bool finish_all = false;
    int a = 0;
    int b = 0;
    float time_wait_to_load_Reward = 0.0f;
    std::string map_store;
    int level_store = 0;
    float time_to_load_inter = 0.0f;
    bool Reward_co_show_khong = false;
    bool is_Reward_already = false;
    bool finish_reward_viewed = false;
    bool load_inter_status = false;
    std::shared_ptr<Advert> _interstitialAd;
    std::shared_ptr<Advert> _rewardedAd;

    // Operations.
    void _MakeSingleInstance();
    Sequence download_formula();
    void reward_LoadAd();
    void reward_ShowAd();
    void reward_DestroyAd();
    void reward_LogResponseInfo();
    void inter_LoadAd();
    void inter_ShowAd();
    void inter_DestroyAd();
    void inter_LogResponseInfo();
    /// The advert flags the rewarded-life offers work with.
    kit::RewardDesk reward_desk() { return {is_Reward_already, Reward_co_show_khong, finish_reward_viewed}; }
    /// Attaches the log handlers to a freshly loaded advert; the messages name its kind.
    void RegisterEventHandlers(Advert& ad);

    /// Seconds of real time the formula download may take before the cached copy is used instead.
    static constexpr float kFormulaTimeoutSeconds = 8.0f;

  private:
    /// Loads one advert of the kind into its handle (the shared body of the two load operations).
    void load_ad(bool rewarded);
    void log(const std::string& line) const;

    /// True for a copy met on a later load of the first scene; it does nothing and goes away.
    bool duplicate_ = false;
};

/// The session object, or null when the first scene has not made it yet; then one log line per engine,
/// "<who>: no session object (DontDestroy_manager)".
DontDestroy_manager* session_or_log(Engine& engine, std::string_view who);

}  // namespace kb::session
