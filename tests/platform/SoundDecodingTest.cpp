// Sounds decode on the platform's sound decoder, one after another, while the program goes on: each
// is ready when first asked for, whatever became of the decoder's thread.
#include "platform/AudioDecoder.h"
#include "platform/Globals.h"
#include "platform/Sound.h"
#include "platform/WorkerThread.h"

#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

class SoundDecodingTest : public ::testing::Test {
protected:
    // The decoder's thread has ended, so that the next sound starts one.
    void SetUp() override { soundDecoder().wait(); }
    void TearDown() override { resetGlobals(); }
};

TEST_F(SoundDecodingTest, SoundsDecodeWhenTheDecodersThreadFailsToStart) {
    WorkerThread::failStartsForTests(1);
    std::shared_ptr<Sound> first = Sound::fromBytes(test::constantWav(0, 441), "first.wav");
    std::shared_ptr<Sound> second = Sound::fromBytes(test::constantWav(0, 882), "second.wav");
    EXPECT_DOUBLE_EQ(first->get_length(), 10);
    EXPECT_DOUBLE_EQ(second->get_length(), 20);
}

} // namespace
