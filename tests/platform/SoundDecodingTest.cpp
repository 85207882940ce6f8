// Sounds decode on the platform's sound decoder, one after another, while the program goes on: each
// is ready when first asked for, whatever became of the decoder's thread.
#include "platform/AudioDecoder.h"
#include "platform/Sound.h"
#include "platform/TestSeams.h"
#include "platform/WorkerThread.h"

#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

using namespace platform;

namespace {

// The one reset ends the decoder's thread after every test, so that each test's first sound starts one.
class SoundDecodingTest : public ::testing::Test {};

TEST_F(SoundDecodingTest, SoundsDecodeWhenTheDecodersThreadFailsToStart) {
    platform::seams::failThreadStarts(1);
    std::shared_ptr<Sound> first = Sound::fromBytes(test::constantWav(0, 441), "first.wav");
    std::shared_ptr<Sound> second = Sound::fromBytes(test::constantWav(0, 882), "second.wav");
    EXPECT_DOUBLE_EQ(first->get_length(), 10);
    EXPECT_DOUBLE_EQ(second->get_length(), 20);
}

TEST_F(SoundDecodingTest, SoundsLetGoBeforeTheirTurnAreNeverDecoded) {
    // The decoder is held back until every sound is loaded, so that the let-go ones are still waiting.
    std::promise<void> open;
    soundDecoder().post([opened = open.get_future().share()] { opened.wait(); });
    const std::uint64_t before = soundsDecoded();
    std::shared_ptr<Sound> kept = Sound::fromBytes(test::constantWav(0, 441), "kept.wav");
    for (int i = 0; i < 3; ++i)
        Sound::fromBytes(test::constantWav(0, 441), "let go.wav");
    Sound::fromBytes(test::sourceFile("assets/audio/title.ogg"), "audio/title.ogg", true);
    std::shared_ptr<Sound> last = Sound::fromBytes(test::constantWav(0, 882), "last.wav");
    open.set_value();
    EXPECT_DOUBLE_EQ(last->get_length(), 20);
    EXPECT_DOUBLE_EQ(kept->get_length(), 10);
    EXPECT_EQ(soundsDecoded() - before, 2u);
}

} // namespace
