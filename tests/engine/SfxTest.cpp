#include "engine/utils/Sfx.h"
#include "engine/Globals.h"
#include "engine/QRW.h"
#include "platform/AssetLibrary.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"

#include "support/AllocationCount.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using platform::Audio;
using quarrow::QRW;
using quarrow::Sfx;

// Held like the game holds its sounds: a namespace-scope pointer, destroyed after every statically
// made object at exit.
std::shared_ptr<Sfx> g_playingAtExit;

namespace {

constexpr float LEVEL = 1000.0f / 32768; // the level of the test tone

/// An Sfx whose channel and group lists a test may read.
class OpenSfx : public Sfx {
public:
    using Sfx::Sfx;
    /// What the platform was last given (the channel's transform), while playing.
    platform::SoundTransform applied() const {
        return _channel ? _channel->get_soundTransform() : platform::SoundTransform(-1, -1);
    }
    const std::shared_ptr<platform::SoundChannel>& channel() const { return _channel; }
    /// How often this sound is in its type's playing list.
    int listed() const { return listedIn(_type); }
    int listedIn(const std::string& type) const {
        auto it = _typePlaying.find(type);
        return it == _typePlaying.end()
                   ? 0
                   : static_cast<int>(std::count(it->second.begin(), it->second.end(), this));
    }
};

/// Serves generated sounds by path, as the asset catalogue will serve the game's.
class ToneLibrary : public platform::AssetLibrary {
public:
    std::map<std::string, std::vector<std::uint8_t>> files;
    bool exists(const std::string& id, std::optional<platform::AssetType>) const override {
        return files.count(id) > 0;
    }
    std::shared_ptr<platform::Sound> getSound(const std::string& id) override {
        auto it = files.find(id);
        return it == files.end() ? nullptr : platform::Sound::fromBytes(it->second, id);
    }
};

class SfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::useManualBackend();
        auto library = std::make_shared<ToneLibrary>();
        library->files["audio/tone.wav"] = test::constantWav(1000, 441);   // 10 ms
        library->files["audio/long.wav"] = test::constantWav(1000, 44100); // 1 s
        library->files["audio/other.wav"] = test::constantWav(-2000, 441);
        platform::Assets::registerLibrary(platform::Assets::DEFAULT_LIBRARY, library);
    }

    /// The next mixed frame, left and right.
    static std::pair<float, float> nextFrame() {
        std::vector<float> out = Audio::mix(1);
        return {out[0], out[1]};
    }
    /// The last frame of the next 10 ms, where a change of volume or pan has been reached.
    static std::pair<float, float> settledFrame() {
        std::vector<float> out = Audio::mix(441);
        return {out[2 * 440], out[2 * 440 + 1]};
    }
    /// Lets the sound run for ms and delivers completions, as a frame of the loop does.
    static void run(double ms) {
        Audio::mix(static_cast<int>(std::lround(ms * 44.1)));
        Audio::service();
    }
};

} // namespace

TEST_F(SfxTest, AppliedVolumeIsTheProductAndAppliedPanTheClampedSum) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double typeVolume, typePan, globalVolume, globalPan, volume, pan;
        double appliedVolume, appliedPan, ownVolume, ownPan;
    };
    std::vector<Case> cases = {
        {"own values alone", 1, 0, 1, 0, 0.5, -0.25, 0.5, -0.25, 0.5, -0.25},
        {"type volume 2 has no upper limit", 2, 0, 1, 0, 0.5, -0.25, 1.0, -0.25, 0.5, -0.25},
        {"global volume", 2, 0, 0.5, 0, 0.5, -0.25, 0.5, -0.25, 0.5, -0.25},
        {"pans add and clamp", 1, 0.5, 1, 0.75, 1, 0.5, 1, 1, 1, 0.5},
        {"negative volume and wide pan are limited", 1, 0, 1, 0, -1, 3, 0, 1, 0, 1},
        {"piece notes play above 1", 1, 0, 1, 0, 1.5, 0, 1.5, 0, 1.5, 0},
        {"NaN volume is silence", 1, 0, 1, 0, nan, 0, 0, 0, 0, 0},
        {"NaN pan is the middle", 1, 0, 1, 0, 1, nan, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sfx::setVolume("sfx", c.typeVolume);
        Sfx::setPan("sfx", c.typePan);
        QRW::set_volume(c.globalVolume);
        QRW::set_pan(c.globalPan);
        OpenSfx sfx("audio/long.wav");
        sfx.set_type("sfx");
        sfx.play(c.volume, c.pan);
        ASSERT_TRUE(sfx.get_playing());
        EXPECT_DOUBLE_EQ(sfx.applied().volume, c.appliedVolume);
        EXPECT_DOUBLE_EQ(sfx.applied().pan, c.appliedPan);
        EXPECT_DOUBLE_EQ(sfx.get_volume(), c.ownVolume);
        EXPECT_DOUBLE_EQ(sfx.get_pan(), c.ownPan);
        EXPECT_DOUBLE_EQ(Sfx::getVolume("sfx"), c.typeVolume * c.globalVolume);
    }
}

