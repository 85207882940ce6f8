#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Globals.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Mixer.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"
#include "platform/Stage.h"
#include "platform/WorkerThread.h"

#include "support/AllocationCount.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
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
    // At half volume, so that full-scale samples stay below the output's limiter.
    ASSERT_NE(stereo->play(0, 0, SoundTransform(0.5)), nullptr);
    EXPECT_EQ(Audio::mix(2), (std::vector<float>{50 * ONE, -50 * ONE, 32767 * ONE / 2, -0.5f}));
}

TEST_F(ManualAudio, WavAtAnotherRateIsResampledToTheMixerRate) {
    std::vector<std::int16_t> samples(2205, 1000); // 100 ms at 22.05 kHz
    auto sound = wavSound(test::makeWav(samples, 1, 22050));
    EXPECT_NEAR(sound->get_length(), 100, 0.05);
    ASSERT_NE(sound->play(), nullptr);
    std::vector<float> out = Audio::mix(4000);
    EXPECT_NEAR(out[2 * 2000], 1000 * ONE, 1e-4); // the middle keeps its level
}

/// The frequency of the tone on the left side of stereo frames in [from, to), from its rising zero
/// crossings.
double toneFrequency(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        float a = stereo[2 * (i - 1)];
        float b = stereo[2 * i];
        if (a < 0 && b >= 0) {
            double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0;
}

TEST_F(ManualAudio, SoundsAtOtherRatesPlayAtTheMixerRateWithTheirLengthAndPitch) {
    // Half a second of a 441 Hz tone at half scale, mono, recorded at 22,050 and at 48,000 Hz.
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        bool stream;
    };
    auto wavTone = [](int rate) {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(rate / 2));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(
                std::lround(16384 * std::sin(2 * M_PI * 441 * static_cast<double>(i) / rate)));
        return test::makeWav(samples, 1, rate);
    };
    const std::vector<Case> cases = {
        {"wav 22050", wavTone(22050), false},
        {"wav 48000", wavTone(48000), false},
        {"ogg 22050", test::sourceFile("tests/data/audio/tone441_22050.ogg"), false},
        {"ogg 48000", test::sourceFile("tests/data/audio/tone441_48000.ogg"), false},
        {"streamed ogg 22050", test::sourceFile("tests/data/audio/tone441_22050.ogg"), true},
        {"streamed ogg 48000", test::sourceFile("tests/data/audio/tone441_48000.ogg"), true},
    };
    for (const Case& c : cases) {
        auto sound = Sound::fromBytes(c.bytes, c.name, c.stream);
        EXPECT_NEAR(sound->get_length(), 500, 0.1) << c.name;
        auto channel = sound->play();
        ASSERT_NE(channel, nullptr) << c.name;
        std::vector<float> out = Audio::mix(23000);
        std::size_t heard = 0; // frames up to the last one that is not silent
        float middlePeak = 0;
        for (std::size_t i = 0; i < out.size() / 2; ++i) {
            if (out[2 * i] != 0) heard = i + 1;
            if (i >= 5000 && i < 17000) middlePeak = std::max(middlePeak, std::fabs(out[2 * i]));
            ASSERT_EQ(out[2 * i], out[2 * i + 1]) << c.name << " at " << i;
        }
        EXPECT_NEAR(static_cast<double>(heard), 22050, 5) << c.name;
        EXPECT_NEAR(toneFrequency(out, 1000, 21000), 441, 0.5) << c.name;
        EXPECT_NEAR(middlePeak, 0.5, 0.01) << c.name;
        Audio::service();
        EXPECT_FALSE(channel->playing()) << c.name;
    }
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

