#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kit/reward_offer.h"
#include "platform/core/behaviour.h"
#include "platform/core/instances.h"
#include "platform/core/sequence.h"
#include "session/session_access.h"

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
    /// The one session object of the run.
    static inline Instances<DontDestroy_manager> instances;

    std::string_view class_name() const override { return kSessionClass; }
    /// Becomes the single instance (or removes a duplicate) and loads the stored progress.
    void awake() override;
    /// Starts the formula download and initialises the ad network.
    void start() override;
    /// The advert pacing loop.
    void update() override;
    void write_state(nlohmann::json& out) const override;

    // Fields, in declaration order.
    /// Score carried across bomber and maze rounds (100 a killed enemy).
    int score_int = 0;
    /// Set when an egg round is restarted, completed or left; nothing reads it.
    bool finish_banner = false;
    /// Button and label texts set by the first scene; the egg boards copy some of them.
    std::string txtNewGame, txtResume, txtMainMenu, txtFBlink, txtUrl_link, txtBando, txtThuthach,
        txtPass_level, txtCancel, txtWatchVideo, lblWatchVideo, txtSelectLevel, url_content;
    /// Restarts of the current egg-map level.
    int time_play_bando = 0;
    /// Lives left in a bomber or maze round.
    int life_left = 0;
    /// Current level of the tank game and of the maze modes (stored under "level").
    int level = 0;
    /// Current level of the single-player bomber (stored under "max_level_bomb").
    int level_bomb = 0;
    /// "classic" or "conti", as the last menu set it; nothing reads it.
    std::string playing_mode;
    /// 1 once the remote mode switch has answered full mode in this run.
    int full_mode = 0;
    /// The maze new mode is being played (false: the classic mode).
    bool is_new_mode = false;
    /// The main menu has not been shown yet in this run.
    bool fisrt_load_mainmenu = true;
    /// The game last chosen ("tank", "bomber", "bomber_multi", "kabloom", "wheelzo").
    std::string kind_game;
    /// The battle prefix every data file name of the current battle begins with.
    std::string filename_multi;
    /// Asks for an interstitial advert now, without pacing.
    bool show_inter_status = false;
    /// Current egg-map level.
    int level_text = 0;
    /// Level chosen for a battle.
    int level_multi = 0;
    /// Seconds since the last interstitial show attempt.
    float time_to_show_inter = 0.0f;
    /// Asks for a paced interstitial advert.
    bool run_inter_status = false;
    /// Battle hand-over flag between the lobby and the match: set on joining (either player), cleared once
    /// the other player is seen in the match; while set, a match the other player never starts is left.
    bool multi_first_run = false;
    /// Read and cleared by the home screen; nothing sets it.
    bool finish_inter_viewed = false;
    /// The difficulty-formula step has finished, whatever its outcome.
    bool finish_all = false;
    /// The difficulty formula: the highest level whose file is used as itself.
    int a = 0;
    /// The difficulty formula: the first level of the band of files higher levels reuse.
    int b = 0;
    /// Seconds since the last rewarded-advert readiness check.
    float time_wait_to_load_Reward = 0.0f;
    /// Text of the last tank level file obtained.
    std::string map_store;
    /// The `level` that `map_store` was obtained for; 0 until then.
    int level_store = 0;
    /// Seconds since the last interstitial readiness check.
    float time_to_load_inter = 0.0f;
    /// Asks for the rewarded advert (raised by the reward boards).
    bool Reward_co_show_khong = false;
    /// A rewarded advert is loaded and can be offered.
    bool is_Reward_already = false;
    /// The player watched the rewarded advert to the end and earned its reward.
    bool finish_reward_viewed = false;
    /// Set and cleared by the advert pacing; nothing reads it.
    bool load_inter_status = false;
    /// The loaded interstitial advert, or none.
    std::shared_ptr<Advert> _interstitialAd;
    /// The loaded rewarded advert, or none.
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
    /// Shows an interstitial advert now, without pacing: what `show_inter_status` asks for, at once.
    void show_inter_now();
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

}  // namespace kb::session
