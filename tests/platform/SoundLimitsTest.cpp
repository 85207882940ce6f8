// Sound files that state more than they hold: rates outside those encoders produce are refused when
// the header is checked, a sound ends after ten minutes, and an OGG whose last page claims more frames
// than its bytes could hold plays and measures what they hold, without making room for the claim.
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"

#include "support/AllocationCount.h"
#include "support/SoundBytes.h"
#include "support/VorbisBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

/// Every test mixes by hand; sounds left playing are stopped afterwards.
class SoundLimits : public ::testing::Test {
protected:
    void SetUp() override { Audio::useManualBackend(); }
};

} // namespace

TEST_F(SoundLimits, RatesOutsideEightTo192KilohertzAreRefusedWhenTheHeaderIsChecked) {
    // A rate of 1 Hz would make a few kilobytes an hour of sound; the refusal comes before any decoding.
    auto wav = [](std::uint32_t rate) {
        return test::makeWav(std::vector<std::int16_t>(100, 1000), 1, rate);
    };
    auto ogg = [](std::uint32_t rate) {
        return test::oggWithRate(test::sourceFile("tests/data/audio/tone441_22050.ogg"), rate);
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string refusal; // empty: accepted, lasting lengthMs
        double lengthMs = 0;
    };
    const std::vector<Case> cases = {
        {"wav 0", wav(0), "Cannot decode the WAV sound: Invalid sample rate"},
        {"wav 1", wav(1), "The WAV sound's sample rate, 1 Hz, is outside 8000 to 192000 Hz."},
        {"wav 7999", wav(7999), "The WAV sound's sample rate, 7999 Hz, is outside 8000 to 192000 Hz."},
        {"wav 8000", wav(8000), "", 12.5},
        {"wav 192000", wav(192000), "", 0.5},
        {"wav 192001", wav(192001), "The WAV sound's sample rate, 192001 Hz, is outside 8000 to 192000 Hz."},
        {"wav 2147483647", wav(2147483647),
         "The WAV sound's sample rate, 2147483647 Hz, is outside 8000 to 192000 Hz."},
        {"ogg 0", ogg(0), "The OGG sound is not Vorbis audio."},
        {"ogg 1", ogg(1), "The OGG sound's sample rate, 1 Hz, is outside 8000 to 192000 Hz."},
        {"ogg 7999", ogg(7999), "The OGG sound's sample rate, 7999 Hz, is outside 8000 to 192000 Hz."},
        {"ogg 8000", ogg(8000), "", 1378.1},
        {"ogg 192000", ogg(192000), "", 57.4},
        {"ogg 192001", ogg(192001), "The OGG sound's sample rate, 192001 Hz, is outside 8000 to 192000 Hz."},
        {"ogg 2147483647", ogg(2147483647),
         "The OGG sound's sample rate, 2147483647 Hz, is outside 8000 to 192000 Hz."},
    };
    for (const Case& c : cases) {
        for (bool stream : {false, true}) {
            SCOPED_TRACE(c.name + (stream ? " streamed" : ""));
            std::shared_ptr<Sound> sound;
            std::string refusal;
            try {
                sound = Sound::fromBytes(c.bytes, c.name, stream);
            } catch (const std::runtime_error& e) {
                refusal = e.what();
            }
            EXPECT_EQ(refusal, c.refusal);
            if (sound && c.refusal.empty()) {
                EXPECT_NEAR(sound->get_length(), c.lengthMs, 0.1);
            }
        }
    }
}

