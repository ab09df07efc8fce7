// Sound: silence instead of failure without a device, and the global pause holding back new clips.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eggs/egg_art.h"
#include "platform/core/audio.h"
#include "platform/sdl/opening_sound.h"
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

// The window's first frames do not wait for the sound device: game clips asked for meanwhile play once it
// is open (the latest few), interface clips are heard now or never.
TEST(OpeningSound, ClipsAskedForWhileTheDeviceOpensPlayOnceItIsOpen) {
    OpeningSound sound;
    Audio audio;
    for (int i = 0; i < 8; ++i)
        audio.play(i % 2 ? "Sounds/boom" : "Sounds/put-bomb");
    audio.play_ui("Sounds/click");
    sound.update(audio);
    // Bounded: the dummy driver opens in far less than the 10 s this allows.
    for (int i = 0; i < 1000 && !sound.player(); ++i) {
        ::usleep(10 * 1000);
        sound.update(audio);
    }
    ASSERT_NE(sound.player(), nullptr);
    const std::vector<std::string>& started = sound.player()->started();
    EXPECT_LE(started.size(), 9u);
    EXPECT_GE(started.size(), 6u) << "the held game clips play";
    if (started.size() == 6u) {
        // Held while the device opened (it may also have opened at once, and then all nine played).
        EXPECT_EQ(std::count(started.begin(), started.end(), "Sounds/click"), 0);
    }
    audio.play("Sounds/win");
    sound.update(audio);
    EXPECT_EQ(sound.player()->started().back(), "Sounds/win");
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

TEST(SoundPlayer, InterfaceClipsDuringThePauseAreDroppedNotHeld) {
    SoundPlayer player;
    Audio audio;
    audio.set_paused(true);
    audio.play_ui("Sounds/click");
    audio.play("Sounds/boom");
    player.update(audio);
    ASSERT_EQ(player.held_back().size(), 1u);
    EXPECT_EQ(player.held_back()[0].name, "Sounds/boom");
    audio.set_paused(false);
    player.update(audio);
    EXPECT_EQ(player.started(), std::vector<std::string>{"Sounds/boom"});
}

TEST(SoundPlayer, MusicLoopsFollowTheNameAskedForAndThePauseSilencesThem) {
    SoundPlayer player;
    ASSERT_FALSE(player.silent());
    Audio audio;
    audio.set_music("Music/menu");
    player.update(audio);
    EXPECT_EQ(player.music(), "Music/menu");
    EXPECT_TRUE(player.music_audible());

    // The mute setting is the global pause: the loop stops being heard, and goes on after it.
    audio.set_paused(true);
    player.update(audio);
    EXPECT_FALSE(player.music_audible());
    audio.set_music("Music/eggs");  // a new screen while muted: its loop waits, silent
    player.update(audio);
    EXPECT_EQ(player.music(), "Music/eggs");
    EXPECT_FALSE(player.music_audible());
    audio.set_paused(false);
    player.update(audio);
    EXPECT_TRUE(player.music_audible());

    audio.set_music("");
    player.update(audio);
    EXPECT_FALSE(player.music_audible());
}

TEST(SoundPlayer, OutOfFocusNothingIsHeardAndTheReturnKeepsTheMuteSetting) {
    struct Case {
        bool muted;
        bool audible_after_return;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.muted ? "muted" : "sound on");
        SoundPlayer player;
        Audio audio;
        audio.set_paused(c.muted);
        audio.set_music("Music/menu");
        player.update(audio);

        audio.set_focused(false);
        audio.play("Sounds/boom");
        player.update(audio);
        EXPECT_FALSE(player.music_audible());
        // Clips asked for while away are dropped, not saved up for the return.
        EXPECT_TRUE(player.held_back().empty());

        audio.set_focused(true);
        player.update(audio);
        EXPECT_EQ(player.music_audible(), c.audible_after_return);
        EXPECT_TRUE(player.started().empty());
    }
}

TEST(SoundPlayer, TheMasterVolumeScalesTheMusicChannel) {
    SoundPlayer player;
    Audio audio;
    audio.set_music("Music/menu");
    player.update(audio);
    const int full = Mix_Volume(0, -1);
    ASSERT_GT(full, 0);
    audio.set_volume(0.5f);
    player.update(audio);
    EXPECT_NEAR(Mix_Volume(0, -1), full / 2, 1);
    audio.set_volume(0.0f);
    player.update(audio);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
}

TEST(SoundPlayer, WithNoSoundDeviceTheProgramSaysSoInOneLine) {
    // ALSA pointed at a card that does not exist stands for a machine without a sound card; ALSA itself
    // would print a screenful of its own errors while SDL tries it.
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("ALSA_CARD", "kabloom-no-such-card", 1);
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    const int saved = ::dup(2);
    ::dup2(::fileno(capture), 2);
    {
        SoundPlayer player;
        EXPECT_FALSE(player.silent()) << "the dummy driver takes over";
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::unsetenv("ALSA_CARD");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::rewind(capture);
    std::vector<std::string> lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, capture))
        lines.emplace_back(buffer);
    std::fclose(capture);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? std::string("nothing printed") : lines[0] + lines.back());
    EXPECT_NE(lines[0].find("no sound device"), std::string::npos) << lines[0];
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
