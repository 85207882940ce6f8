// Pictures made ready for their first upload on a thread of their own: uploaded from those texels, a
// picture looks as it did when the renderer made them itself, and the main thread decodes and shrinks
// nothing; texels go only to the upload they were made for, once; work not started when its picture is
// needed is given up, and work under way is waited for.
#include "platform/PreparedTexels.h"
#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/PixelWork.h"
#include "platform/TestSeams.h"

#include "support/SpriteStage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace {

/// A width × height picture of PNG bytes, as the program's own pictures are: colours and alpha that
/// change from pixel to pixel, so that any texel out of place shows.
std::shared_ptr<BitmapData> pngPicture(int width, int height) {
    BitmapData drawn(width, height, true, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            drawn.setPixel32(x, y,
                             static_cast<std::uint32_t>((x * 7 + y * 3) % 256) << 24 |
                                 static_cast<std::uint32_t>(x * 255 / width) << 16 |
                                 static_cast<std::uint32_t>(y * 255 / height) << 8 |
                                 static_cast<std::uint32_t>((x ^ y) & 0xFF));
    auto png = std::make_shared<const std::vector<std::uint8_t>>(drawn.encodePNG());
    return BitmapData::fromPNGOnDemand(png, png->data(), png->size());
}

PixelWork since(const PixelWork& before) {
    PixelWork now = PixelWork::onThisThread();
    return PixelWork{now.decodes - before.decodes, now.shrinks - before.shrinks};
}

class PreparedTexelsTest : public test::SpriteStage {
protected:
    /// One smoothed tile of the whole of picture at (0, 0), scaled by 0.3, alone in the frame.
    std::shared_ptr<BitmapData> drawSmall(const std::shared_ptr<BitmapData>& picture) {
        sprite->graphics().clear();
        Tilesheet sheet(picture);
        std::vector<double> record{0,   0, 0, 0,  double(picture->width()), double(picture->height()),
                                   0.3, 0, 0, 0.3};
        sheet.drawTiles(sprite->graphics(), record, true, Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2);
        return frame();
    }
};

TEST_F(PreparedTexelsTest, APictureUploadedFromTexelsMadeAheadLooksTheSameAndCostsTheMainThreadNothing) {
    const auto shrunkHere = drawSmall(pngPicture(200, 160));
    ASSERT_EQ(Headless::lastFrameStats().textureBytes, 65u * 52u * 4u) << "0.3 rounds up to 2^(-13/8)";

    auto picture = pngPicture(200, 160);
    ASSERT_NE(PreparedTexels::prepare(picture, 0.3, true, nullptr), nullptr);
    PreparedTexels::waitUntilIdle();
    const PixelWork before = PixelWork::onThisThread();
    const auto shrunkAhead = drawSmall(picture);
    EXPECT_EQ(since(before).decodes, 0u);
    EXPECT_EQ(since(before).shrinks, 0u);
    EXPECT_EQ(Headless::lastFrameStats().textureBytes, 65u * 52u * 4u);
    EXPECT_EQ(shrunkAhead->pixels(), shrunkHere->pixels());
    EXPECT_TRUE(picture->pixelsReleased());
    EXPECT_FALSE(PreparedTexels::take(*picture, 65, 52))
        << "the upload took the texels, and they went with it";
}

TEST_F(PreparedTexelsTest, TexelsGoOnlyToTheUploadOfTheVersionAndSizeTheyWereMadeFor) {
    auto other = pngPicture(200, 160);
    auto changed = pngPicture(200, 160);
    auto kept = pngPicture(200, 160);
    ASSERT_NE(PreparedTexels::prepare(other, 0.3, true, nullptr), nullptr);
    ASSERT_NE(PreparedTexels::prepare(changed, 0.3, true, nullptr), nullptr);
    int keptBands = 0;
    ASSERT_NE(PreparedTexels::prepare(kept, 0.3, false, [&](int, int, const std::uint32_t*) { ++keptBands; }),
              nullptr);
    PreparedTexels::waitUntilIdle();
    EXPECT_GT(keptBands, 0) << "read for its reader alone";
    changed->setPixel32(0, 0, 0xFF000000);
    EXPECT_FALSE(PreparedTexels::take(*other, 66, 52)) << "another size";
    EXPECT_FALSE(PreparedTexels::take(*other, 65, 52)) << "given up by the upload of another size";
    EXPECT_FALSE(PreparedTexels::take(*changed, 65, 52)) << "changed since";
    const auto whole = PreparedTexels::take(*kept, 200, 160);
    ASSERT_TRUE(whole) << "the renderer keeps it whole: its whole pixels are its texels";
    EXPECT_EQ(*whole, pngPicture(200, 160)->pixels());
    EXPECT_FALSE(PreparedTexels::take(*kept, 200, 160)) << "taken once";

    // Only pictures decoded from PNG and unchanged since can be read elsewhere.
    EXPECT_EQ(
        PreparedTexels::prepare(std::make_shared<BitmapData>(64, 64, true, 0xFF102030), 0.3, true, nullptr),
        nullptr);
    EXPECT_EQ(PreparedTexels::prepare(changed, 0.3, true, nullptr), nullptr);
}

TEST_F(PreparedTexelsTest, WorkNotStartedIsGivenUpAndWorkUnderWayIsWaitedFor) {
    std::promise<void> started, go;
    std::shared_future<void> goSignal = go.get_future().share();
    std::thread::id readerThread;
    int bandsOfFirst = 0, bandsOfSecond = 0;
    auto first = pngPicture(400, 400);
    auto firstJob = PreparedTexels::prepare(first, 0.3, true, [&](int, int, const std::uint32_t*) {
        if (bandsOfFirst++ == 0) {
            readerThread = std::this_thread::get_id();
            started.set_value();
            goSignal.wait();
        }
    });
    auto second = pngPicture(200, 160);
    auto secondJob =
        PreparedTexels::prepare(second, 0.3, true, [&](int, int, const std::uint32_t*) { ++bandsOfSecond; });
    ASSERT_TRUE(firstJob && secondJob);
    started.get_future().wait();

    EXPECT_FALSE(PreparedTexels::settle(*secondJob)) << "queued behind the first: its user does it now";
    EXPECT_FALSE(PreparedTexels::take(*second, 65, 52));
    std::thread release([&go] { go.set_value(); });
    std::optional<std::vector<std::uint32_t>> texels = PreparedTexels::take(*first, 130, 130);
    release.join();
    ASSERT_TRUE(texels) << "the first was under way: waited for";
    EXPECT_EQ(texels->size(), 130u * 130u);
    EXPECT_TRUE(PreparedTexels::settle(*firstJob));
    EXPECT_NE(readerThread, std::this_thread::get_id());
    PreparedTexels::waitUntilIdle();
    EXPECT_EQ(bandsOfSecond, 0) << "given up, it never ran";
}

TEST_F(PreparedTexelsTest, TexturesMadeAheadAreTwoAndAFramesBytesAFrameAtMostOfEveryKind) {
    // Each new texture may cost a driver a way of drawing to compile: three small ones take two frames.
    std::vector<std::shared_ptr<BitmapData>> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(pngPicture(200, 160));
        ASSERT_NE(PreparedTexels::prepare(pictures.back(), 0.3, true, nullptr), nullptr);
    }
    PreparedTexels::waitUntilIdle();
    Headless::step();
    EXPECT_EQ(PreparedTexels::held().pictures, 1u);
    Headless::step();
    EXPECT_EQ(PreparedTexels::held().pictures, 0u);

    // Pictures held in memory count with the rest, in the order asked for: two a frame of every kind
    // together, and no more than a frame's bytes past the first.
    Headless::setRenderEveryStep(true);
    Headless::step();
    const std::size_t before = Headless::lastFrameStats().textureBytes;
    auto madeSince = [&] { return Headless::lastFrameStats().textureBytes - before; };
    auto held = [&](int width, int height) {
        pictures.push_back(std::make_shared<BitmapData>(width, height, true, 0));
        pictures.back()->setPixel32(1, 1, 0xFF102030);
        PreparedTexels::makeTextureOf(pictures.back(), false);
    };
    held(200, 100);
    held(200, 100);
    for (int i = 0; i < 2; ++i) {
        pictures.push_back(pngPicture(200, 160));
        ASSERT_NE(PreparedTexels::prepare(pictures.back(), 0.3, true, nullptr), nullptr);
    }
    PreparedTexels::waitUntilIdle();
    Headless::step(); // the work follows the frame: the next frame's figures show it
    Headless::step();
    EXPECT_EQ(madeSince(), 2u * 80000u);
    Headless::step();
    EXPECT_EQ(madeSince(), 2u * 80000u + 2u * 13520u);
    held(400, 300);
    held(300, 200);
    Headless::step();
    Headless::step();
    EXPECT_EQ(madeSince(), 2u * 80000u + 2u * 13520u + 480000u) << "a frame's share is 512 KiB";
    Headless::step();
    EXPECT_EQ(madeSince(), 2u * 80000u + 2u * 13520u + 480000u + 240000u);
}