TEST_F(SoundLimits, ASoundLongerThanTenMinutesEndsThere) {
    // What a decoder keeps of a sound at the sound's own rate (a real ten minutes of WAV would take
    // seconds and 600 MB to decode here).
    EXPECT_EQ(playedFrames(4'800'001, 8000), 4'800'000);
    EXPECT_EQ(playedFrames(100, 8000), 100);
    EXPECT_EQ(playedFrames(30'000'000, 44100), 26'460'000);
    EXPECT_EQ(playedFrames(200'000'000, 192000), 115'200'000);
    // Eleven minutes of silent mono at 8 kHz: 1,290 packets of long blocks, each padded to 27 bytes, so
    // that the bytes may hold them (MAX_MIX_FRAMES_PER_BYTE).
    test::VorbisLayout layout;
    layout.rate = 8000;
    layout.longBits = 13;
    std::vector<std::uint8_t> ogg = test::oggPage(1, 0, 0, 2, {test::vorbisIdHeader(layout)});
    const std::vector<std::uint8_t> headers =
        test::oggPage(1, 1, 0, 0, {test::vorbisCommentHeader(), test::vorbisSetupHeader(layout)});
    ogg.insert(ogg.end(), headers.begin(), headers.end());
    std::vector<std::uint8_t> packet = test::vorbisAudioPacket(layout, {false});
    packet.resize(27, 0);
    for (std::uint32_t page = 0; page < 10; ++page) {
        const std::vector<std::uint8_t> bytes = test::oggPage(1, page + 2, (page + 1) * 129 * 4096 - 4096,
                                                              page == 9 ? 4 : 0, std::vector(129, packet));
        ogg.insert(ogg.end(), bytes.begin(), bytes.end());
    }
    EXPECT_DOUBLE_EQ(Sound::fromBytes(ogg, "long.ogg", true)->get_length(), 600000);
}

TEST_F(SoundLimits, AnOggWhoseLastPageClaimsMoreThanItsBytesHoldPlaysAndMeasuresWhatTheyHold) {
    // 33,957 frames over two pages of audio. Said to be 2^40 or 2^62 frames long, its last packet is no
    // longer cut to the frames its last page states: 34,624 frames, 785.12 ms at 44.1 kHz, twice that
    // at 22.05 kHz (where what the resampler is given to push out the last frames must not count).
    const std::vector<std::uint8_t> bytes = test::sourceFile("assets/audio/button_press.ogg");
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        double lengthMs;
    };
    const Case cases[] = {
        {"44.1 kHz", bytes, 785.12},
        {"22.05 kHz", test::oggWithRate(bytes, 22050), 1570.25},
    };
    for (const Case& c : cases) {
        const std::vector<float> stated = decodeSound(c.bytes);
        for (int power : {40, 62}) {
            SCOPED_TRACE(c.name + ", 2^" + std::to_string(power));
            const std::vector<std::uint8_t> claiming =
                test::oggWithLastGranule(c.bytes, std::int64_t{1} << power);
            test::takeLargestAllocationOnThisThread();
            EXPECT_NEAR(static_cast<double>(decodeSound(claiming).size() / 2) / 44.1, c.lengthMs, 0.01);
            // What is decoded takes at most 554 KB; room for the frames claimed would take 212 MB (all
            // that ten minutes take) or, without that bound, terabytes.
            EXPECT_LT(test::takeLargestAllocationOnThisThread(), 4u << 20);
            for (bool stream : {false, true}) {
                SCOPED_TRACE(stream ? "streamed" : "decoded");
                auto sound = Sound::fromBytes(claiming, c.name, stream);
                EXPECT_NEAR(sound->get_length(), c.lengthMs, 0.01);
                auto channel = sound->play(0, 0, SoundTransform(0.25));
                ASSERT_NE(channel, nullptr);
                std::vector<float> out = Audio::mix(static_cast<int>(c.lengthMs * 44.1) + 100);
                for (std::size_t at = 0; at < 2 * 30000; ++at)
                    ASSERT_FLOAT_EQ(out[at], stated[at] * 0.25f) << at;
                Audio::service();
                EXPECT_FALSE(channel->playing());
            }
        }
    }
}

