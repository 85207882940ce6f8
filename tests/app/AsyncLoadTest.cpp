// Asynchronous loads: requests decode on the loader thread, and each result reaches its handler on
// the main thread, in request order, when the event loop polls; the loader thread is stopped and
// joined once nothing is outstanding.
#include "app/CatalogueFixture.h"
#include "app/DefaultAssetLibrary.h"

#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Dynamic.h"
#include "platform/Font.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Serializer.h"
#include "platform/Sound.h"
#include "platform/TestSeams.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Assets;
using tessolin::DefaultAssetLibrary;

class AsyncLoadTest : public test::CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        captureTraces();
        library = std::make_shared<DefaultAssetLibrary>();
        traces();
    }
    // A failed load may throw out of a poll, so exceptions are swallowed while waiting. The last
    // poll, with nothing outstanding, stops and joins the loader thread, as the first test checks.
    void TearDown() override {
        // Whatever a test left outstanding is handed over, so the next test starts with no thread.
        settle([] { return DefaultAssetLibrary::loaded() == DefaultAssetLibrary::loading(); },
               [] {
                   try {
                       DefaultAssetLibrary::pollLoads();
                   } catch (...) {
                   }
               });
        DefaultAssetLibrary::pollLoads();
        CatalogueFixture::TearDown();
    }

    // Runs poll until done() holds, for at most ten seconds of real time (the loader thread decodes
    // in real time, whatever the clock).
    static bool settle(const std::function<bool()>& done, const std::function<void()>& poll) {
        // A false return on timeout lets ASSERT_TRUE report a hang instead of the test blocking,
        // and the 1 ms sleep leaves the loader thread time to run between polls.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::shared_ptr<DefaultAssetLibrary> library;
};

TEST_F(AsyncLoadTest, ResultsReachTheirHandlersOnTheMainThreadInRequestOrder) {
    // Under Headless, step() runs one turn of the event loop, and that turn's poll hands results
    // to their handlers.
    platform::Headless::start(320, 568, [] {});
    Assets::registerLibrary(Assets::DEFAULT_LIBRARY, library);
    const std::thread::id mainThread = std::this_thread::get_id();
    struct Delivery {
        int request;
        int width;
        bool onMainThread;
    };
    std::vector<Delivery> deliveries;
    // The count is not reset between tests, only by a reset, so the check is relative to its value
    // here.
    int before = DefaultAssetLibrary::loading();
    library->loadBitmapData("graphics/2/faces.png", [&](std::shared_ptr<platform::BitmapData> image) {
        deliveries.push_back({1, image ? image->width() : -1, std::this_thread::get_id() == mainThread});
    });
    library->loadBitmapData("graphics/1/dot.png", [&](std::shared_ptr<platform::BitmapData> image) {
        deliveries.push_back({2, image ? image->width() : -1, std::this_thread::get_id() == mainThread});
    });
    EXPECT_EQ(DefaultAssetLibrary::loading(), before + 2);
    EXPECT_FALSE(DefaultAssetLibrary::loaderRunning()) << "the thread starts at the first poll";
    EXPECT_TRUE(deliveries.empty());

    platform::Headless::step();
    EXPECT_TRUE(DefaultAssetLibrary::loaderRunning());
    // Delivery follows request order, not finishing order: faces.png (3020 wide) is delivered
    // before dot.png (90 wide), though it is the larger decode.
    ASSERT_TRUE(settle([&] { return deliveries.size() == 2; }, [] { platform::Headless::step(); }));
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].request, 1);
    EXPECT_EQ(deliveries[0].width, 3020);
    EXPECT_EQ(deliveries[1].request, 2);
    EXPECT_EQ(deliveries[1].width, 90);
    EXPECT_TRUE(deliveries[0].onMainThread && deliveries[1].onMainThread);
    EXPECT_EQ(DefaultAssetLibrary::loaded(), DefaultAssetLibrary::loading());

    // The first poll with nothing outstanding stops the thread and waits for it.
    platform::Headless::step();
    EXPECT_FALSE(DefaultAssetLibrary::loaderRunning());

    // A later request starts a new thread.
    std::optional<std::string> text;
    bool delivered = false;
    // Loading a text from a sound file delivers its raw bytes, which start with "OggS", the Ogg
    // page pattern.
    library->loadText("audio/flip.ogg", [&](std::optional<std::string> value) {
        text = std::move(value);
        delivered = true;
    });
    ASSERT_TRUE(settle([&] { return delivered; }, [] { platform::Headless::step(); }));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->substr(0, 4), "OggS");
    // Again nothing is outstanding, so this step stops the thread that the text load started.
    platform::Headless::step();
    EXPECT_FALSE(DefaultAssetLibrary::loaderRunning());
}

