/*
 * Checks the sound button's picture against the audio state. apply_sound sets both the icon and
 * the audio pause, while show_sound_icon touches the picture alone. Picture 0 stands for sound on
 * and picture 1 for muted.
 */
#include "kit/sound_switch.h"

#include <gtest/gtest.h>

#include "kit/widgets.h"
#include "platform/core/engine.h"

namespace kb::kit {
namespace {

TEST(SoundSwitchTest, ShowsTheStateOnTheButtonAndPausesTheAudioWhileMuted) {
    Engine engine;
    // It starts with another sheet and picture 4, so both must be replaced for the checks to pass.
    GameObject& button = make_icon_button(engine, "sound", nullptr, {}, {64.0f, 64.0f}, "old_sheet", 4, {});

    apply_sound(engine, &button, "sound_icon", false);
    EXPECT_TRUE(engine.audio().paused());
    EXPECT_EQ(button.sprite()->sheet, "sound_icon");
    EXPECT_EQ(button.sprite()->index, 1);

    apply_sound(engine, &button, "sound_icon", true);
    EXPECT_FALSE(engine.audio().paused());
    EXPECT_EQ(button.sprite()->index, 0);
}

TEST(SoundSwitchTest, TheIconAloneLeavesTheAudioAsItIs) {
    Engine engine;
    // Paused beforehand, so the call with sound on would be caught if it resumed the audio.
    engine.audio().set_paused(true);
    GameObject& button = make_icon_button(engine, "sound", nullptr, {}, {64.0f, 64.0f}, "sound_icon", 1, {});
    show_sound_icon(&button, "sound_icon", true);
    EXPECT_EQ(button.sprite()->index, 0);
    EXPECT_TRUE(engine.audio().paused());
}

TEST(SoundSwitchTest, AMissingButtonOrPictureIsSkipped) {
    Engine engine;
    apply_sound(engine, nullptr, "sound_icon", false);
    EXPECT_TRUE(engine.audio().paused());
    GameObject& bare = make_rect(engine, "bare", nullptr, {}, {64.0f, 64.0f});
    show_sound_icon(&bare, "sound_icon", true);
    // A button without a sprite must not be given one.
    EXPECT_EQ(bare.sprite(), nullptr);
}

}  // namespace
}  // namespace kb::kit
