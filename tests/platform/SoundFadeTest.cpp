// How sounds start, change volume and stop in the mix: a start is heard at once at the volume it was
// given, while a stop and a volume change reach their new level along a short ramp instead of a step,
// which would click.
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"

#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr float LEVEL = 1000.0f / 32768; // the level of the test tone
constexpr int TEN_MS = 441;              // frames

class SoundFade : public ::testing::Test {
protected:
    void SetUp() override { Audio::useManualBackend(); }
};

/// Where the loudest sample of stereo frames lies.
std::size_t loudestSample(const std::vector<float>& stereo) {
    std::size_t loudest = 0;
    for (std::size_t i = 1; i < stereo.size(); ++i)
        if (std::fabs(stereo[i]) > std::fabs(stereo[loudest])) loudest = i;
    return loudest;
}

double frameToMs(std::int64_t frame) {
    return static_cast<double>(frame) * 1000.0 / 44100;
}

} // namespace

TEST_F(SoundFade, ASoundIsHeardFromItsFirstSampleAtTheVolumeItWasStartedWith) {
    auto tone = Sound::fromBytes(test::constantWav(1000, 44100));
    for (double volume : {0.0, 0.25, 1.0}) {
        auto channel = tone->play(0, 0, SoundTransform(volume));
        ASSERT_NE(channel, nullptr);
        std::vector<float> out = Audio::mix(1024);
        for (int i = 0; i < 1024; ++i)
            ASSERT_FLOAT_EQ(out[2 * i], LEVEL * static_cast<float>(volume)) << volume << " at " << i;
        channel->stop();
        Audio::mix(TEN_MS);
    }
}

TEST_F(SoundFade, AStopAndAVolumeChangeRampOverTenMilliseconds) {
    // A tone at its level: each frame of the ramp is one 441st nearer the new level, the last one on it.
    struct Case {
        const char* what;
        double from;
        double to; // −1: stopped
        float first;
        float middle; // frame 220
        float last;   // frame 440
    };
    const Case cases[] = {
        {"stopped", 1, -1, LEVEL * 440 / 441, LEVEL * 220 / 441, 0},
        {"silenced", 1, 0, LEVEL * 440 / 441, LEVEL * 220 / 441, 0},
        {"halved", 1, 0.5, LEVEL * 881 / 882, LEVEL * 661 / 882, LEVEL / 2},
        {"raised from silence", 0, 1, LEVEL / 441, LEVEL * 221 / 441, LEVEL},
    };
    auto tone = Sound::fromBytes(test::constantWav(1000, 44100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int completions = 0;
        auto channel = tone->play(0, 0, SoundTransform(c.from));
        ASSERT_NE(channel, nullptr);
        channel->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++completions; });
        Audio::mix(100);
        if (c.to < 0) {
            channel->stop();
            EXPECT_FALSE(channel->playing()) << "stopped at once for whoever asks";
            EXPECT_EQ(Audio::activeVoices(), 0);
            EXPECT_DOUBLE_EQ(channel->get_position(), frameToMs(100));
        } else {
            channel->set_soundTransform(SoundTransform(c.to));
        }
        std::vector<float> out = Audio::mix(1024);
        EXPECT_FLOAT_EQ(out[0], c.first);
        EXPECT_FLOAT_EQ(out[2 * 220], c.middle);
        EXPECT_FLOAT_EQ(out[2 * 440], c.last);
        float level = c.to < 0 ? 0 : LEVEL * static_cast<float>(c.to);
        for (int i = TEN_MS; i < 1024; ++i)
            ASSERT_FLOAT_EQ(out[2 * i], level) << "from frame 441 on, at " << i;
        Audio::service();
        EXPECT_EQ(completions, 0);
        if (c.to < 0) {
            EXPECT_DOUBLE_EQ(channel->get_position(), frameToMs(100)) << "where it was stopped";
        } else {
            channel->stop();
            Audio::mix(TEN_MS);
        }
    }
}

TEST_F(SoundFade, MusicStoppedOrSilencedAtItsLoudestStepsNoMoreThanItsOwnLargestStep) {
    const std::vector<std::uint8_t> bytes = test::sourceFile("assets/audio/title.ogg");
    const std::vector<float> decoded = decodeSound(bytes);
    const float ownStep = test::largestStep(decoded);
    const std::size_t loudest = loudestSample(decoded);
    ASSERT_GT(std::fabs(decoded[loudest]), 10 * ownStep) << "a cut there steps far beyond the music's own";
    auto music = Sound::fromBytes(bytes, "title.ogg", true);
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "silenced");
        // The music runs up to its loudest sample, where it is cut off.
        auto channel = music->play(frameToMs(static_cast<std::int64_t>(loudest / 2) - 64));
        ASSERT_NE(channel, nullptr);
        std::vector<float> heard = Audio::mix(64);
        if (stop)
            channel->stop();
        else
            channel->set_soundTransform(SoundTransform(0));
        std::vector<float> after = Audio::mix(1024);
        heard.insert(heard.end(), after.begin(), after.end());
        EXPECT_LE(test::largestStep(heard), ownStep);
        for (std::size_t i = 2 * TEN_MS; i < after.size(); ++i)
            ASSERT_EQ(after[i], 0) << "silent 10 ms after, at " << i / 2;
        channel->stop();
        Audio::mix(TEN_MS);
    }
}
