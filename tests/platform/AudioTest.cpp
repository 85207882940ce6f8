#include "platform/Audio.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"
#include "platform/Stage.h"

#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr float ONE = 1.0f / 32768; // the float value of the 16-bit sample 1

/// Every test mixes by hand; sounds left playing are stopped afterwards.
class ManualAudio : public ::testing::Test {
protected:
    void SetUp() override { Audio::useManualBackend(); }
    void TearDown() override { Audio::shutdown(); }

    /// Counts "soundComplete" on a channel and notes the thread it arrived on.
    void watch(SoundChannel& channel) {
        channel.addEventListener(Event::SOUND_COMPLETE, [this](Event& e) {
            ++completions;
            completedOnMainThread = completedOnMainThread && std::this_thread::get_id() == mainThread;
            EXPECT_EQ(e.type, "soundComplete");
        });
    }

    int completions = 0;
    bool completedOnMainThread = true;
    std::thread::id mainThread = std::this_thread::get_id();
};

std::shared_ptr<Sound> wavSound(const std::vector<std::uint8_t>& wav) {
    return Sound::fromBytes(wav, "test.wav");
}

} // namespace

TEST_F(ManualAudio, WavDecodesMonoToBothSidesAndStereoAsIs) {
    auto mono = wavSound(test::makeWav({100, -200, 300}));
    auto stereo = wavSound(test::makeWav({100, -100, 32767, -32768}, 2));
    EXPECT_NEAR(mono->get_length(), 3 * 1000.0 / 44100, 1e-9);
    EXPECT_NEAR(stereo->get_length(), 2 * 1000.0 / 44100, 1e-9);
    EXPECT_EQ(mono->get_url(), "test.wav");

    ASSERT_NE(mono->play(), nullptr);
    EXPECT_EQ(Audio::mix(3),
              (std::vector<float>{100 * ONE, 100 * ONE, -200 * ONE, -200 * ONE, 300 * ONE, 300 * ONE}));
    ASSERT_NE(stereo->play(), nullptr);
    EXPECT_EQ(Audio::mix(2), (std::vector<float>{100 * ONE, -100 * ONE, 32767 * ONE, -1.0f}));
}

TEST_F(ManualAudio, WavAtAnotherRateIsResampledToTheMixerRate) {
    std::vector<std::int16_t> samples(2205, 1000); // 100 ms at 22.05 kHz
    auto sound = wavSound(test::makeWav(samples, 1, 22050));
    EXPECT_NEAR(sound->get_length(), 100, 0.05);
    ASSERT_NE(sound->play(), nullptr);
    std::vector<float> out = Audio::mix(4000);
    EXPECT_NEAR(out[2 * 2000], 1000 * ONE, 1e-4); // the middle keeps its level
}

