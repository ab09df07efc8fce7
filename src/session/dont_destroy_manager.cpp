/*
 * Keeps one session object alive across scene loads, restores its stored progress, fetches the
 * difficulty formula and paces adverts. `awake` decides whether this copy is the session or a
 * duplicate, and `start` and `update` do nothing for a duplicate. From then on `update` turns
 * request flags and three timers into load and show calls. Loaded adverts and rewards come back
 * through callbacks that first check a life token, since they can run after this object is gone.
 */
#include "session/dont_destroy_manager.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/core/state_fields.h"
#include "platform/services/ad_network.h"
#include "platform/services/cached_download.h"
#include "platform/services/file_storage.h"
#include "platform/services/http_client.h"
#include "platform/services/preferences.h"
#include "platform/services/services.h"
#include "session/difficulty_formula.h"
#include "session/stored_keys.h"

namespace kb::session {

namespace {

constexpr float kReloadSeconds = 10.0f;
// Applies to requests made through `run_inter_status`; `show_inter_status` shows without this
// wait.
constexpr float kInterstitialPacingSeconds = 60.0f;
constexpr const char* kFormulaFile = "0_level.txt";

// Null means no advert is held, which differs from one that is held but cannot be shown now.
nlohmann::json advert_state(const std::shared_ptr<Advert>& ad) {
    if (!ad)
        return nullptr;
    return nlohmann::json{{"can_show", ad->can_show()}};
}

}  // namespace

void DontDestroy_manager::log(const std::string& line) const {
    engine().log().write(line);
}

// Creation
// ---------------------------------------------------------------------------------------------------------

void DontDestroy_manager::awake() {
    // Must run first: it sets `duplicate_`, and a duplicate must not go on to load progress.
    _MakeSingleInstance();
    if (duplicate_)
        return;
    Services* services = engine().services();
    if (!services || !services->prefs) {
        log("DontDestroy_manager: no preference store; progress starts at level 1");
        level = 1;
        level_bomb = 1;
        return;
    }
    // A key never written reads as 0, which counts as "no progress yet" and becomes level 1; a
    // stored 7 stays 7. The correction is made in memory only and is not written back.
    level = services->prefs->get_int(keys::kLevel);
    log("level = " + std::to_string(level));
    if (level == 0) {
        level = 1;
        log(" 1 level = " + std::to_string(level));
    }
    level_bomb = services->prefs->get_int(keys::kMaxLevelBomb);
    if (level_bomb == 0)
        level_bomb = 1;
    // Full mode is for good: a device the remote switch once granted keeps it on every later run.
    full_mode = services->prefs->get_int(keys::kFullMode);
}

void DontDestroy_manager::_MakeSingleInstance() {
    // The second test lets the registered object pass through again without destroying itself.
    if (instances.get() != nullptr && instances.get() != this) {
        // A later load of the first scene: the session object already lives; this copy goes.
        duplicate_ = true;
        // Together with `duplicate_`, this keeps the copy idle should it still be called before
        // its removal.
        enabled = false;
        engine().destroy(game_object());
        return;
    }
    instances.make(this);
    engine().dont_destroy_on_load(game_object());
}

void DontDestroy_manager::start() {
    if (duplicate_)
        return;
    // The download runs as a sequence, so the steps below do not wait for the formula;
    // `finish_all` tells when it is settled.
    start_sequence(download_formula());
    time_play_bando = 0;
    log("android");
    if (Services* services = engine().services(); services && services->ads) {
        services->ads->set_pause_app_while_showing(true);
        services->ads->initialize([] {});
    }
}

// Difficulty formula
// ---------------------------------------------------------------------------------------------------------

Sequence DontDestroy_manager::download_formula() {
    Services* services = engine().services();
    if (!services || !services->http || !services->files) {
        log("DontDestroy_manager: no HTTP client or file storage; the formula stays unset");
        // Set on this path too, so that anything waiting for the formula goes on with `a` and `b`
        // as they stand.
        finish_all = true;
        co_return;
    }
    // Bounded in real time, so the tank game never waits for a server that does not answer.
    CachedDownloadRequest request{services->settings.level_server + "A_armorix/" + kFormulaFile,
                                  services->files->private_folder() + "/" + kFormulaFile,
                                  kFormulaTimeoutSeconds};
    // Shared with the download, which fills it in; its fields are read only after the await.
    auto found = std::make_shared<CachedDownload>();
    co_await download_with_cache(engine(), *services->http, services->files, token(), std::move(request),
                                 found);
    if (found->not_cached)
        log("DontDestroy_manager: could not cache " + std::string(kFormulaFile));
    if (found->timed_out)
        log("DontDestroy_manager: the formula request timed out");
    const std::string& text = found->text;

    // "30-10" gives `a` = 30 and `b` = 10, and "x-10" gives `a` = 0. Text with fewer than two
    // pieces, such as an empty download, leaves both members unchanged.
    if (DifficultyFormula formula; read_difficulty_formula(text, formula)) {
        a = formula.a;
        b = formula.b;
    }
    // Comes last, so whoever sees it true also finds `a` and `b` final.
    finish_all = true;
}

// Advert pacing
// ---------------------------------------------------------------------------------------------------------

void DontDestroy_manager::update() {
    if (duplicate_)
        return;
    const float dt = delta_time();

    time_wait_to_load_Reward += dt;
    // While `is_Reward_already` is true the timer keeps growing, so clearing the flag brings a
    // check on the next update if ten seconds have already passed. A new advert takes two checks
    // to be noticed: requested just after 10 seconds, it is seen ready just after 20 if it has
    // loaded by then.
    if (time_wait_to_load_Reward > kReloadSeconds && !is_Reward_already) {
        if (_rewardedAd && _rewardedAd->can_show())
            is_Reward_already = true;
        else
            reward_LoadAd();
        time_wait_to_load_Reward = 0.0f;
    }

    if (Reward_co_show_khong) {
        log("show reward");
        // Cleared before the attempt, so one request makes one attempt even when no advert is
        // ready. Dropping `is_Reward_already` below lets the timer check above start again.
        Reward_co_show_khong = false;
        reward_ShowAd();
        is_Reward_already = false;
    }

    time_to_load_inter += dt;
    // Unlike the rewarded timer, this one restarts after every check, whether or not an advert is
    // ready.
    if (time_to_load_inter > kReloadSeconds) {
        if (!_interstitialAd || !_interstitialAd->can_show())
            inter_LoadAd();
        time_to_load_inter = 0.0f;
        load_inter_status = false;
    }

    // Runs before the paced request below: it sets `time_to_show_inter` to zero, so a
    // `run_inter_status` raised in the same update finds the wait unfinished and does not show a
    // second advert.
    if (show_inter_status)
        show_inter_now();

    time_to_show_inter += dt;
    if (run_inter_status) {
        log("RUN show interstitial");
        run_inter_status = false;
        // A request that comes too early is dropped, not queued: at 45 seconds the flag is
        // cleared, nothing is shown and the time keeps counting. At 61 seconds the show is
        // attempted and the wait starts over.
        if (time_to_show_inter > kInterstitialPacingSeconds) {
            inter_ShowAd();
            time_to_show_inter = 0.0f;
        }
        log("show interstitial");
        load_inter_status = true;
    }
}

// Skips the pacing check but restarts the wait, so paced requests keep their distance from this
// advert as well.
void DontDestroy_manager::show_inter_now() {
    log("RUN show interstitial");
    show_inter_status = false;
    inter_ShowAd();
    time_to_show_inter = 0.0f;
    log("show interstitial");
    load_inter_status = true;
}

void DontDestroy_manager::load_ad(bool rewarded) {
    const std::string kind = rewarded ? "Rewarded" : "Interstitial";
    const std::string lower = rewarded ? "rewarded" : "interstitial";
    // The old advert goes before the new one is requested. Until the load completes the pointer is
    // null, and the show methods report that no advert is ready.
    if (rewarded ? _rewardedAd != nullptr : _interstitialAd != nullptr) {
        if (rewarded)
            reward_DestroyAd();
        else
            inter_DestroyAd();
    }
    log("Loading " + lower + " ad.");
    Services* services = engine().services();
    if (!services || !services->ads)
        return;
    AdRequest request;
    // Runs later, from the network's poll in the simulated case, so it captures by value. The raw
    // `this` may be used only once the token shows that the object still lives.
    auto done = [this, alive = token(), rewarded, kind](std::shared_ptr<Advert> ad,
                                                        std::optional<AdError> error) {
        if (alive.expired())
            return;
        // A failed load leaves the pointer as it was; the timers in `update` ask again at a later
        // check.
        if (error) {
            log(kind + " ad failed to load an ad with error : " + error->message);
            return;
        }
        if (!ad) {
            log("Unexpected error: " + kind + " load event fired with null ad and null error.");
            return;
        }
        std::optional<AdResponseInfo> info = ad->response_info();
        log(kind + " ad loaded with response : " + (info ? info->text : std::string{}));
        // Two loads of one kind can overlap when the first is still pending at the next check. The
        // later answer then replaces the earlier advert, which is destroyed here; the comparison
        // spares an advert delivered twice.
        std::shared_ptr<Advert>& held = rewarded ? _rewardedAd : _interstitialAd;
        if (held && held != ad)
            held->destroy();
        held = ad;
        RegisterEventHandlers(*ad);
    };
    if (rewarded)
        services->ads->load_rewarded(services->settings.rewarded_unit, request, std::move(done));
    else
        services->ads->load_interstitial(services->settings.interstitial_unit, request, std::move(done));
}

void DontDestroy_manager::reward_LoadAd() {
    load_ad(true);
}

void DontDestroy_manager::inter_LoadAd() {
    load_ad(false);
}

void DontDestroy_manager::reward_DestroyAd() {
    if (!_rewardedAd)
        return;
    log("Destroying rewarded ad.");
    // Resetting the pointer drops only this object's share, and the network may hold its own to an
    // advert on screen, so the advert is destroyed explicitly first.
    _rewardedAd->destroy();
    _rewardedAd.reset();
}

void DontDestroy_manager::inter_DestroyAd() {
    if (!_interstitialAd)
        return;
    log("Destroying interstitial ad.");
    _interstitialAd->destroy();
    _interstitialAd.reset();
}

void DontDestroy_manager::reward_ShowAd() {
    if (!_rewardedAd || !_rewardedAd->can_show()) {
        log("Rewarded ad is not ready yet.");
        return;
    }
    log("Showing rewarded ad.");
    // The reward arrives after this call has returned, and only if it was earned: an advert closed
    // early never sets `finish_reward_viewed`. The advert stays in `_rewardedAd` until the next
    // load replaces it.
    _rewardedAd->show([this, alive = token()](const AdReward& reward) {
        if (alive.expired())
            return;
        log("Rewarded ad granted a reward: " + format_short(reward.amount) + " " + reward.type);
        finish_reward_viewed = true;
    });
}

void DontDestroy_manager::inter_ShowAd() {
    if (!_interstitialAd || !_interstitialAd->can_show()) {
        log("Interstitial ad is not ready yet.");
        return;
    }
    log("Showing interstitial ad.");
    _interstitialAd->show();
}

void DontDestroy_manager::reward_LogResponseInfo() {
    if (_rewardedAd)
        if (auto info = _rewardedAd->response_info())
            log("Rewarded ad response info: " + info->text);
}

void DontDestroy_manager::inter_LogResponseInfo() {
    if (_interstitialAd)
        if (auto info = _interstitialAd->response_info())
            log("Interstitial ad response info: " + info->text);
}

void DontDestroy_manager::RegisterEventHandlers(Advert& ad) {
    // Copied into every handler, so none of them needs to refer back to the advert.
    const std::string kind = ad.kind() == AdKind::rewarded ? "Rewarded" : "Interstitial";
    // The handlers write to the log only; the advert may outlive this object, so they check it lives.
    auto alive = token();
    auto say = [this, alive](const std::string& line) {
        if (!alive.expired())
            log(line);
    };
    ad.on_paid = [say, kind](const AdValue& value) {
        // The amount is logged as reported, in micro units: the simulated network's 1000 stands
        // for 0.001 USD.
        say(kind + " ad paid " + std::to_string(value.value) + " " + value.currency_code + ".");
    };
    ad.on_impression_recorded = [say, kind] { say(kind + " ad recorded an impression."); };
    ad.on_clicked = [say, kind] { say(kind + " ad was clicked."); };
    ad.on_full_screen_opened = [say, kind] { say(kind + " ad full screen content opened."); };
    ad.on_full_screen_closed = [say, kind] { say(kind + " ad full screen content closed."); };
    ad.on_full_screen_failed = [say, kind](const AdError& error) {
        say(kind + " ad failed to open full screen content with error : " + error.message);
    };
}

// Headless state
// ---------------------------------------------------------------------------------------------------------

void DontDestroy_manager::write_state(nlohmann::json& out) const {
    // The adverts go through `advert_state`, so the state holds whether each can be shown rather
    // than a pointer.
    KB_STATE_FIELDS(out, score_int, finish_banner, txtNewGame, txtResume, txtMainMenu, txtFBlink, txtUrl_link,
                    txtBando, txtThuthach, txtPass_level, txtCancel, txtWatchVideo, lblWatchVideo,
                    txtSelectLevel, url_content, time_play_bando, life_left, level, level_bomb, playing_mode,
                    full_mode, is_new_mode, fisrt_load_mainmenu, kind_game, filename_multi, show_inter_status,
                    level_text, level_multi, time_to_show_inter, run_inter_status, multi_first_run,
                    finish_inter_viewed, finish_all, a, b, time_wait_to_load_Reward, map_store, level_store,
                    time_to_load_inter, Reward_co_show_khong, is_Reward_already, finish_reward_viewed,
                    load_inter_status, advert_state(_interstitialAd), advert_state(_rewardedAd));
}

}  // namespace kb::session
