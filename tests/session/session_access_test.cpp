/*
 * Checks the free functions through which session code reaches stored preferences and the session
 * object, with an engine that has these services and with a bare one. Values written through the
 * helpers are read back from the world's own store, which shows that both sides use the same data.
 * On a bare engine the helpers must fall back to defaults or null and log the lack once, instead
 * of failing.
 */
#include "session/session_access.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/services/preferences.h"
#include "session/dont_destroy_manager.h"
#include "session/session_test_support.h"
#include "session/stored_keys.h"
#include "support/test_world.h"

namespace kb::session {
namespace {

TEST(PreferenceAccess, ReadsAndWritesTheServicesStore) {
    kb::test::TestWorld world;
    Engine& e = world.engine;
    EXPECT_EQ(pref_int(e, "level", 7), 7) << "a key never written reads as the fallback";
    set_pref_int(e, "level", 4);
    set_pref_real(e, "x_root", 1.5f);
    set_pref_text(e, "amthanh_off", "1");
    EXPECT_EQ(world.prefs().get_int("level"), 4);
    EXPECT_EQ(pref_int(e, "level", 7), 4);
    EXPECT_FLOAT_EQ(pref_real(e, "x_root"), 1.5f);
    EXPECT_EQ(pref_text(e, "amthanh_off"), "1");
}

// The result is the new state, true for 1. Only a stored 1 flips to 0, so a stray 5 becomes 1 just
// as an unset key does.
TEST(PreferenceAccess, FlipsASwitchBetweenOneAndZero) {
    kb::test::TestWorld world;
    Engine& e = world.engine;
    EXPECT_TRUE(flip_pref_switch(e, "sound_off")) << "unset counts as 0";
    EXPECT_EQ(world.prefs().get_int("sound_off"), 1);
    EXPECT_FALSE(flip_pref_switch(e, "sound_off"));
    EXPECT_EQ(world.prefs().get_int("sound_off"), 0);
    world.prefs().set_int("sound_off", 5);
    EXPECT_TRUE(flip_pref_switch(e, "sound_off")) << "anything but 1 counts as off";
    EXPECT_EQ(world.prefs().get_int("sound_off"), 1);
}

TEST(PreferenceAccess, WithoutAStoreReadsGiveTheFallbackAndWritesAreDropped) {
    Engine e(1);
    EXPECT_EQ(prefs_of(e), nullptr);
    set_pref_int(e, "level", 4);
    EXPECT_EQ(pref_int(e, "level", 2), 2);
    EXPECT_EQ(pref_text(e, "amthanh_off", "0"), "0");
    EXPECT_TRUE(flip_pref_switch(e, "sound"));
    // The second flip starts from the unset state again, because the 1 from the first had nowhere
    // to go.
    EXPECT_TRUE(flip_pref_switch(e, "sound")) << "nothing was stored";
}

TEST(PreferenceAccess, AMissingStoreIsLoggedOncePerEngine) {
    const std::string line = "no preference store; stored values read as defaults";
    for (int engine_number = 0; engine_number < 2; ++engine_number) {
        Engine e(1);
        // An integer read, a real write and a text read share a single notice, so the three calls
        // give one line. The second engine must log its own, which rules out a flag kept for the
        // whole process.
        pref_int(e, keys::kBomMax);
        set_pref_real(e, keys::kSpeed, 3.0f);
        pref_text(e, keys::kImage);
        long count = 0;
        for (const std::string& l : e.log().all())
            count += l == line;
        EXPECT_EQ(count, 1) << "engine " << engine_number;
    }
}

TEST(SessionAccess, GivesTheSessionObjectOrNullWithOneLogLinePerEngine) {
    {
        Engine e(1);
        EXPECT_EQ(session_of(e, "bomber_brick"), nullptr);
        EXPECT_EQ(session_of(e, "bomber_brick"), nullptr);
        // Comparing the whole log, not just searching it, shows that the second lookup added
        // nothing.
        EXPECT_EQ(std::vector<std::string>(e.log().all().begin(), e.log().all().end()),
                  std::vector<std::string>{"bomber_brick: no session object (DontDestroy_manager)"});
    }
    kb::test::TestWorld world;
    test::prepare(world);
    // Loading Home is what brings the session object into being here; the lookup must then return
    // that same instance and log no complaint.
    world.engine.load_scene_now("Home");
    DontDestroy_manager* s = session_of(world.engine, "tank");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s, DontDestroy_manager::instances.get());
    EXPECT_FALSE(world.engine.log().contains("tank: no session object (DontDestroy_manager)"));
}

}  // namespace
}  // namespace kb::session
