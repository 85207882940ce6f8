// A streamed sound opens its file once: opening reads the headers of every link, which for a chained
// file is most of the work, so each playing takes a decoder that an earlier one (or the measuring) left,
// and every decoder opened goes back to its sound when its playing ends.
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"
#include "platform/WorkerThread.h"

#include "support/VorbisBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

using namespace platform;

TEST(SoundStreaming, PlayingsReuseTheDecoderOfTheirSoundInsteadOfOpeningItsFileAgain) {
    Audio::useManualBackend();
    // 64 links of 4,992 frames each.
    std::vector<std::vector<std::uint8_t>> links;
    for (std::uint32_t serial = 1; serial <= 64; ++serial) {
        test::VorbisLayout link;
        link.serial = serial;
        link.packets = test::onlyChannel(1, 0, 40);
        links.push_back(test::vorbisStream(link));
    }
    const std::vector<std::uint8_t> bytes = test::chainedOgg(links);
    const std::vector<float> pcm = decodeSound(bytes);
    ASSERT_EQ(pcm.size(), 2u * 64 * 4992);

    const std::uint64_t before = oggStreamsOpened();
    std::shared_ptr<Sound> sound = Sound::fromBytes(bytes, "chained.ogg", true);
    EXPECT_NEAR(sound->get_length(), 64 * 4992 / 44.1, 0.01);
    // One after another, from the start, from 100 ms on and from the start again: each hears the sound
    // from where it starts, whichever frame the decoder it takes was left at.
    for (double startMs : {0.0, 100.0, 0.0}) {
        SCOPED_TRACE(startMs);
        std::shared_ptr<SoundChannel> channel = sound->play(startMs, 0, SoundTransform(0.5));
        ASSERT_NE(channel, nullptr);
        const std::vector<float> out = Audio::mix(64 * 4992 + 100);
        const std::size_t from = startMs == 0 ? 0 : 2 * 4410;
        for (std::size_t at = 0; at + from < pcm.size(); ++at)
            ASSERT_FLOAT_EQ(out[at], pcm[at + from] * 0.5f) << at;
        Audio::service();
        EXPECT_FALSE(channel->playing());
    }
    EXPECT_EQ(oggStreamsOpened() - before, 1u);

    // Two let go of before the sound decoder reaches them need none: the one idle stays idle, and none
    // is opened only to be dropped.
    {
        std::promise<void> open;
        soundDecoder().post([opened = open.get_future().share()] { opened.wait(); });
        // Silent, so that a stop lets them go at once, with no fade to mix.
        std::shared_ptr<SoundChannel> first = sound->play(0, 0, SoundTransform(0));
        std::shared_ptr<SoundChannel> second = sound->play(0, 0, SoundTransform(0));
        first->stop();
        second->stop();
        open.set_value();
        soundDecoder().wait();
    }
    EXPECT_EQ(oggStreamsOpened() - before, 1u);

    // Two at once need a second decoder, opened on the sound decoder's thread, not the caller's; both
    // are kept for the next two.
    for (int round = 0; round < 2; ++round) {
        std::shared_ptr<SoundChannel> first = sound->play();
        std::shared_ptr<SoundChannel> second = sound->play();
        soundDecoder().wait();
        Audio::mix(1000);
        first->stop();
        second->stop();
        Audio::mix(1000);
        Audio::service();
    }
    EXPECT_EQ(oggStreamsOpened() - before, 2u);
}

TEST(SoundStreaming, PlayingsAtOnceOpenTheirDecodersOnTheSoundDecodersThreadNotTheCallers) {
    // Opening a decoder reads the file's set-up, which hostile bytes make cost seconds: the thread that
    // starts playings (the main thread) must never do it, however many play at once.
    Audio::useManualBackend();
    test::VorbisLayout layout;
    layout.packets = test::onlyChannel(1, 0, 40);
    const std::vector<std::uint8_t> bytes = test::vorbisStream(layout);
    std::shared_ptr<Sound> sound = Sound::fromBytes(bytes, "music.ogg", true);
    soundDecoder().wait(); // measured, its first decoder left idle
    const std::uint64_t openedHere = oggStreamsOpenedOnThisThread();
    const std::uint64_t opened = oggStreamsOpened();
    std::vector<std::shared_ptr<SoundChannel>> playing;
    for (int i = 0; i < 3; ++i) {
        playing.push_back(sound->play(0, 0, SoundTransform(0.25)));
        ASSERT_NE(playing.back(), nullptr);
    }
    soundDecoder().wait();
    EXPECT_EQ(oggStreamsOpenedOnThisThread(), openedHere);
    EXPECT_EQ(oggStreamsOpened() - opened, 2u); // the second and third playings' decoders
    // Each is heard once its decoder is ready.
    const std::vector<float> pcm = decodeSound(bytes);
    const std::vector<float> out = Audio::mix(static_cast<int>(pcm.size() / 2));
    for (std::size_t at = 0; at < pcm.size(); ++at)
        ASSERT_NEAR(out[at], 0.75f * pcm[at], 1e-6f) << at;
    for (const std::shared_ptr<SoundChannel>& channel : playing)
        channel->stop();
    Audio::mix(1000);
    Audio::service();
}