TEST_F(ManualAudio, BytesThatAreNoSoundAreRefused) {
    std::vector<std::uint8_t> eightBit = test::makeWav({0, 0, 0, 0});
    eightBit[32] = 1; // block align
    eightBit[34] = 8; // bits per sample
    std::vector<std::vector<std::uint8_t>> cases = {
        eightBit,
        {},
        {'h', 'e', 'l', 'l', 'o'},
        {'O', 'g', 'g', 'S', 0, 0, 0, 0},                     // an OGG signature and nothing behind it
        {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, // a WAV without chunks
    };
    for (const auto& bytes : cases) {
        EXPECT_THROW(Sound::fromBytes(bytes), std::runtime_error) << bytes.size();
        EXPECT_THROW(Sound::fromBytes(bytes, "", true), std::runtime_error) << bytes.size();
    }
}

TEST_F(ManualAudio, TwoSoundsMixWithTheirVolumesAndPans) {
    auto a = wavSound(test::constantWav(8192, 100)); // 0.25 on both sides
    auto b =
        wavSound(test::makeWav(std::vector<std::int16_t>{4096, -4096, 4096, -4096}, 2)); // 0.125 / -0.125
    ASSERT_NE(a->play(0, 0, SoundTransform(0.5, -0.5)), nullptr); // left 0.125, right 0.0625
    ASSERT_NE(b->play(0, 0, SoundTransform(1.5, 0.5)), nullptr);  // left 0.09375, right -0.1875
    std::vector<float> out = Audio::mix(3);
    EXPECT_FLOAT_EQ(out[0], 0.125f + 0.09375f);
    EXPECT_FLOAT_EQ(out[1], 0.0625f - 0.1875f);
    EXPECT_FLOAT_EQ(out[2], 0.125f + 0.09375f);
    EXPECT_FLOAT_EQ(out[3], 0.0625f - 0.1875f);
    EXPECT_FLOAT_EQ(out[4], 0.125f); // b has ended
    EXPECT_FLOAT_EQ(out[5], 0.0625f);
}

TEST_F(ManualAudio, LoudVoicesClipAtTheOutputInsteadOfWrapping) {
    auto loud = wavSound(test::makeWav(std::vector<std::int16_t>{29491, -29491}, 2)); // 0.9 / -0.9
    ASSERT_NE(loud->play(0, 0, SoundTransform(1.5)), nullptr);
    EXPECT_EQ(Audio::mix(1), (std::vector<float>{1.0f, -1.0f}));

    // Mixing in float keeps headroom: two loud voices that cancel give silence, not a clipped sum.
    auto up = wavSound(test::constantWav(30000, 10));
    auto down = wavSound(test::constantWav(-30000, 10));
    up->play(0, 0, SoundTransform(2));
    down->play(0, 0, SoundTransform(2));
    EXPECT_EQ(Audio::mix(1), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(ManualAudio, VolumesThatAreNoNumbersPlaySilently) {
    auto sound = wavSound(test::constantWav(1000, 10));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        SoundTransform transform;
        float left;
        float right;
    };
    std::vector<Case> cases = {
        {SoundTransform(nan, 0), 0, 0},         {SoundTransform(inf, 0), 0, 0},
        {SoundTransform(-1, 0), 0, 0},          {SoundTransform(1, nan), 1000 * ONE, 1000 * ONE}, // no pan
        {SoundTransform(1, 5), 0, 1000 * ONE}, // pan beyond a side is that side
        {SoundTransform(1, -1), 1000 * ONE, 0},
    };
    for (const Case& c : cases) {
        auto channel = sound->play(0, 0, c.transform);
        ASSERT_NE(channel, nullptr);
        std::vector<float> out = Audio::mix(1);
        EXPECT_FLOAT_EQ(out[0], c.left) << c.transform.volume << " " << c.transform.pan;
        EXPECT_FLOAT_EQ(out[1], c.right) << c.transform.volume << " " << c.transform.pan;
        channel->stop();
    }
}

TEST_F(ManualAudio, StartOffsetAndPositionCountInMilliseconds) {
    auto ramp = wavSound(test::rampWav(4410)); // 100 ms
    auto channel = ramp->play(10);
    ASSERT_NE(channel, nullptr);
    EXPECT_DOUBLE_EQ(channel->get_position(), 10);
    std::vector<float> out = Audio::mix(441);
    EXPECT_FLOAT_EQ(out[0], 441 * ONE); // 10 ms in
    EXPECT_DOUBLE_EQ(channel->get_position(), 20);
    channel->stop();
    Audio::mix(441);
    EXPECT_DOUBLE_EQ(channel->get_position(), 20); // stopped where it was
    EXPECT_FALSE(channel->playing());

    // A start beyond the end plays nothing and ends at once; a start that is no number starts at 0.
    auto late = ramp->play(1e9);
    ASSERT_NE(late, nullptr);
    EXPECT_DOUBLE_EQ(late->get_position(), 100);
    auto odd = ramp->play(std::numeric_limits<double>::quiet_NaN());
    ASSERT_NE(odd, nullptr);
    EXPECT_DOUBLE_EQ(odd->get_position(), 0);
}

TEST_F(ManualAudio, SoundCompleteComesOnceFromServiceOnTheMainThread) {
    auto sound = wavSound(test::constantWav(1000, 100));
    auto channel = sound->play();
    ASSERT_NE(channel, nullptr);
    watch(*channel);
    Audio::mix(60);
    Audio::service();
    EXPECT_EQ(completions, 0);
    Audio::mix(60); // the sound ends in here
    EXPECT_EQ(completions, 0) << "delivered only by the service";
    EXPECT_EQ(Audio::activeVoices(), 0);
    Audio::service();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(completedOnMainThread);
    EXPECT_FALSE(channel->playing());
    EXPECT_NEAR(channel->get_position(), sound->get_length(), 1e-9);
    Audio::mix(100);
    Audio::service();
    EXPECT_EQ(completions, 1);
}

TEST_F(ManualAudio, LoopsReplayFromTheStartAndCompleteOnceAtTheEnd) {
    auto ramp = wavSound(test::rampWav(100));
    auto channel = ramp->play(0, 2);
    ASSERT_NE(channel, nullptr);
    watch(*channel);
    std::vector<float> out = Audio::mix(310);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_FLOAT_EQ(out[2 * (pass * 100 + 7)], 7 * ONE) << pass;
    }
    EXPECT_FLOAT_EQ(out[2 * 305], 0);
    Audio::service();
    EXPECT_EQ(completions, 1);
}

TEST_F(ManualAudio, AStoppedChannelNeverCompletesEvenWhenItEndedUnheard) {
    auto sound = wavSound(test::constantWav(1000, 50));
    auto channel = sound->play();
    watch(*channel);
    Audio::mix(100); // ended in the mixer; not yet delivered
    channel->stop();
    Audio::service();
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(channel->get_position(), sound->get_length(), 1e-9);
    channel->stop(); // twice is harmless
}

TEST_F(ManualAudio, ANewTransformAppliesToTheNextFrames) {
    auto sound = wavSound(test::constantWav(1000, 100));
    auto channel = sound->play();
    EXPECT_FLOAT_EQ(Audio::mix(1)[0], 1000 * ONE);
    channel->set_soundTransform(SoundTransform(0.5, 1));
    EXPECT_DOUBLE_EQ(channel->get_soundTransform().volume, 0.5);
    EXPECT_EQ(Audio::mix(1), (std::vector<float>{0, 500 * ONE}));
}

TEST_F(ManualAudio, PlayGivesNullWhenEveryVoiceIsBusy) {
    auto sound = wavSound(test::constantWav(0, 100));
    std::vector<std::shared_ptr<SoundChannel>> channels;
    for (;;) {
        auto channel = sound->play();
        if (!channel) break;
        channels.push_back(channel);
        ASSERT_LT(channels.size(), 1000u);
    }
    EXPECT_GE(channels.size(), 32u); // the game's 26 sounds and then some
    channels.front()->stop();
    EXPECT_NE(sound->play(), nullptr); // a freed voice is free again
}

TEST_F(ManualAudio, AnUnreferencedChannelPlaysOnToItsEnd) {
    auto sound = wavSound(test::constantWav(1000, 10));
    sound->play();
    EXPECT_FLOAT_EQ(Audio::mix(1)[0], 1000 * ONE);
    Audio::service();
    EXPECT_EQ(Audio::activeVoices(), 1);
}

TEST_F(ManualAudio, MixingOnAnotherBackendIsRefused) {
    Audio::useClockBackend();
    EXPECT_THROW(Audio::mix(1), std::logic_error);
}

// ---- OGG ----

TEST_F(ManualAudio, OggDecodesAndStreamsTheSameSamples) {
    std::vector<std::uint8_t> bytes = test::sourceFile("assets/audio/sound_0.ogg");
    auto decoded = Sound::fromBytes(bytes, "audio/sound_0.ogg");
    auto streamed = Sound::fromBytes(bytes, "audio/sound_0.ogg", true);
    EXPECT_FALSE(decoded->streamed());
    EXPECT_TRUE(streamed->streamed());
    EXPECT_GT(decoded->get_length(), 50);
    EXPECT_NEAR(streamed->get_length(), decoded->get_length(), 0.05);

    const int frames = 8000;
    auto level = [](const std::vector<float>& v) {
        double sum = 0;
        for (float x : v)
            sum += std::fabs(x);
        return sum;
    };
    for (double start : {0.0, 40.0}) {
        auto one = decoded->play(start);
        std::vector<float> a = Audio::mix(frames);
        one->stop();
        auto two = streamed->play(start);
        std::vector<float> b = Audio::mix(frames);
        two->stop();
        EXPECT_GT(level(a), 1.0) << "the sound is not silent";
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6) << "start " << start << " at " << i;
    }
}

