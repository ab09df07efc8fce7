// Sound: silence instead of failure without a device, and the global pause holding back new clips.
#include <cstdlib>

#include <gtest/gtest.h>

#include "eggs/egg_art.h"
#include "platform/core/audio.h"
#include "platform/sdl/sound_player.h"
#include "session/session_art.h"

namespace kb::sdl {
namespace {

/// The clips are the games' own: the session's shared sounds and the egg shooter's.
class GameSounds : public ::testing::Environment {
  public:
    void SetUp() override {
        session::art::register_art();
        eggs::art::register_art();
    }
};
const auto* const kGameSounds = ::testing::AddGlobalTestEnvironment(new GameSounds);

TEST(SoundPlayer, AFailingDeviceFallsBackToTheDummyDriver) {
    // A driver that cannot open stands for a machine without a sound card.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SoundPlayer player;
        EXPECT_FALSE(player.silent());
        EXPECT_EQ(player.driver(), "dummy");
        Audio audio;
        audio.play("Sounds/boom");
        player.update(audio);
        EXPECT_EQ(player.started(), std::vector<std::string>{"Sounds/boom"});
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SoundPlayer, ClipsAskedForDuringThePauseWaitForTheResume) {
    SoundPlayer player;
    Audio audio;
    audio.play("Sounds/put-bomb");
    player.update(audio);
    ASSERT_EQ(player.started().size(), 1u);

    audio.set_paused(true);
    player.update(audio);
    audio.play("Sounds/boom");
    audio.play("Sounds/boom");
    audio.play("Sounds/put-bomb");
    player.update(audio);
    EXPECT_EQ(player.started().size(), 1u);
    // Each held-back clip once, in the order last asked for.
    ASSERT_EQ(player.held_back().size(), 2u);
    EXPECT_EQ(player.held_back()[0].name, "Sounds/boom");
    EXPECT_EQ(player.held_back()[1].name, "Sounds/put-bomb");

    audio.set_paused(false);
    player.update(audio);
    EXPECT_TRUE(player.held_back().empty());
    EXPECT_EQ(player.started(),
              (std::vector<std::string>{"Sounds/put-bomb", "Sounds/boom", "Sounds/put-bomb"}));
}

TEST(SoundPlayer, ALongPauseKeepsOnlyTheLatestFewClips) {
    SoundPlayer player;
    Audio audio;
    audio.set_paused(true);
    for (const char* name : {"Sounds/click", "Sounds/pop", "Sounds/win", "Sounds/lose", "Sounds/shoot",
                             "Sounds/powerup", "Sounds/boom", "Sounds/put-bomb"})
        audio.play(name);
    player.update(audio);
    ASSERT_EQ(player.held_back().size(), 6u);
    EXPECT_EQ(player.held_back().front().name, "Sounds/win");
}

TEST(SoundPlayer, AnUnknownClipIsSkipped) {
    SoundPlayer player;
    Audio audio;
    audio.play("Sounds/none");
    audio.play("Sounds/boom", 0.5f);
    player.update(audio);
    EXPECT_EQ(player.started().size(), 2u);
}

}  // namespace
}  // namespace kb::sdl