TEST_F(AsyncLoadTest, EveryKindLoadsAndANullHandlerStillCounts) {
    std::shared_ptr<platform::Sound> sound;
    std::shared_ptr<platform::Sound> music;
    std::shared_ptr<platform::Font> font;
    std::shared_ptr<platform::ByteArray> bytes;
    library->loadSound("audio/hand_grab.wav", [&](std::shared_ptr<platform::Sound> value) { sound = value; });
    library->loadMusic("audio/title.ogg", [&](std::shared_ptr<platform::Sound> value) { music = value; });
    // A null handler still counts toward loaded(), or the settle below would never see loaded()
    // equal loading().
    library->loadBytes("graphics/1/sparkle.png", nullptr);
    library->loadFont(DefaultAssetLibrary::PIXEL_FONT,
                      [&](std::shared_ptr<platform::Font> value) { font = value; });
    library->loadBytes("graphics/none.png", [&](std::shared_ptr<platform::ByteArray> value) {
        // A null delivery is replaced by one byte of 0x2A, so a non-null result shows that the
        // handler ran and was given null. Left null, it would mean the handler never ran.
        bytes = value ? value : std::make_shared<platform::ByteArray>(1, 0x2A);
    });
    ASSERT_TRUE(settle([] { return DefaultAssetLibrary::loaded() == DefaultAssetLibrary::loading(); },
                       [] { DefaultAssetLibrary::pollLoads(); }));
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->streamed());
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->streamed());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(platform::Font::fontById(DefaultAssetLibrary::PIXEL_FONT), font) << "registered on delivery";
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, platform::ByteArray(1, 0x2A)) << "an unknown id delivers null";
}

// The first poll starts both loads. The reset then drops any not yet handed over and zeroes both
// counters, so the poll after it must deliver nothing.
TEST_F(AsyncLoadTest, TheResetDropsTheLoadsNotHandedOverAndCountsFromZero) {
    bool delivered = false;
    library->loadBytes("graphics/1/sparkle.png", [&](std::shared_ptr<platform::ByteArray>) { delivered = true; });
    library->loadBytes("graphics/1/sparkle.png", [&](std::shared_ptr<platform::ByteArray>) { delivered = true; });
    DefaultAssetLibrary::pollLoads();
    tessolin::resetApplication();
    EXPECT_EQ(DefaultAssetLibrary::loading(), 0);
    EXPECT_EQ(DefaultAssetLibrary::loaded(), 0);
    DefaultAssetLibrary::pollLoads();
    EXPECT_FALSE(delivered) << "nothing asked for before the reset is delivered after it";
}