TEST_F(ManualAudio, AStreamedSoundCompletesAndLoops) {
    auto music = Sound::fromBytes(test::sourceFile("assets/audio/flip.ogg"), "audio/flip.ogg", true);
    auto channel = music->play(0, 1);
    watch(*channel);
    int lengthFrames = static_cast<int>(music->get_length() * 44.1);
    Audio::mix(lengthFrames + 100);
    Audio::service();
    EXPECT_EQ(completions, 0); // in its second pass
    EXPECT_TRUE(channel->playing());
    Audio::mix(lengthFrames);
    Audio::service();
    EXPECT_EQ(completions, 1);
}

// ---- Driven by the frame loop ----

TEST(AudioOnTheClock, HeadlessFramesMoveSoundsOnAndDeliverCompletionsBeforeEnterFrame) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio::shutdown(); // the first sound chooses: SDL's dummy driver gives the clock
    std::vector<std::string> log;
    std::shared_ptr<SoundChannel> channel;
    auto sound = Sound::fromBytes(test::constantWav(0, 4851)); // 110 ms
    Headless::start(320, 568, [&] {
        channel = sound->play();
        ASSERT_NE(channel, nullptr);
        channel->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { log.push_back("complete"); });
        Lib::stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("frame"); });
    });
    EXPECT_EQ(Audio::backend(), Audio::Backend::CLOCK);
    Headless::step(3); // 50 ms
    EXPECT_NEAR(channel->get_position(), 50, 0.05);
    Headless::step(4); // 116.7 ms: the sound ended during the seventh frame
    EXPECT_EQ(log, (std::vector<std::string>{"frame", "frame", "frame", "frame", "frame", "frame", "complete",
                                             "frame"}));
    Headless::shutdown();
    Audio::shutdown();
}

TEST(AudioOnTheDevice, TheDeviceThreadMixesAndCompletionsReachTheMainThread) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!Audio::useDeviceBackend()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    auto sound = Sound::fromBytes(test::constantWav(1000, 441)); // 10 ms
    auto channel = sound->play();
    ASSERT_NE(channel, nullptr);
    std::thread::id mainThread = std::this_thread::get_id();
    int completions = 0;
    bool onMain = false;
    channel->addEventListener(Event::SOUND_COMPLETE, [&](Event&) {
        ++completions;
        onMain = std::this_thread::get_id() == mainThread;
    });
    // The device runs on real time; give it far more than it needs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (completions == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Audio::service();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMain);
    EXPECT_NEAR(channel->get_position(), 10, 1e-9);
    Audio::shutdown();
}
