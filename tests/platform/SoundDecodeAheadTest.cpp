// Streamed playings are decoded ahead on the sound decoder's thread: the mixer only mixes frames already
// decoded, so a slow or broken file holds up neither the audio's thread nor the caller's, and a playing
// whose frames are late is silent, where it is, until they come.
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Lib.h"
#include "platform/Mixer.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"
#include "platform/TestSeams.h"
#include "platform/WorkerThread.h"

#include "support/SoundBytes.h"
#include "support/SourceTree.h"
#include "support/VorbisBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

/// oggenc's 64 links of 64 to 160 frames each.
const char* const CHAIN = "tests/data/audio/real/oggenc_chain64.ogg";

/// Holds every decoding of a streamed playing until released, as a file whose next link takes seconds
/// to enter does. What the hook shares outlives the test, which may end before a job that holds it.
class HeldDecoding {
public:
    HeldDecoding() {
        seams::onStreamDecoding([state = _state] {
            ++state->entered;
            state->entered.notify_all();
            state->released.wait();
        });
    }
    ~HeldDecoding() { release(); }
    HeldDecoding(const HeldDecoding&) = delete;
    HeldDecoding& operator=(const HeldDecoding&) = delete;

    void release() {
        if (!std::exchange(_released, true)) _state->release.set_value();
    }
    /// Returns once a decoding is held.
    void awaitEntered() const { _state->entered.wait(0); }

private:
    struct State {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<int> entered{0};
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
    bool _released = false;
};

std::shared_ptr<SoundSource> streamedSource(std::vector<std::uint8_t> bytes) {
    auto source = std::make_shared<SoundSource>();
    source->compressed = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    source->frames = measureStream(source->compressed);
    return source;
}

std::shared_ptr<SoundSource> streamedSource(const char* file) {
    return streamedSource(test::sourceFile(file));
}

/// Renders a mixer as the sound device does, a block of 1,024 frames every 23.2 ms, on a thread of its
/// own until stopped.
class RealTimeDevice {
public:
    static constexpr std::int64_t BLOCK = 1024;

    explicit RealTimeDevice(Mixer& mixer)
        : _rendering(std::async(std::launch::async, [this, &mixer] {
              std::vector<float> out(2 * BLOCK);
              const auto start = std::chrono::steady_clock::now();
              std::int64_t frames = 0;
              while (_on) {
                  mixer.render(out.data(), BLOCK);
                  frames += BLOCK;
                  std::this_thread::sleep_until(start +
                                                std::chrono::microseconds(frames * 1'000'000 / 44'100));
              }
              return frames;
          })) {}
    ~RealTimeDevice() { stop(); }
    RealTimeDevice(const RealTimeDevice&) = delete;
    RealTimeDevice& operator=(const RealTimeDevice&) = delete;

    /// Stops rendering; the frames rendered.
    std::int64_t stop() {
        _on = false;
        if (_rendering.valid()) _frames = _rendering.get();
        return _frames;
    }

private:
    std::atomic<bool> _on{true};
    std::future<std::int64_t> _rendering;
    std::int64_t _frames = 0;
};

} // namespace

TEST(DecodeAhead, RenderingAndPositionsGoOnAtOnceWhileTheDecoderIsHeld) {
    Mixer mixer;
    auto source = streamedSource(CHAIN);
    const std::vector<float> whole = decodeSound(*source->compressed);
    ASSERT_EQ(whole.size(), 2u * 7102);
    // Declared before the hold, so that a failing check lets the decoder go before joining them.
    std::vector<float> out(2 * 1024, 1.0f);
    std::future<float> rendering;
    std::future<void> device;
    std::future<std::optional<std::int64_t>> asked;
    HeldDecoding held;
    const std::uint64_t voice = mixer.start(source, 1000, 0, Gains{0.5f, 0.5f});
    ASSERT_NE(voice, 0u);

    // The device's thread renders block after block while the decoder is held: each returns at once,
    // silent, and the voice stays where it started.
    held.awaitEntered();
    rendering = std::async(std::launch::async, [&] {
        float loudest = 0;
        for (int block = 0; block < 20; ++block) {
            mixer.render(out.data(), 1024);
            for (float x : out)
                loudest = std::max(loudest, std::fabs(x));
            std::this_thread::sleep_for(2ms);
        }
        return loudest;
    });
    ASSERT_EQ(rendering.wait_for(5s), std::future_status::ready) << "a render waits for the decoder";
    EXPECT_EQ(rendering.get(), 0.0f);

    // While a render runs on another thread, the caller asks where the voice is and stops another.
    std::atomic<bool> renderingOn{true};
    device = std::async(std::launch::async, [&] {
        std::vector<float> block(2 * 1024);
        while (renderingOn)
            mixer.render(block.data(), 1024);
    });
    asked = std::async(std::launch::async, [&] { return mixer.position(voice); });
    ASSERT_EQ(asked.wait_for(5s), std::future_status::ready) << "the position waits for the decoder";
    EXPECT_EQ(asked.get(), std::optional<std::int64_t>(1000));
    renderingOn = false;
    held.release();
    device.wait();

    // Once its frames come the voice goes on from where it was, nothing skipped.
    ASSERT_GE(mixer.awaitDecodeAhead(1024), 1024);
    mixer.render(out.data(), 1024);
    for (std::size_t at = 0; at < out.size(); ++at)
        ASSERT_FLOAT_EQ(out[at], 0.5f * whole[2 * 1000 + at]) << at;
    EXPECT_EQ(mixer.position(voice), std::optional<std::int64_t>(2024));
}

TEST(DecodeAhead, AThrowingDecoderEndsEachOfItsPlayingsWhereItIsAndIsReportedOnce) {
    Audio::useManualBackend();
    std::vector<std::string> traced;
    setTraceSink([&](const char*, int, const std::string& message) { traced.push_back(message); });
    seams::onStreamDecoding([] { throw std::runtime_error("a test broke the decoder"); });
    std::shared_ptr<Sound> sound = Sound::fromBytes(test::sourceFile(CHAIN), "chain.ogg", true);
    ASSERT_NEAR(sound->get_length(), 7102 / 44.1, 0.01);
    // The chain is short enough to be held whole once decoded; the title is decoded ahead pass by pass.
    std::shared_ptr<Sound> title =
        Sound::fromBytes(test::sourceFile("assets/audio/title.ogg"), "title.ogg", true);
    ASSERT_NEAR(title->get_length(), 899'640 / 44.1, 0.01);
    std::shared_ptr<SoundChannel> fromStart = sound->play();
    std::shared_ptr<SoundChannel> partWay = sound->play(100);
    std::shared_ptr<SoundChannel> looped = title->play(1000, 3);
    ASSERT_NE(fromStart, nullptr);
    ASSERT_NE(partWay, nullptr);
    ASSERT_NE(looped, nullptr);
    int completions = 0;
    for (const auto& channel : {fromStart, partWay, looped})
        channel->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++completions; });