TEST_F(SoundLimits, AWavChunkClaimingMoreBytesThanTheFileHoldsCostsNoMoreThanTheFile) {
    // 100 samples in a file of 244 bytes. A chunk's stated length is where the WAV loader sizes its
    // buffer from, so a claim of gigabytes must be cut to what follows it before the loader reads it.
    const std::vector<std::int16_t> samples(100, 1000);
    auto claiming = [&](std::size_t lengthAt, std::uint32_t claim, bool listFirst) {
        std::vector<std::uint8_t> bytes = test::makeWav(samples);
        if (listFirst) {
            // An unknown chunk between the format and the samples, which the loader skips.
            const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
            bytes.insert(bytes.begin() + 36, list.begin(), list.end());
        }
        for (int i = 0; i < 4; ++i)
            bytes[lengthAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(claim >> (8 * i));
        return bytes;
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string refusal; // empty: the samples present play
    };
    const std::vector<Case> cases = {
        {"data claims 4 GB", claiming(40, 0xFF0900C8u, false), ""},
        {"data claims 2 GB", claiming(40, 0x7FFFFFFFu, false), ""},
        {"data claims one byte more", claiming(40, 201, false), ""},
        {"an unknown chunk claims 4 GB", claiming(40, 0xFFFFFFF0u, true), "Cannot decode the WAV sound"},
        {"format claims 4 GB", claiming(16, 0xFFFFFFF0u, false), "Cannot decode the WAV sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::takeLargestAllocationOnThisThread();
        std::string refusal;
        std::vector<float> pcm;
        try {
            pcm = decodeSound(c.bytes);
        } catch (const std::runtime_error& e) {
            refusal = e.what();
        }
        EXPECT_LT(test::takeLargestAllocationOnThisThread(), 64u << 10);
        EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal);
        if (c.refusal.empty()) {
            ASSERT_EQ(pcm.size(), 200u);
            EXPECT_FLOAT_EQ(pcm.front(), 1000.0f / 32768);
            EXPECT_FLOAT_EQ(pcm.back(), 1000.0f / 32768);
        }
    }
}

TEST_F(SoundLimits, AChainedOggPlaysItsLinksInTurnEachInItsOwnChannelsAndRate) {
    // A chained file is links one after another, each with its own header: the decoder goes on into
    // the next link, whose channel count and rate may differ from the first's.
    const std::vector<std::uint8_t> stereo = test::sourceFile("assets/audio/set_piece.ogg");
    const std::vector<std::uint8_t> mono22 = test::sourceFile("tests/data/audio/tone441_22050.ogg");
    const std::vector<std::uint8_t> mono44 = test::oggWithRate(mono22, 44100);
    auto then = [](const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& next) {
        return test::chainedOgg({first, test::oggWithSerial(next, 7)});
    };
    auto joined = [](std::vector<float> first, const std::vector<float>& next) {
        first.insert(first.end(), next.begin(), next.end());
        return first;
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::vector<float> pcm;
    };
    const Case cases[] = {
        {"stereo then mono", then(stereo, mono44), joined(decodeSound(stereo), decodeSound(mono44))},
        {"mono then stereo", then(mono44, stereo), joined(decodeSound(mono44), decodeSound(stereo))},
        {"then another rate", then(stereo, mono22), joined(decodeSound(stereo), decodeSound(mono22))},
        {"another rate then", then(mono22, stereo), joined(decodeSound(mono22), decodeSound(stereo))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> pcm = decodeSound(c.bytes);
        ASSERT_EQ(pcm.size(), c.pcm.size());
        for (std::size_t at = 0; at < pcm.size(); ++at)
            ASSERT_FLOAT_EQ(pcm[at], c.pcm[at]) << at;
        auto sound = Sound::fromBytes(c.bytes, c.name, true);
        EXPECT_NEAR(sound->get_length(), static_cast<double>(pcm.size() / 2) / 44.1, 0.01);
        auto channel = sound->play(0, 0, SoundTransform(0.5));
        const std::vector<float> out = Audio::mix(static_cast<int>(pcm.size() / 2) + 100);
        for (std::size_t at = 0; at < pcm.size(); ++at)
            ASSERT_FLOAT_EQ(out[at], pcm[at] * 0.5f) << at;
        Audio::service();
        EXPECT_FALSE(channel->playing());
    }

    // A first link at 22.05 kHz whose last page claims 2^62 frames: the position where the next link
    // starts is past anything a 64-bit frame count at 44.1 kHz holds.
    const std::vector<std::uint8_t> claiming =
        then(test::oggWithLastGranule(test::oggWithRate(stereo, 22050), std::int64_t{1} << 62),
             test::oggWithRate(stereo, 22050));
    const std::vector<float> pcm = decodeSound(claiming);
    const std::vector<float> once = decodeSound(test::oggWithRate(stereo, 22050));
    EXPECT_NEAR(static_cast<double>(pcm.size()), 2.0 * static_cast<double>(once.size()), 2 * 8192);
    auto sound = Sound::fromBytes(claiming, "claiming", true);
    EXPECT_NEAR(sound->get_length(), static_cast<double>(pcm.size() / 2) / 44.1, 0.01);
}