TEST_F(PreparedTexelsTest, TexelsMadeAheadBecomeTexturesAFewAFrameAndThoseNeverDrawnGoWhenLetGo) {
    // Three pictures of 800 × 600 drawn at 0.3: textures of 260 × 195, 202800 bytes each, two of which
    // fit in one frame's share of the work. It is done after each frame, so a frame's figures show what
    // the frames before it made.
    Headless::setRenderEveryStep(true);
    std::vector<std::shared_ptr<BitmapData>> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(pngPicture(800, 600));
        ASSERT_NE(PreparedTexels::prepare(pictures.back(), 0.3, true, nullptr), nullptr);
    }
    PreparedTexels::waitUntilIdle();
    EXPECT_EQ(PreparedTexels::held().pictures, 3u);
    EXPECT_EQ(PreparedTexels::held().bytes, 3u * 202800u);
    Headless::step();
    EXPECT_EQ(PreparedTexels::held().pictures, 1u);
    Headless::step();
    EXPECT_EQ(Headless::lastFrameStats().aheadBytes, 2u * 202800u);
    EXPECT_EQ(PreparedTexels::held().pictures, 0u);

    const PixelWork before = PixelWork::onThisThread();
    drawSmall(pictures[0]);
    EXPECT_EQ(Headless::lastFrameStats().uploads, 0) << "its texture was made ahead";
    EXPECT_EQ(since(before).decodes, 0u);
    EXPECT_EQ(Headless::lastFrameStats().textureBytes, 3u * 202800u);
    EXPECT_EQ(Headless::lastFrameStats().aheadBytes, 2u * 202800u);

    PreparedTexels::letGoUntaken();
    Headless::step(2);
    EXPECT_EQ(Headless::lastFrameStats().textureBytes, 202800u) << "only the one drawn stays";
    EXPECT_EQ(Headless::lastFrameStats().aheadBytes, 0u);
}