TEST_F(ManualAudio, LoudSumsAreLimitedSoftlyBelowFullScale) {
    // A voice of 0.5 at these volumes: up to -1 dBFS the output is the sum itself; above, it bends
    // smoothly towards full scale, ever louder but never reaching it, so no sum is cut flat.
    auto half = wavSound(test::makeWav(std::vector<std::int16_t>{16384, -16384}, 2));
    struct Case {
        double volume;
        float low; // the output lies in [low, high]
        float high;
    };
    const std::vector<Case> cases = {
        {1.0, 0.5f, 0.5f},  {1.78, 0.89f, 0.89f}, {1.8, 0.8913f, 0.9f},
        {2.0, 0.9f, 0.96f}, {3.0, 0.97f, 0.99f},  {100.0, 0.999f, 1.0f},
    };
    float previous = 0;
    for (const Case& c : cases) {
        ASSERT_NE(half->play(0, 0, SoundTransform(c.volume)), nullptr);
        std::vector<float> out = Audio::mix(1);
        EXPECT_GE(out[0], c.low) << c.volume;
        EXPECT_LE(out[0], c.high) << c.volume;
        EXPECT_LT(out[0], 1.0f) << c.volume;
        EXPECT_GT(out[0], previous) << c.volume;
        EXPECT_EQ(out[1], -out[0]) << "the same curve below zero, at " << c.volume;
        previous = out[0];
    }

    // Mixing in float keeps headroom: two loud voices that cancel give silence, not a limited sum.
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
        Audio::mix(Mixer::RAMP_FRAMES); // its fade-out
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

TEST_F(ManualAudio, ARepeatingChannelGoesBackToTheStartWithoutAGapAndCompletesEveryPass) {
    auto ramp = wavSound(test::rampWav(100));
    // From frame 40 (of 100 frames at 44.1 kHz) to the end, then whole passes from frame 0.
    auto channel = ramp->playRepeating(40 * 1000.0 / 44100);
    ASSERT_NE(channel, nullptr);
    watch(*channel);
    std::vector<float> out = Audio::mix(290);
    for (int i = 0; i < 290; ++i)
        ASSERT_FLOAT_EQ(out[2 * i], ((40 + i) % 100) * ONE) << i;
    Audio::service();
    EXPECT_EQ(completions, 3) << "one for each pass that ended, delivered by the service";
    EXPECT_TRUE(channel->playing());
    EXPECT_NEAR(channel->get_position(), 30 * 1000.0 / 44100, 1e-9);

    Audio::mix(70); // ends a pass exactly at the last frame mixed
    Audio::service();
    EXPECT_EQ(completions, 4);
    EXPECT_NEAR(channel->get_position(), 0, 1e-9);

    Audio::mix(30); // a pass ends unheard: stopping drops its completion and keeps the position
    Audio::mix(80);
    channel->stop();
    Audio::service();
    EXPECT_EQ(completions, 4);
    EXPECT_NEAR(channel->get_position(), 10 * 1000.0 / 44100, 1e-9);
    EXPECT_EQ(Audio::activeVoices(), 0);
    EXPECT_TRUE(completedOnMainThread);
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

TEST_F(ManualAudio, ANewTransformIsHeardInFullTenMillisecondsLater) {
    auto sound = wavSound(test::constantWav(1000, 1000));
    auto channel = sound->play();
    EXPECT_FLOAT_EQ(Audio::mix(1)[0], 1000 * ONE);
    channel->set_soundTransform(SoundTransform(0.5, 1));
    EXPECT_DOUBLE_EQ(channel->get_soundTransform().volume, 0.5);
    std::vector<float> ramp = Audio::mix(441);
    EXPECT_EQ(std::vector<float>(ramp.end() - 2, ramp.end()), (std::vector<float>{0, 500 * ONE}));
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
        Audio::mix(Mixer::RAMP_FRAMES); // its fade-out
        auto two = streamed->play(start);
        // The first playing's decoder is not yet given back: this one's is opened on the sound
        // decoder's thread, and it is heard from its start once that is done.
        soundDecoder().wait();
        std::vector<float> b = Audio::mix(frames);
        two->stop();
        Audio::mix(Mixer::RAMP_FRAMES);
        EXPECT_GT(level(a), 1.0) << "the sound is not silent";
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6) << "start " << start << " at " << i;
    }
}