    std::vector<float> out;
    EXPECT_NO_THROW(out = Audio::mix(2048));
    Audio::service();
    soundDecoder().wait();
    deliverTraces();
    EXPECT_EQ(out, std::vector<float>(2 * 2048, 0.0f));
    EXPECT_EQ(completions, 3) << "each ends as if its sound ended where it failed";
    EXPECT_FALSE(fromStart->playing());
    EXPECT_DOUBLE_EQ(fromStart->get_position(), 0);
    EXPECT_DOUBLE_EQ(partWay->get_position(), 100);
    EXPECT_DOUBLE_EQ(looped->get_position(), 1000);
    EXPECT_EQ(traced,
              (std::vector<std::string>{
                  "Cannot decode the sound chain.ogg further, which ends there: a test broke the decoder",
                  "Cannot decode the sound title.ogg further, which ends there: a test broke the decoder"}));
    setTraceSink(nullptr);
}

TEST(DecodeAhead, AStreamedPlayingGivesTheWholeDecodesSamplesWhereverItStartsAndLoops) {
    Audio::useManualBackend();
    struct Case {
        const char* what;
        const char* file;
        std::int64_t frames; // of the whole decode
        std::int64_t start;
        int loops;
        bool repeating;
    };
    // The mixed chain's links are at 8, 44.1, 48, 22.05 and 96 kHz, each resampled on its own: only a
    // playing from its start is the whole decode to the sample. oggenc's links are all at 44.1 kHz.
    // Passes that fit in the decode-ahead ring are decoded once and held; the title's are longer.
    const char* const MIXED = "tests/data/audio/real/fflibvorbis_chain_mixed.ogg";
    const char* const TITLE = "assets/audio/title.ogg";
    const Case cases[] = {
        {"mixed rates, from the start, looped", MIXED, 2552, 0, 1, false},
        {"from the start, once", CHAIN, 7102, 0, 0, false},
        {"from the middle, looped twice", CHAIN, 7102, 3000, 2, false},
        {"from the last frame, looped", CHAIN, 7102, 7101, 3, false},
        {"repeating from the middle", CHAIN, 7102, 3000, 0, true},
        {"a long sound, looped twice over its last 99,640 frames", TITLE, 899'640, 800'000, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = test::sourceFile(c.file);
        const std::vector<float> whole = decodeSound(bytes);
        ASSERT_EQ(static_cast<std::int64_t>(whole.size() / 2), c.frames);
        std::shared_ptr<Sound> sound = Sound::fromBytes(bytes, c.file, true);
        const double ms = static_cast<double>(c.start) * 1000.0 / 44100;
        std::shared_ptr<SoundChannel> channel = c.repeating ? sound->playRepeating(ms, SoundTransform(0.5))
                                                            : sound->play(ms, c.loops, SoundTransform(0.5));
        ASSERT_NE(channel, nullptr);
        // Four passes' worth: the frames each pass plays, one after another.
        std::vector<float> expected;
        std::int64_t from = c.start;
        for (int pass = 0; pass < 4; ++pass) {
            if (!c.repeating && pass > c.loops) break;
            for (std::int64_t f = from; f < c.frames; ++f) {
                expected.push_back(0.5f * whole[static_cast<std::size_t>(2 * f)]);
                expected.push_back(0.5f * whole[static_cast<std::size_t>(2 * f + 1)]);
            }
            if (c.repeating) from = 0;
        }
        // A repeating playing goes on; the others are silent after their last pass.
        const int tail = c.repeating ? 0 : 100;
        const std::vector<float> out = Audio::mix(static_cast<int>(expected.size() / 2) + tail);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ(out[i], i < expected.size() ? expected[i] : 0.0f) << i;
        Audio::service();
        EXPECT_EQ(channel->playing(), c.repeating);
        channel->stop();
        Audio::mix(Mixer::RAMP_FRAMES);
        Audio::service();
    }
}

TEST(DecodeAhead, RepeatingStreamedSoundsPlayThroughStallsOfTheMainThreadWithoutAGap) {
    // The device renders in real time while the main thread, which has the decoder top up the playings,
    // stalls for 500 ms three times. A 100-frame sound repeating was decoded ahead by 64 pass ends at
    // most (6,200 frames, 140 ms) and went silent for about 370 ms at each stall. Every frame rendered
    // must be heard: a playing whose frames are late holds its place, silent, and hears fewer.
    test::VorbisLayout layout;
    layout.packets = test::onlyChannel(1, 0, 2); // 128 frames, the last page's granule trims them
    const auto blip = streamedSource(test::oggWithLastGranule(test::vorbisStream(layout), 100));
    ASSERT_EQ(blip->frames, 100);
    const auto title = streamedSource("assets/audio/title.ogg");
    ASSERT_EQ(title->frames, 899'640);
    struct Case {
        const char* what;
        std::shared_ptr<SoundSource> source;
        std::int64_t start;
        std::uint64_t voice = 0;
        std::int64_t passes = 0;
    };
    Case cases[] = {
        {"100 frames", blip, 0},
        {"a long sound, from 100 frames before its end", title, 899'540},
    };
    Mixer mixer;
    for (Case& c : cases) {
        c.voice = mixer.startRepeating(c.source, c.start, Gains{});
        ASSERT_NE(c.voice, 0u) << c.what;
    }
    while (mixer.awaitDecodeAhead(RealTimeDevice::BLOCK) < RealTimeDevice::BLOCK)
        std::this_thread::yield();
    std::vector<Mixer::Completion> completed;
    auto collect = [&] {
        mixer.takeCompleted(completed);
        for (const Mixer::Completion& done : completed)
            for (Case& c : cases)
                if (done.voice == c.voice) c.passes += done.passes;
    };
    RealTimeDevice device(mixer);
    auto serviceFor = [&](std::chrono::milliseconds time) {
        for (const auto until = std::chrono::steady_clock::now() + time;
             std::chrono::steady_clock::now() < until;) {
            mixer.feedStreams();
            collect();
            std::this_thread::sleep_for(16ms);
        }
    };
    for (int stall = 0; stall < 3; ++stall) {
        serviceFor(300ms);
        std::this_thread::sleep_for(500ms);
    }
    serviceFor(100ms);
    const std::int64_t rendered = device.stop();
    collect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::int64_t> at = mixer.position(c.voice);
        ASSERT_TRUE(at);
        const std::int64_t heard =
            (c.passes == 0 ? *at - c.start
                           : c.source->frames - c.start + (c.passes - 1) * c.source->frames + *at);
        EXPECT_EQ(heard, rendered) << (rendered - heard) * 1000 / 44'100 << " ms silent";
    }
}
