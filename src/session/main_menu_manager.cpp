/*
 * Decides which buttons the maze menu shows and starts the mode that is pressed. The start method
 * copies the session's first-visit flag and the stored full mode; update then times the loading
 * text and sets the visible buttons again on each call. The mode handlers record their choice in
 * the session before loading a scene. The remote switch is static, so another behaviour can run
 * it, and its result reaches this menu through the session's full_mode, which update polls.
 */
#include "session/main_menu_manager.h"

#include <nlohmann/json.hpp>

#include "kit/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/state_fields.h"
#include "platform/services/http_client.h"
#include "platform/services/services.h"
#include "session/dont_destroy_manager.h"
#include "session/session_access.h"
#include "session/scene_names.h"
#include "session/state_names.h"
#include "session/stored_keys.h"

namespace kb::session {

using kit::label_of;

namespace {

constexpr const char* kSwitchFile = "kabloom-mode-and-1-6-5.txt";
constexpr const char* kClassicScript = "kabloom-and-classic_mode_1_6_5.php";
constexpr const char* kEndlessScript = "kabloom-and-endless_mode_1_6_5.php";

}  // namespace

void MainMenu_manager::awake() {
    instances.make(this);
    engine().audio().set_paused(pref_text(engine(), keys::kAmthanhOff) == "1");
}

void MainMenu_manager::start() {
    DontDestroy_manager* session = session_of(engine(), class_name());
    // Without a session this counts as a later visit, so the buttons appear at once.
    fisrt_load_mainmenu = session && session->fisrt_load_mainmenu;
    engine().log().write(std::string("fisrt_load_mainmenu ") + (fisrt_load_mainmenu ? "True" : "False"));

    engine().time().time_scale = 1.0f;
    max_time_load = 4.5f;
    full_mode = pref_int(engine(), keys::kFullMode);

    // The first visit starts on the loading text even when full mode is already stored; the first
    // update then swaps in the full-mode buttons without waiting.
    if (fisrt_load_mainmenu) {
        show(btn_choose_level, false);
        show(btn_new_mode_1, false);
        show(btn_1_mode, false);
        show(btn_2_mode, false);
        show(loading_txt, true);
    } else if (full_mode == 1) {
        fn_full_mode();
    } else {
        fn_only_new_mode();
    }
    // Only the session's flag is cleared. The copy here stays true, so update goes on timing this
    // visit, while the next visit copies false.
    if (fisrt_load_mainmenu && session)
        session->fisrt_load_mainmenu = false;
}

void MainMenu_manager::update() {
    if (fisrt_load_mainmenu) {
        time_loading += delta_time();
        if (full_mode == 1) {
            fn_full_mode();
            return;
        }
        // Picks up a grant that arrives while the menu is open. If it comes at 2.0 seconds, this
        // update still shows "Loading..." and the next one shows the buttons. Polling goes on
        // after the wait, so a late grant still changes the menu.
        if (DontDestroy_manager* session = session_of(engine(), class_name());
            session && session->full_mode == 1)
            full_mode = 1;
        if (time_loading < max_time_load) {
            fn_loading();
            show(loading_txt, true);
            return;
        }
    }
    if (full_mode == 1)
        fn_full_mode();
    else
        fn_only_new_mode();
}

void MainMenu_manager::show(const Ref<GameObject>& object, bool shown) {
    if (object)
        object->set_active(shown);
}

// Sets all five objects, as its counterpart for the new mode does, so nothing stays visible from
// the loading state or the other layout.
void MainMenu_manager::fn_full_mode() {
    show(btn_1_mode, true);
    show(btn_2_mode, true);
    show(btn_choose_level, true);
    show(btn_new_mode_1, false);
    show(loading_txt, false);
    if (btn_1_txt)
        if (TextLabel* label = label_of(*btn_1_txt))
            label->text = "Classic Mode";
    if (btn_2_txt)
        if (TextLabel* label = label_of(*btn_2_txt))
            label->text = "New Mode";
}

void MainMenu_manager::fn_only_new_mode() {
    show(btn_new_mode_1, true);
    show(btn_choose_level, true);
    show(btn_1_mode, false);
    show(btn_2_mode, false);
    show(loading_txt, false);
}

void MainMenu_manager::fn_loading() {
    if (!loading_txt)
        return;
    TextLabel* label = label_of(*loading_txt);
    if (!label)
        return;
    // One dot is added for each full second: 2.5 seconds gives three dots, and the fifth appears
    // at 4.0, shortly before the wait of 4.5 runs out.
    if (time_loading < 1.0f)
        label->text = "Loading.";
    else if (time_loading < 2.0f)
        label->text = "Loading..";
    else if (time_loading < 3.0f)
        label->text = "Loading...";
    else if (time_loading < 4.0f)
        label->text = "Loading....";
    else
        label->text = "Loading.....";
}

void MainMenu_manager::Classic_Mode() {
    DontDestroy_manager* session = session_of(engine(), class_name());
    if (session)
        session->is_new_mode = false;
    // Started before the scene load, because the menu that runs the sequence goes with the old
    // scene.
    start_sequence(check_classic());
    if (session)
        session->playing_mode = "classic";
    engine().load_scene(screens::kTank);
}

void MainMenu_manager::New_Mode() {
    if (DontDestroy_manager* session = session_of(engine(), class_name()))
        session->is_new_mode = true;
    engine().load_scene(screens::kMazeNew);
}

void MainMenu_manager::Conti_Mode() {
    start_sequence(check_endless());
    if (DontDestroy_manager* session = session_of(engine(), class_name()))
        session->playing_mode = "conti";
    engine().load_scene(screens::kMazeContinue);
}

void MainMenu_manager::BanDo() {
    engine().load_scene(screens::kLevelSelect);
}

Sequence MainMenu_manager::check_classic() {
    return notify(kClassicScript);
}

Sequence MainMenu_manager::check_endless() {
    return notify(kEndlessScript);
}

// The script name is taken by value so that the coroutine keeps its own copy; a reference to the
// caller's temporary string would dangle after the first suspension.
Sequence MainMenu_manager::notify(std::string script) {
    Services* services = engine().services();
    if (!services || !services->http)
        co_return;
    // The request belongs to the session object, which outlives the scene load that follows at once; the
    // menu (and this sequence) goes with the load, but the notification still reaches the server.
    DontDestroy_manager* session = session_of(engine(), class_name());
    LifeToken owner = session ? session->token() : token();
    // Address and script are joined as they are, so the server setting has to end with any
    // separator it needs.
    auto request = services->http->get(owner, services->settings.switch_server + script);
    WaitUntil finished = wait_for(request);
    co_await std::move(finished);
}

bool MainMenu_manager::switch_grants_full_mode(std::string_view text, std::string_view token) {
    // The length test comes first, so a short reply is refused. With the token "abcd" the text
    // "abcdef" grants and "abc" does not; a token that is not four characters long matches
    // nothing.
    return !token.empty() && text.size() >= 4 && text.substr(0, 4) == token;
}

// The engine and the callback are used after the wait. The callback itself is copied into the
// sequence, but an object it captures by pointer is not kept alive by that and must last until the
// call.
Sequence MainMenu_manager::fetch_remote_switch(Engine& engine, LifeToken owner,
                                               std::function<void()> on_granted) {
    Services* services = engine.services();
    if (!services || !services->http) {
        engine.log().write("ok");
        co_return;
    }
    auto request = services->http->get(owner, services->settings.switch_server + kSwitchFile);
    WaitUntil finished = wait_for(request);
    co_await std::move(finished);
    const HttpResult& result = request->result();
    if (!result.ok) {
        engine.log().write("ok");
        co_return;
    }
    // A reply without the token ends quietly and leaves an earlier grant stored; nothing here sets
    // the preference back to 0.
    if (!switch_grants_full_mode(result.text, services->settings.switch_token))
        co_return;
    // The preference serves later visits, which read it in start; the session value reaches a menu
    // that is already open.
    set_pref_int(engine, keys::kFullMode, 1);
    if (DontDestroy_manager* session = session_of(engine, "MainMenu_manager"))
        session->full_mode = 1;
    if (on_granted)
        on_granted();
}

void MainMenu_manager::write_state(nlohmann::json& out) const {
    KB_STATE_FIELDS(out, sound_isOn, object_name(btn_choose_level), object_name(btn_1_mode),
                    object_name(btn_2_mode), object_name(btn_new_mode_1), object_name(btn_1_txt),
                    object_name(btn_2_txt), object_name(loading_txt), fisrt_load_mainmenu, full_mode,
                    max_time_load, time_loading);
}

}  // namespace kb::session