TEST_F(SfxTest, TypeAndGlobalChangesReachPlayingSoundsInTheMix) {
    OpenSfx effect("audio/long.wav");
    effect.set_type("sfx");
    OpenSfx music("audio/long.wav");
    music.set_type("music");
    effect.play(1.5);
    music.play(0.5);
    EXPECT_FLOAT_EQ(nextFrame().first, LEVEL * 2.0f);

    Sfx::setVolume("sfx", 0); // muting effects leaves the music
    EXPECT_FLOAT_EQ(settledFrame().first, LEVEL * 0.5f);
    EXPECT_DOUBLE_EQ(effect.get_volume(), 1.5) << "the own volume stays";
    Sfx::setVolume("sfx", 1);
    EXPECT_FLOAT_EQ(settledFrame().first, LEVEL * 2.0f);

    QRW::set_volume(0.5);
    EXPECT_FLOAT_EQ(settledFrame().first, LEVEL * 1.0f);
    QRW::set_volume(1);
    QRW::set_pan(1); // everything to the right
    auto [left, right] = settledFrame();
    EXPECT_FLOAT_EQ(left, 0);
    EXPECT_FLOAT_EQ(right, LEVEL * 2.0f);
    QRW::set_pan(0);
    Sfx::setPan("music", -1);
    std::tie(left, right) = settledFrame();
    EXPECT_FLOAT_EQ(left, LEVEL * 2.0f);
    EXPECT_FLOAT_EQ(right, LEVEL * 1.5f);

    effect.stop();
    Sfx::setVolume("sfx", 0); // a later play of a muted type is silent too
    effect.play(1.5);
    EXPECT_DOUBLE_EQ(effect.applied().volume, 0);
}

TEST_F(SfxTest, APanSetWithoutChangingTheAppliedPanIsStillKept) {
    Sfx::setPan("sfx", 1);
    OpenSfx sfx("audio/long.wav");
    sfx.set_type("sfx");
    sfx.play();
    EXPECT_DOUBLE_EQ(sfx.applied().pan, 1);
    sfx.set_pan(0.5); // the applied pan stays at 1
    EXPECT_DOUBLE_EQ(sfx.applied().pan, 1);
    EXPECT_DOUBLE_EQ(sfx.get_pan(), 0.5);
    Sfx::setPan("sfx", 0); // so the group's change starts from the pan last set
    EXPECT_DOUBLE_EQ(sfx.applied().pan, 0.5);
    sfx.set_pan(-0.5);
    EXPECT_DOUBLE_EQ(sfx.applied().pan, -0.5);
    EXPECT_DOUBLE_EQ(sfx.get_pan(), -0.5);
}

TEST_F(SfxTest, VolumeAndPanOfAStoppedSoundLastUntilNothing) {
    OpenSfx sfx("audio/long.wav");
    EXPECT_DOUBLE_EQ(sfx.set_volume(0.25), 0.25);
    EXPECT_DOUBLE_EQ(sfx.set_volume(-3), 0);
    sfx.set_pan(-1);
    EXPECT_DOUBLE_EQ(sfx.get_volume(), 1);
    EXPECT_DOUBLE_EQ(sfx.get_pan(), 0);
    sfx.play(0.75, 0.5);
    EXPECT_DOUBLE_EQ(sfx.applied().volume, 0.75);
    EXPECT_DOUBLE_EQ(sfx.applied().pan, 0.5);
    sfx.set_volume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(sfx.applied().volume, 0);
}

TEST_F(SfxTest, PlayAgainRestartsWithOneChannelAndOneListEntry) {
    OpenSfx sfx("audio/long.wav");
    sfx.set_type("sfx");
    sfx.play();
    run(100);
    EXPECT_NEAR(sfx.get_position(), 0.1, 1e-4);
    sfx.play();
    EXPECT_DOUBLE_EQ(sfx.get_position(), 0);
    EXPECT_EQ(sfx.listed(), 1);
    EXPECT_EQ(Audio::activeVoices(), 1);
}