TEST_F(AsyncLoadTest, TheResetWaitsForTheLoadRunningAndNoneQueuedBehindIt) {
    // A large picture decodes first, long enough for the reset to begin meanwhile; behind it, loads of
    // missing files, each said in a trace of its own when it runs.
    platform::BitmapData big(2048, 2048, true, 0);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel32(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 131 + y * 7) % 0xFFFFFFu);
    {
        const std::vector<std::uint8_t> png = big.encodePNG();
        std::ofstream(folder / "big.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    auto record = [](const std::string& id) {
        return platform::Dynamic(
            platform::DynamicObject{{"id", id}, {"path", id + ".png"}, {"type", "IMAGE"}});
    };
    std::vector<platform::Dynamic> records{record("big")};
    for (int i = 0; i < 12; ++i)
        records.push_back(record("missing" + std::to_string(i)));
    // The manifest maps "big" and missing0 to missing11 to files named after their ids. Only
    // big.png is written, so each of the twelve other loads fails if it runs.
    writeManifest(platform::Serializer::run(platform::Dynamic(std::move(records))));
    library->loadManifest();

    library->loadBitmapData("big", nullptr);
    for (int i = 0; i < 12; ++i)
        library->loadBitmapData("missing" + std::to_string(i), nullptr);
    captureTraces();
    DefaultAssetLibrary::pollLoads();
    // The poll starts the loader on "big", and the reset follows at once. It must wait for that
    // decode to finish and drop the twelve queued behind it.
    DefaultAssetLibrary::resetLoads();
    // Each missing file would leave its own trace when loaded, so no such trace means none of the
    // queued loads ran.
    EXPECT_EQ(traces().find("Could not load image"), std::string::npos)
        << "no load behind the one running ran";
    EXPECT_FALSE(DefaultAssetLibrary::loaderRunning());
}

TEST_F(AsyncLoadTest, WhenTheLoaderThreadCannotStartThePollLoadsTheRequestsItself) {
    // One failed start for each request: the poll hands them to the loader one by one.
    platform::seams::failThreadStarts(2);
    std::vector<int> widths;
    auto note = [&](std::shared_ptr<platform::BitmapData> image) {
        widths.push_back(image ? image->width() : -1);
    };
    library->loadBitmapData("graphics/1/dot.png", note);
    library->loadBitmapData("graphics/1/sparkle.png", note);
    captureTraces();
    // With no thread, each post runs its job on the polling caller before returning. Both images,
    // 90 and 20 wide, are delivered within this one poll.
    EXPECT_NO_THROW(DefaultAssetLibrary::pollLoads());
    // The failure is traced once, not once for each failed start, since only a successful start
    // clears the flag that suppresses the trace.
    EXPECT_NE(traces().find("Cannot start a thread"), std::string::npos);
    EXPECT_EQ(widths, (std::vector<int>{90, 20}));
    EXPECT_FALSE(DefaultAssetLibrary::loaderRunning());

    // The next request tries a thread again.
    library->loadBitmapData("graphics/2/dot.png", note);
    // Both failures set up above have been used, so this poll starts a real thread.
    DefaultAssetLibrary::pollLoads();
    EXPECT_TRUE(DefaultAssetLibrary::loaderRunning());
    ASSERT_TRUE(settle([&] { return widths.size() == 3; }, [] { DefaultAssetLibrary::pollLoads(); }));
    // The third width comes from graphics/2/dot.png, which is 180 wide, not the 90 of graphics/1.
    EXPECT_EQ(widths, (std::vector<int>{90, 20, 180}));
}

TEST_F(AsyncLoadTest, AFailedDecodeSurfacesOnTheMainThread) {
    // An Ogg file cannot decode as an image, so the handler must never run. The error comes out of
    // pollLoads on this thread.
    library->loadBitmapData("audio/flip.ogg", [](std::shared_ptr<platform::BitmapData>) {
        FAIL() << "no image can come of a sound";
    });
    bool thrown = false;
    ASSERT_TRUE(settle([&] { return thrown; },
                       [&] {
                           try {
                               DefaultAssetLibrary::pollLoads();
                           } catch (const std::runtime_error&) {
                               thrown = true;
                           }
                       }));
    // A load that failed still counts as loaded, so nothing is left outstanding for the teardown.
    EXPECT_EQ(DefaultAssetLibrary::loaded(), DefaultAssetLibrary::loading());
}

} // namespace
