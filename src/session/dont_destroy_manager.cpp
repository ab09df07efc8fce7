#include "session/dont_destroy_manager.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/numeric.h"
#include "platform/services/ad_network.h"
#include "platform/services/file_storage.h"
#include "platform/services/http_client.h"
#include "platform/services/preferences.h"
#include "platform/services/services.h"

namespace kb::session {

namespace {

constexpr float kReloadSeconds = 10.0f;
constexpr float kInterstitialPacingSeconds = 60.0f;
constexpr const char* kFormulaFile = "0_level.txt";

nlohmann::json advert_state(const std::shared_ptr<Advert>& ad) {
    if (!ad)
        return nullptr;
    return nlohmann::json{{"can_show", ad->can_show()}};
}

}  // namespace

void DontDestroy_manager::log(const std::string& line) const {
    engine().log().write(line);
}

DontDestroy_manager* session_or_log(Engine& engine, std::string_view who) {
    DontDestroy_manager* s = DontDestroy_manager::instances.get();
    if (!s) {
        static const Engine* warned = nullptr;
        if (warned != &engine) {
            warned = &engine;
            engine.log().write(std::string(who) + ": no session object (DontDestroy_manager)");
        }
    }
    return s;
}

// Creation
// ---------------------------------------------------------------------------------------------------------

void DontDestroy_manager::awake() {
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
    level = services->prefs->get_int("level");
    log("level = " + std::to_string(level));
    if (level == 0) {
        level = 1;
        log(" 1 level = " + std::to_string(level));
    }
    level_bomb = services->prefs->get_int("max_level_bomb");
    if (level_bomb == 0)
        level_bomb = 1;
    // Full mode is for good: a device the remote switch once granted keeps it on every later run.
    full_mode = services->prefs->get_int("full_mode_1.6.5");
}

void DontDestroy_manager::_MakeSingleInstance() {
    if (instances.get() != nullptr && instances.get() != this) {
        // A later load of the first scene: the session object already lives; this copy goes.
        duplicate_ = true;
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
        finish_all = true;
        co_return;
    }
    HttpClient& http = *services->http;
    const FileStorage& files = *services->files;
    const std::string cache_path = files.private_folder() + "/" + kFormulaFile;

    auto request = http.get(token(), services->settings.level_server + "A_armorix/" + kFormulaFile);
    // Bounded in real time, so the tank game never waits for a server that does not answer.
    Engine* eng = &engine();
    auto waited = std::make_shared<float>(0.0f);
    auto answered_or_timed_out = [request, eng, waited] {
        *waited += eng->time().unscaled_delta_time;
        return request->done() || *waited >= kFormulaTimeoutSeconds;
    };
    co_await WaitUntil(answered_or_timed_out);

    std::string text;
    if (request->done() && request->result().ok) {
        text = std::string(trim(request->result().text));
        if (!files.write_all(cache_path, request->result().bytes()))
            log("DontDestroy_manager: could not cache " + std::string(kFormulaFile));
    } else {
        if (!request->done())
            log("DontDestroy_manager: the formula request timed out");
        if (files.exists(cache_path)) {
            auto cached = http.get(token(), FileStorage::file_url(cache_path));
            WaitUntil finished = wait_for(cached);
            co_await std::move(finished);
            if (cached->result().ok)
                text = std::string(trim(cached->result().text));
        }
    }

    if (!text.empty()) {
        std::vector<std::string> pieces = split(text, '-');
        if (pieces.size() >= 2) {
            a = parse_int(pieces[0]);
            b = parse_int(pieces[1]);
        }
    }
    finish_all = true;
}

// Advert pacing
// ---------------------------------------------------------------------------------------------------------

void DontDestroy_manager::update() {
    if (duplicate_)
        return;
    const float dt = delta_time();

    time_wait_to_load_Reward += dt;
    if (time_wait_to_load_Reward > kReloadSeconds && !is_Reward_already) {
        if (_rewardedAd && _rewardedAd->can_show())
            is_Reward_already = true;
        else
            reward_LoadAd();
        time_wait_to_load_Reward = 0.0f;
    }

    if (Reward_co_show_khong) {
        log("show reward");
        Reward_co_show_khong = false;
        reward_ShowAd();
        is_Reward_already = false;
    }

    time_to_load_inter += dt;
    if (time_to_load_inter > kReloadSeconds) {
        if (!_interstitialAd || !_interstitialAd->can_show())
            inter_LoadAd();
        time_to_load_inter = 0.0f;
        load_inter_status = false;
    }

    if (show_inter_status) {
        log("RUN show interstitial");
        show_inter_status = false;
        inter_ShowAd();
        time_to_show_inter = 0.0f;
        log("show interstitial");
        load_inter_status = true;
    }

    time_to_show_inter += dt;
    if (run_inter_status) {
        log("RUN show interstitial");
        run_inter_status = false;
        if (time_to_show_inter > kInterstitialPacingSeconds) {
            inter_ShowAd();
            time_to_show_inter = 0.0f;
        }
        log("show interstitial");
        load_inter_status = true;
    }
}

void DontDestroy_manager::load_ad(bool rewarded) {
    const std::string kind = rewarded ? "Rewarded" : "Interstitial";
    const std::string lower = rewarded ? "rewarded" : "interstitial";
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
    auto done = [this, alive = token(), rewarded, kind](std::shared_ptr<Advert> ad,
                                                        std::optional<AdError> error) {
        if (alive.expired())
            return;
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
    const std::string kind = ad.kind() == AdKind::rewarded ? "Rewarded" : "Interstitial";
    // The handlers write to the log only; the advert may outlive this object, so they check it lives.
    auto alive = token();
    auto say = [this, alive](const std::string& line) {
        if (!alive.expired())
            log(line);
    };
    ad.on_paid = [say, kind](const AdValue& value) {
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
    out["score_int"] = score_int;
    out["finish_banner"] = finish_banner;
    out["txtNewGame"] = txtNewGame;
    out["txtResume"] = txtResume;
    out["txtMainMenu"] = txtMainMenu;
    out["txtFBlink"] = txtFBlink;
    out["txtUrl_link"] = txtUrl_link;
    out["txtBando"] = txtBando;
    out["txtThuthach"] = txtThuthach;
    out["txtPass_level"] = txtPass_level;
    out["txtCancel"] = txtCancel;
    out["txtWatchVideo"] = txtWatchVideo;
    out["lblWatchVideo"] = lblWatchVideo;
    out["txtSelectLevel"] = txtSelectLevel;
    out["url_content"] = url_content;
    out["time_play_bando"] = time_play_bando;
    out["life_left"] = life_left;
    out["level"] = level;
    out["level_bomb"] = level_bomb;
    out["playing_mode"] = playing_mode;
    out["full_mode"] = full_mode;
    out["is_new_mode"] = is_new_mode;
    out["fisrt_load_mainmenu"] = fisrt_load_mainmenu;
    out["kind_game"] = kind_game;
    out["filename_multi"] = filename_multi;
    out["show_inter_status"] = show_inter_status;
    out["level_text"] = level_text;
    out["level_multi"] = level_multi;
    out["time_to_show_inter"] = time_to_show_inter;
    out["run_inter_status"] = run_inter_status;
    out["multi_first_run"] = multi_first_run;
    out["finish_inter_viewed"] = finish_inter_viewed;
    out["finish_all"] = finish_all;
    out["a"] = a;
    out["b"] = b;
    out["time_wait_to_load_Reward"] = time_wait_to_load_Reward;
    out["map_store"] = map_store;
    out["level_store"] = level_store;
    out["time_to_load_inter"] = time_to_load_inter;
    out["Reward_co_show_khong"] = Reward_co_show_khong;
    out["is_Reward_already"] = is_Reward_already;
    out["finish_reward_viewed"] = finish_reward_viewed;
    out["load_inter_status"] = load_inter_status;
    out["_interstitialAd"] = advert_state(_interstitialAd);
    out["_rewardedAd"] = advert_state(_rewardedAd);
}

}  // namespace kb::session