TEST_F(SfxTest, StopRemembersThePositionAndResumeGoesOnFromThere) {
    OpenSfx sfx("audio/long.wav");
    sfx.set_type("sfx");
    EXPECT_FALSE(sfx.stop()) << "nothing was playing";
    sfx.play();
    run(250);
    EXPECT_TRUE(sfx.stop());
    EXPECT_FALSE(sfx.get_playing());
    EXPECT_EQ(sfx.listed(), 0);
    EXPECT_EQ(Audio::activeVoices(), 0);
    run(500);
    EXPECT_NEAR(sfx.get_position(), 0.25, 1e-4);

    sfx.resume();
    EXPECT_TRUE(sfx.get_playing());
    EXPECT_NEAR(sfx.get_position(), 0.25, 1e-4);
    run(100);
    EXPECT_NEAR(sfx.get_position(), 0.35, 1e-4);

    sfx.resume(); // while playing: no second channel
    EXPECT_EQ(Audio::activeVoices(), 1);
    EXPECT_EQ(sfx.listed(), 1);
    sfx.stop();
    EXPECT_EQ(Audio::activeVoices(), 0) << "nothing plays on untracked";
}

TEST_F(SfxTest, ACompletedSoundStopsAtPositionZeroAndCallsCompleteOnce) {
    int completions = 0;
    OpenSfx sfx("audio/tone.wav", [&] { ++completions; });
    sfx.set_type("sfx");
    sfx.play();
    run(5);
    EXPECT_EQ(completions, 0);
    run(10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sfx.get_playing());
    EXPECT_EQ(sfx.listed(), 0);
    EXPECT_DOUBLE_EQ(sfx.get_position(), 0);
    run(50);
    EXPECT_EQ(completions, 1);
}

TEST_F(SfxTest, ALoopingSoundCompletesAfterEveryPassAndStaysListedOnce) {
    int completions = 0;
    OpenSfx sfx("audio/tone.wav", [&] { ++completions; });
    sfx.set_type("music");
    sfx.loop(0.5);
    for (int pass = 1; pass <= 3; ++pass) {
        run(12);
        EXPECT_EQ(completions, pass);
        EXPECT_TRUE(sfx.get_playing());
        EXPECT_EQ(sfx.listed(), 1);
        EXPECT_EQ(Audio::activeVoices(), 1);
        EXPECT_DOUBLE_EQ(sfx.get_volume(), 0.5);
    }
    EXPECT_FLOAT_EQ(nextFrame().first, LEVEL * 0.5f) << "the new pass plays";
}

TEST_F(SfxTest, ALoopingSoundPlaysItsPassesBackToBackAndItsRestartAllocatesNothing) {
    int completions = 0;
    OpenSfx sfx("audio/tone.wav", [&] { ++completions; }); // 441 frames
    sfx.set_type("music");
    sfx.loop(0.5, -0.5);
    const platform::SoundTransform applied = sfx.applied();
    // Frames as the game's: the device mixes about one frame's worth, then the frame services the audio.
    // Each pass ends inside a mix, and the next starts at the following sample, at the same volume and pan.
    for (int frame = 0; frame < 12; ++frame) {
        std::vector<float> out = Audio::mix(735);
        long before = test::allocationsOnThisThread();
        Audio::service();
        // The first dispatch on a thread grows the lists that every later one borrows, as a game's first
        // frame does; from then on a pass that ends and starts again allocates nothing.
        if (frame > 0) {
            EXPECT_EQ(test::allocationsOnThisThread() - before, 0) << "frame " << frame;
        }
        for (int i = 0; i < 735; ++i) {
            ASSERT_FLOAT_EQ(out[2 * i], LEVEL * 0.5f) << "frame " << frame << ", sample " << i;
            ASSERT_FLOAT_EQ(out[2 * i + 1], LEVEL * 0.25f) << "frame " << frame << ", sample " << i;
        }
    }
    EXPECT_EQ(completions, 12 * 735 / 441) << "one completion for every pass that ended";
    EXPECT_TRUE(sfx.get_playing());
    EXPECT_EQ(sfx.listed(), 1);
    EXPECT_DOUBLE_EQ(sfx.applied().volume, applied.volume);
    EXPECT_DOUBLE_EQ(sfx.applied().pan, applied.pan);
    EXPECT_NEAR(sfx.get_position(), (12 * 735 % 441) / 44100.0, 1e-9) << "the pass plays from the start";

    // Stopped, it goes quiet and completes no more.
    sfx.stop();
    run(20);
    EXPECT_EQ(completions, 12 * 735 / 441);
    EXPECT_EQ(Audio::activeVoices(), 0);
}

TEST_F(SfxTest, AResumedLoopPlaysOnToTheEndThenFromTheStart) {
    int completions = 0;
    OpenSfx sfx("audio/tone.wav", [&] { ++completions; });
    sfx.loop();
    run(5);
    ASSERT_TRUE(sfx.stop());
    const double stoppedAt = sfx.get_position();
    EXPECT_NEAR(stoppedAt, 0.005, 1e-4);
    sfx.resume();
    run(6); // past the end of the first pass
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sfx.get_playing());
    EXPECT_NEAR(sfx.get_position(), stoppedAt + 0.006 - 0.010, 1e-4) << "the next pass began at the start";
}