TEST_F(PreparedTexelsTest, LettingGoOfWhatNothingTookNeverWaitsForTheJobUnderWay) {
    // The job under way holds the worker until letting go has returned (or, should it wait, until a
    // long while has passed, so that the test fails instead of hanging); its texels never come to be held.
    std::promise<void> started;
    std::atomic<bool> release{false};
    auto running = pngPicture(200, 160);
    auto queued = pngPicture(200, 160);
    ASSERT_NE(PreparedTexels::prepare(running, 0.3, true,
                                      [&](int firstRow, int, const std::uint32_t*) {
                                          if (firstRow != 0) return;
                                          started.set_value();
                                          for (int i = 0; i < 20000 && !release; ++i)
                                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                      }),
              nullptr);
    ASSERT_NE(PreparedTexels::prepare(queued, 0.3, true, nullptr), nullptr);
    started.get_future().wait();
    auto lettingGo = std::async(std::launch::async, [] { PreparedTexels::letGoUntaken(); });
    const bool returned = lettingGo.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release = true;
    lettingGo.wait();
    EXPECT_TRUE(returned) << "letting go waited for the job under way";
    PreparedTexels::waitUntilIdle();
    EXPECT_EQ(PreparedTexels::held().pictures, 0u);
    EXPECT_FALSE(PreparedTexels::take(*running, 65, 52));
    EXPECT_FALSE(PreparedTexels::take(*queued, 65, 52));
}

