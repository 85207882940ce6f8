// Sounds of more than two channels reach the two sides by Vorbis' order of channels: the centre to both
// 3 dB down, each front, surround and rear channel to its own side, the low-frequency effects nowhere.
#include "platform/AudioDecoder.h"

#include "support/VorbisBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace platform;

TEST(SoundDownmix, EachChannelReachesTheSidesWhereVorbisPlacesIt) {
    // The same sound alone in one channel, against a mono file of it: what each side gets of it.
    test::VorbisLayout mono;
    mono.packets = test::onlyChannel(1, 0, 4);
    const std::vector<float> alone = decodeSound(test::vorbisStream(mono));
    ASSERT_EQ(alone.size(), 2u * 384);
    struct Case {
        std::string name;
        int channels;
        int channel;
        float left;
        float right;
    };
    constexpr float HALF = 0.70710678f;
    const Case cases[] = {
        {"stereo, left", 2, 0, 1, 0},         {"stereo, right", 2, 1, 0, 1},
        {"3, centre", 3, 1, HALF, HALF},      {"3, right", 3, 2, 0, 1},
        {"4, front right", 4, 1, 0, 1},       {"4, rear left", 4, 2, HALF, 0},
        {"5, centre", 5, 1, HALF, HALF},      {"5, rear right", 5, 4, 0, HALF},
        {"6, front left", 6, 0, 1, 0},        {"6, centre", 6, 1, HALF, HALF},
        {"6, front right", 6, 2, 0, 1},       {"6, low frequencies", 6, 5, 0, 0},
        {"7, rear centre", 7, 5, HALF, HALF}, {"7, low frequencies", 7, 6, 0, 0},
        {"8, side right", 8, 4, 0, HALF},     {"8, rear left", 8, 5, HALF, 0},
        {"8, low frequencies", 8, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::VorbisLayout layout;
        layout.channels = c.channels;
        layout.packets = test::onlyChannel(c.channels, c.channel, 4);
        const std::vector<float> pcm = decodeSound(test::vorbisStream(layout));
        ASSERT_EQ(pcm.size(), alone.size());
        float loudest = 0;
        for (std::size_t i = 0; i < pcm.size(); i += 2) {
            ASSERT_FLOAT_EQ(pcm[i], alone[i] * c.left) << i / 2;
            ASSERT_FLOAT_EQ(pcm[i + 1], alone[i] * c.right) << i / 2;
            loudest = std::max(loudest, std::fabs(alone[i]));
        }
        EXPECT_GT(loudest, 0.001f); // the sound is heard at all
    }
}