TEST_F(ManualAudio, SoundsLoadedInABurstEachPlayTheirOwnWholeSamples) {
    // Decoded one after another away from the caller: asked for last to first, some let go before
    // their turn, each must still measure and play exactly its own file.
    const std::vector<std::string> files = {
        "clear_piece.ogg", "flip.ogg",      "game_over.wav", "sound_3.ogg",
        "hand_grab.wav",   "set_piece.ogg", "sound_7.ogg",   "clear_piece_finish.ogg"};
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<std::shared_ptr<Sound>> kept;
    for (std::size_t i = 0; i < files.size(); ++i) {
        bytes.push_back(test::sourceFile("assets/audio/" + files[i]));
        auto sound = Sound::fromBytes(bytes.back(), files[i]);
        kept.push_back(i % 3 == 1 ? nullptr : sound);
    }
    for (std::size_t i = files.size(); i-- > 0;) {
        if (!kept[i]) continue;
        std::vector<float> expected = decodeSound(bytes[i]);
        EXPECT_DOUBLE_EQ(kept[i]->get_length(), static_cast<double>(expected.size() / 2) * 1000.0 / 44100)
            << files[i];
        auto channel = kept[i]->play(0, 0, SoundTransform(0.25));
        ASSERT_NE(channel, nullptr) << files[i];
        std::vector<float> mixed = Audio::mix(static_cast<int>(expected.size() / 2));
        channel->stop();
        ASSERT_EQ(mixed.size(), expected.size()) << files[i];
        for (std::size_t at = 0; at < mixed.size(); ++at)
            ASSERT_FLOAT_EQ(mixed[at], expected[at] * 0.25f) << files[i] << " at " << at;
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

TEST(MixerRender, MixingDecodedAndStreamedVoicesAllocatesNothing) {
    // The device's thread mixes every few milliseconds; the allocator must never be on that path.
    Mixer mixer;
    auto decoded = std::make_shared<SoundSource>();
    decoded->pcm = decodeSound(test::sourceFile("assets/audio/clear_piece.ogg"));
    decoded->frames = static_cast<std::int64_t>(decoded->pcm.size() / 2);
    auto streamed = std::make_shared<SoundSource>();
    streamed->compressed =
        std::make_shared<const std::vector<std::uint8_t>>(test::sourceFile("assets/audio/theme.ogg"));
    streamed->frames = measureStream(streamed->compressed);
    ASSERT_NE(mixer.start(decoded, 0, 1000, Gains{0.5f, 0.5f}), 0u);
    std::uint64_t music = mixer.start(streamed, 0, 0, Gains{});
    ASSERT_NE(music, 0u);
    std::uint64_t stopped = mixer.start(decoded, 0, 1000, Gains{});
    ASSERT_NE(stopped, 0u);
    std::vector<float> out(2 * 1024);
    // The next block's streamed frames decoded, as a decoder that keeps up has them.
    auto awaitBlock = [&mixer] {
        while (mixer.awaitDecodeAhead(1024) < 1024)
            std::this_thread::yield();
    };
    awaitBlock();
    mixer.render(out.data(), 1024);
    // 4.6 s: the decoded sound loops, the music streams on with a new volume in every block (a fade),
    // and a voice stopped on the way fades out. Between blocks the decoder is kept ahead, as the main
    // thread's service does, outside what is counted.
    for (int block = 0; block < 200; ++block) {
        mixer.setGains(music, Gains{0.005f * block, 0.005f * block});
        if (block == 100) mixer.stop(stopped);
        awaitBlock();
        long before = test::allocationsOnThisThread();
        mixer.render(out.data(), 1024);
        ASSERT_EQ(test::allocationsOnThisThread() - before, 0) << "block " << block;
    }
    EXPECT_EQ(mixer.position(music), std::optional<std::int64_t>(201 * 1024))
        << "nothing late, nothing skipped";
    EXPECT_EQ(mixer.activeVoices(), 2);
}

TEST(MixerRender, VoicesEndingByTheHundredBetweenTwoCollectionsAllocateNothingWhileRendering) {
    // Render is noexcept: an allocation that fails there ends the program. It grew its lists once more
    // than 64 completions or 128 ended voices piled up before the main thread collected them.
    Mixer mixer;
    auto blip = std::make_shared<SoundSource>();
    blip->pcm.assign(2 * 100, 0.25f);
    blip->frames = 100;
    std::vector<Mixer::Completion> completed;
    mixer.takeCompleted(completed);
    std::atomic<bool> rendering{true};
    std::future<long> device = std::async(std::launch::async, [&] {
        std::vector<float> out(2 * 256);
        const long before = test::allocationsOnThisThread();
        while (rendering) {
            mixer.render(out.data(), 256);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return test::allocationsOnThisThread() - before;
    });
    // As fast as voices free their places: at most MAX_VOICES play at once.
    std::vector<std::uint64_t> started;
    while (started.size() < 200) {
        if (const std::uint64_t voice = mixer.start(blip, 0, 0, Gains{}))
            started.push_back(voice);
        else
            std::this_thread::yield();
    }
    while (mixer.activeVoices() > 0)
        std::this_thread::yield();
    rendering = false;
    EXPECT_EQ(device.get(), 0);
    mixer.takeCompleted(completed);
    ASSERT_EQ(completed.size(), started.size()) << "no completion lost";
    for (std::size_t i = 0; i < started.size(); ++i) {
        EXPECT_EQ(completed[i].voice, started[i]);
        EXPECT_EQ(completed[i].frame, 100);
        EXPECT_EQ(completed[i].passes, 0);
    }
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

// ---- The game's mix ----

namespace {

/// The loudest sample of each side and sign in frames, and where it lies.
struct Extremes {
    float value[2][2] = {{0, 0}, {0, 0}}; // [side][0: positive, 1: negative], as a magnitude
    std::int64_t frame[2][2] = {{0, 0}, {0, 0}};

    void take(const std::vector<float>& stereo, std::int64_t firstFrame) {
        for (std::size_t i = 0; i < stereo.size(); ++i) {
            int side = static_cast<int>(i % 2);
            int sign = stereo[i] < 0 ? 1 : 0;
            if (std::fabs(stereo[i]) > value[side][sign]) {
                value[side][sign] = std::fabs(stereo[i]);
                frame[side][sign] = firstFrame + static_cast<std::int64_t>(i / 2);
            }
        }
    }
};

float peakOf(const std::vector<float>& stereo) {
    float peak = 0;
    for (float x : stereo)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

double frameToMs(std::int64_t frame) {
    return static_cast<double>(frame) * 1000.0 / 44100;
}

} // namespace

TEST_F(ManualAudio, APlacementOverTheMusicStaysBelowMinusOneDecibel) {
    // Each placement starts a piece note at volume 1.5 and the set sound at 1 in the same frame, over
    // the music at full volume. The worst moment puts the music's loudest sample of a side and sign
    // under the loudest sample of that side and sign of the note and set sound together.
    constexpr float MINUS_ONE_DB = 0.8912509f;
    auto setSound = Sound::fromBytes(test::sourceFile("assets/audio/set_piece.ogg"), "set_piece.ogg");
    for (const char* track : {"theme.ogg", "title.ogg"}) {
        auto music = Sound::fromBytes(test::sourceFile(std::string("assets/audio/") + track), track, true);
        Extremes musicExtremes;
        auto alone = music->play();
        ASSERT_NE(alone, nullptr);
        const auto musicFrames = static_cast<std::int64_t>(std::llround(music->get_length() * 44.1));
        for (std::int64_t at = 0; at < musicFrames; at += 44100)
            musicExtremes.take(Audio::mix(44100), at);
        alone->stop();

        for (int note = 0; note < 14; ++note) { // the game plays sound_0 to sound_13
            const std::string name = "sound_" + std::to_string(note) + ".ogg";
            auto noteSound = Sound::fromBytes(test::sourceFile("assets/audio/" + name), name);
            const int frames = static_cast<int>(std::ceil(
                                   std::max(noteSound->get_length(), setSound->get_length()) * 44.1)) +
                               1;
            noteSound->play(0, 0, SoundTransform(1.5));
            setSound->play();
            Extremes placement;
            placement.take(Audio::mix(frames), 0);

            int side = 0;
            int sign = 0;
            for (int s = 0; s < 2; ++s) {
                for (int g = 0; g < 2; ++g) {
                    if (placement.value[s][g] + musicExtremes.value[s][g] >
                        placement.value[side][sign] + musicExtremes.value[side][sign]) {
                        side = s;
                        sign = g;
                    }
                }
            }
            // The music starts so that its loudest sample lands on the placement's (or one loop later).
            std::int64_t musicStart = musicExtremes.frame[side][sign] - placement.frame[side][sign];
            if (musicStart < 0) musicStart += musicFrames;
            auto underneath = music->play(frameToMs(musicStart), 1);
            noteSound->play(0, 0, SoundTransform(1.5));
            setSound->play();
            float peak = peakOf(Audio::mix(frames));
            underneath->stop();
            Audio::mix(Mixer::RAMP_FRAMES); // its fade-out, before the next placement is measured alone
            EXPECT_LE(peak, MINUS_ONE_DB)
                << name << " over " << track << ": " << 20 * std::log10(peak) << " dBFS";
        }
    }
}

// ---- Recorded by SDL's disk driver ----

TEST(AudioOnTheDisk, SdlsDiskDriverWritesTheMixToItsFile) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tessolin-disk-audio-" + std::to_string(::getpid()) + ".raw");
    std::filesystem::remove(file);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Audio::shutdown();                      // the first sound chooses the backend
    std::vector<std::int16_t> samples(882); // 20 ms of a saw tooth, all of it below the limiter
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((static_cast<int>(i % 100) - 50) * 200);
    auto sound = Sound::fromBytes(test::makeWav(samples));
    auto channel = sound->play();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(Audio::backend(), Audio::Backend::DEVICE);
    // The driver writes on real time; give it far more than it needs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (channel->playing() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Audio::service();
    }
    Audio::shutdown(); // closes the device and with it the file
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("SDL_DISKAUDIOFILE");

    // The file holds the mix as the device was opened for it: float stereo at 44.1 kHz.
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(file);
    std::vector<float> recorded(bytes.size() / sizeof(float));
    std::memcpy(recorded.data(), bytes.data(), recorded.size() * sizeof(float));
    auto first = std::find_if(recorded.begin(), recorded.end(), [](float x) { return x != 0; });
    ASSERT_NE(first, recorded.end()) << "the file holds " << bytes.size() << " bytes of silence";
    auto at = static_cast<std::size_t>(first - recorded.begin());
    ASSERT_EQ(at % 2, 0u) << "the sound starts on a left sample";
    ASSERT_GE(recorded.size(), at + 2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(recorded[at + 2 * i], samples[i] * ONE) << i;
        ASSERT_EQ(recorded[at + 2 * i + 1], samples[i] * ONE) << i;
    }
    for (std::size_t i = at + 2 * samples.size(); i < recorded.size(); ++i)
        ASSERT_EQ(recorded[i], 0) << "silence after the sound, at " << i;
}