TEST_F(SfxTest, AStaleCompletionDoesNotStopTheNextPlay) {
    int completions = 0;
    OpenSfx sfx("audio/tone.wav", [&] { ++completions; });
    sfx.play();
    Audio::mix(1000); // the first playing ends in the mixer, not yet delivered
    sfx.stop();
    sfx.play();
    Audio::service();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(sfx.get_playing());
    EXPECT_FLOAT_EQ(nextFrame().first, LEVEL);
}

TEST_F(SfxTest, ChangingTheTypeWhilePlayingMovesTheSoundAndAppliesTheNewGroup) {
    Sfx::setVolume("music", 0.5);
    Sfx::setPan("music", -0.5);
    OpenSfx sfx("audio/long.wav");
    sfx.set_type("sfx");
    sfx.play(1, 0.25);
    sfx.set_type("music");
    EXPECT_EQ(sfx.listedIn("sfx"), 0);
    EXPECT_EQ(sfx.listedIn("music"), 1);
    EXPECT_DOUBLE_EQ(sfx.applied().volume, 0.5);
    EXPECT_DOUBLE_EQ(sfx.applied().pan, -0.25);
    EXPECT_EQ(sfx.get_type(), "music");
}

TEST_F(SfxTest, SoundsAreFoundByPathAndSharedOnlyUnderARealUrl) {
    OpenSfx missing("audio/none.ogg");
    missing.play();
    missing.resume();
    EXPECT_FALSE(missing.get_playing());
    EXPECT_DOUBLE_EQ(missing.get_length(), 0);
    EXPECT_EQ(Audio::activeVoices(), 0);

    OpenSfx byPath("audio/tone.wav");
    EXPECT_NEAR(byPath.get_length(), 0.01, 1e-9);

    // Two different sounds without a url must each play themselves.
    OpenSfx a(platform::Sound::fromBytes(test::constantWav(1000, 441)));
    OpenSfx b(platform::Sound::fromBytes(test::constantWav(-2000, 441)));
    b.play();
    EXPECT_FLOAT_EQ(nextFrame().first, -2 * LEVEL);
    b.stop();
    run(10); // its fade-out

    // Under one url the first sound serves the later ones.
    OpenSfx first(platform::Sound::fromBytes(test::constantWav(1000, 441), "audio/same.wav"));
    OpenSfx second(platform::Sound::fromBytes(test::constantWav(-2000, 441), "audio/same.wav"));
    second.play();
    EXPECT_FLOAT_EQ(nextFrame().first, LEVEL);

    try {
        Sfx nothing(std::shared_ptr<platform::Sound>{});
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid source Sound.");
    }
}

TEST_F(SfxTest, ADestroyedPlayerLeavesNothingPlaying) {
    {
        OpenSfx sfx("audio/long.wav");
        sfx.set_type("sfx");
        sfx.loop();
    }
    EXPECT_EQ(Audio::activeVoices(), 0);
    Sfx::setVolume("sfx", 0.5); // no dangling entry in the group
    QRW::set_volume(0.25);
    run(2000);
}

TEST_F(SfxTest, ASteadyFrameOfSoundAllocatesNothing) {
    // What the game's frame asks of its sounds while nothing starts or ends: both groups' volumes set
    // (the title's mute switches), the music's own volume retuned (its fade with the camera), and the
    // platform's service of completions.
    OpenSfx music("audio/long.wav");
    music.set_type("music");
    music.loop();
    OpenSfx effect("audio/long.wav");
    effect.set_type("sfx");
    effect.play();
    OpenSfx ended("audio/tone.wav"); // one sound has completed before, as sounds keep doing
    ended.set_type("sfx");
    ended.play();
    auto frame = [&](int i) {
        Sfx::setVolume("sfx", 1);
        Sfx::setVolume("music", i % 2 ? 1 : 0.5);
        music.set_volume(0.5 + 0.01 * i);
        Audio::service();
    };
    run(20);
    frame(0);
    ASSERT_FALSE(ended.get_playing());
    for (int i = 1; i <= 20; ++i) {
        Audio::mix(441); // the device's work, on its own thread in the game
        long before = test::allocationsOnThisThread();
        frame(i);
        EXPECT_EQ(test::allocationsOnThisThread() - before, 0) << "frame " << i;
    }
    EXPECT_TRUE(music.get_playing());
    EXPECT_TRUE(effect.get_playing());
}

TEST(SfxDeathTest, APlayerHeldInAStaticStopsCleanlyAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Audio::useManualBackend();
            g_playingAtExit = std::make_shared<Sfx>(platform::Sound::fromBytes(test::constantWav(1000, 441)));
            g_playingAtExit->set_type("music");
            g_playingAtExit->loop();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