TEST_F(PreparedTexelsTest, TheResetRunsNoQueuedJobAndWaitsOnlyForTheOneRunning) {
    // The first job holds the worker until the reset is called, then a quarter second more: the reset
    // drops the queue before anything else, so the worker finds it empty whatever else keeps the machine.
    std::promise<void> started;
    std::atomic<bool> resetCalled{false};
    std::atomic<int> ran{0};
    auto first = pngPicture(200, 160);
    ASSERT_NE(PreparedTexels::prepare(first, 0.3, true,
                                      [&](int firstRow, int, const std::uint32_t*) {
                                          if (firstRow != 0) return;
                                          ++ran;
                                          started.set_value();
                                          while (!resetCalled)
                                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                          std::this_thread::sleep_for(std::chrono::milliseconds(250));
                                      }),
              nullptr);
    std::vector<std::shared_ptr<BitmapData>> queued;
    for (int i = 0; i < 9; ++i) {
        queued.push_back(pngPicture(200, 160));
        ASSERT_NE(PreparedTexels::prepare(queued.back(), 0.3, true,
                                          [&](int firstRow, int, const std::uint32_t*) {
                                              if (firstRow == 0) ++ran;
                                          }),
                  nullptr);
    }
    started.get_future().wait();
    resetCalled = true;
    PreparedTexels::reset();
    EXPECT_EQ(ran, 1) << "only the job running when the reset began";
    PreparedTexels::waitUntilIdle();
    EXPECT_EQ(ran, 1);
    for (const auto& picture : queued)
        EXPECT_FALSE(PreparedTexels::take(*picture, 65, 52));
}

} // namespace

TEST_F(PreparedTexelsTest, APictureToBeReadWholeIsDecodedOffTheMainThreadOnce) {
    const std::vector<std::uint32_t> expected = pngPicture(300, 200)->pixels();
    auto picture = pngPicture(300, 200);
    const PixelWork before = PixelWork::onThisThread();
    PreparedTexels::preparePixels(picture);
    PreparedTexels::waitUntilIdle();
    EXPECT_EQ(picture->pixels(), expected);
    EXPECT_EQ(since(before).decodes, 0u);

    // Taken once: let go, they are decoded here again when next needed.
    ASSERT_TRUE(picture->releasePixels());
    EXPECT_EQ(picture->getPixel32(299, 199), expected.back());
    EXPECT_EQ(since(before).decodes, 1u);

    // Pixels held, or made in code, need no decoding.
    PreparedTexels::preparePixels(picture);
    PreparedTexels::preparePixels(std::make_shared<BitmapData>(30, 20, true, 0));
    PreparedTexels::waitUntilIdle();
    ASSERT_TRUE(picture->releasePixels());
    EXPECT_EQ(picture->getPixel32(0, 0), expected.front());
    EXPECT_EQ(since(before).decodes, 2u);
}

TEST_F(PreparedTexelsTest, AWholePictureAskedForInAFrameIsDecodedFromTheNextFrameOn) {
    // With no thread to start, the job runner runs its jobs on the thread that queues them, which shows
    // when they are queued: not beside the frame that asks (it is busy building a scene), but as the
    // next one starts.
    platform::seams::failThreadStarts(1000);
    auto picture = pngPicture(30, 20);
    const PixelWork before = PixelWork::onThisThread();
    PreparedTexels::preparePixels(picture);
    EXPECT_EQ(since(before).decodes, 0u);
    Headless::step();
    EXPECT_EQ(since(before).decodes, 1u);
    EXPECT_EQ(picture->getPixel32(3, 2), pngPicture(30, 20)->getPixel32(3, 2));
    EXPECT_EQ(since(before).decodes, 2u) << "only the picture to compare with";
}
