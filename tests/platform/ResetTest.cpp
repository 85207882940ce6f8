// The one reset returns the platform's statics to their first state: what was said once is said again,
// every test seam is off, the sound decoder has no thread, the package is unnamed, the headless stage
// draws and counts as it does at first, and the random numbers start over alike.
#include "support/Reset.h"
#include "platform/AtomicFile.h"
#include "platform/AudioDecoder.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/FrameStats.h"
#include "platform/Globals.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Multitouch.h"
#include "platform/ReportOnce.h"
#include "platform/TestSeams.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace platform;

// The test first changes each kind of state the reset must undo: a key is said once, a package is
// named, and a write fault is injected so that AtomicFile::write throws std::runtime_error.
TEST(Reset, ThePlatformsStaticsAreAsAtTheStartAfterIt) {
    EXPECT_TRUE(firstReport("fault", "once"));
    EXPECT_FALSE(firstReport("fault", "once"));
    EXPECT_TRUE(firstReport("other fault", "once")) << "each kind keeps its own keys";
    Lib::setPackage("Company", "File", "com.company.file", "2.0");
    // mkdtemp fills in the trailing XXXXXX of the string in place, so the buffer is passed through
    // data(); a null result means no folder exists and the test stops.
    std::string folder = (std::filesystem::temp_directory_path() / "tessolin-reset-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::filesystem::path file = std::filesystem::path(folder) / "store";
    // From here on every atomic write fails at its Write step, which the next line confirms.
    platform::seams::failAtomicWrites(AtomicWriteStep::Write);
    EXPECT_THROW(AtomicFile::write(file, "kept"), std::runtime_error);
    // A blend mode that software drawing lacks is said once, as drawn as normal.
    std::vector<std::string> traced;
    // The sink is installed only for these two draws and removed afterwards, so traced collects
    // only their messages; two DARKEN draws should add exactly one message while reporting once
    // works.
    auto drawDarkened = [&traced] {
        setTraceSink([&traced](const char*, int, const std::string& message) { traced.push_back(message); });
        BitmapData target(2, 2, true, 0xFF000000);
        target.draw(BitmapData(2, 2, true, 0xFFFFFFFF), nullptr, nullptr, BlendMode::DARKEN);
        target.draw(BitmapData(2, 2, true, 0xFFFFFFFF), nullptr, nullptr, BlendMode::DARKEN);
        setTraceSink(nullptr);
    };
    drawDarkened();
    // One message for two draws: the second draw is held back because its fault was already said.
    ASSERT_EQ(traced.size(), 1u);

    // Each check below undoes one change made above; traced goes from 1 to 2 because the record of
    // the said blend fault was cleared.
    resetGlobals();
    EXPECT_TRUE(firstReport("fault", "once")) << "said again after the reset";
    drawDarkened();
    EXPECT_EQ(traced.size(), 2u) << "the blend mode is said again after the reset";
    EXPECT_EQ(Lib::company(), "");
    EXPECT_EQ(Lib::file(), "");
    EXPECT_NO_THROW(AtomicFile::write(file, "kept")) << "no fault is left injected";
    // The folder is removed only after the last write into it.
    std::filesystem::remove_all(folder);
}

// Every seam is switched to a value unlike its off state; the assertion on the Sync step shows the
// hook is active before the reset.
TEST(Reset, EveryTestSeamIsOffAfterIt) {
    seams::onAtomicWriteStep([](AtomicWriteStep) { return EIO; });
    seams::noHome("/nowhere");
    seams::failThreadStarts(3);
    seams::failUploads(3);
    seams::registerText("given.txt", "given");
    ASSERT_EQ(seams::atomicWriteFault(AtomicWriteStep::Sync), EIO);

    resetGlobals();
    // All five listed write steps are checked, so a hook left on any of them shows as a nonzero
    // fault; the step number is printed on failure.
    for (AtomicWriteStep step : {AtomicWriteStep::CreateFolder, AtomicWriteStep::CreateTemporary,
                                 AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename})
        EXPECT_EQ(seams::atomicWriteFault(step), 0) << static_cast<int>(step);
    EXPECT_EQ(seams::noHomeTemporaryFolder(), std::nullopt);
    EXPECT_FALSE(seams::takeFailedThreadStart());
    EXPECT_FALSE(seams::takeFailedUpload());
    EXPECT_EQ(seams::givenText("given.txt"), nullptr);
}

// Before the reset the stage draws every step and does not count coverage, so the first frame
// reports 0 covered and the unchanged second frame is still redrawn.
TEST(Reset, TheHeadlessStageDrawsAndCountsAndHearsTouchesAsAtTheStartAfterIt) {
    // A stage showing one square: the stats of its first frame and of the unchanged second.
    auto twoFrames = [] {
        Headless::start(10, 10, [] {
            auto square = std::make_shared<Sprite>();
            square->graphics().beginFill(0xFF0000);
            square->graphics().drawRect(0, 0, 4, 4);
            square->graphics().endFill();
            Lib::current()->addChild(square);
        });
        Headless::step();
        FrameStats first = Headless::lastFrameStats();
        Headless::step();
        return std::pair{first, Headless::lastFrameStats()};
    };
    Headless::setRenderEveryStep(true);
    Headless::setCoverageCounted(false);
    Multitouch::inputMode = MultitouchInputMode::NONE;
    auto [first, second] = twoFrames();
    ASSERT_EQ(first.coveredArea, 0);
    ASSERT_TRUE(second.redrawn);

    resetGlobals();
    EXPECT_EQ(Multitouch::inputMode, MultitouchInputMode::TOUCH_POINT);
    // std::tie assigns to the variables bound by the structured binding above.
    std::tie(first, second) = twoFrames();
    EXPECT_EQ(first.coveredArea, 16) << "the area covered is counted";
    EXPECT_FALSE(second.redrawn) << "an unchanged frame is not drawn again";
}

TEST(Reset, TheSoundDecodersThreadHasEndedAfterIt) {
    // Held until the reset runs, so that the thread is still there when it begins.
    std::promise<void> open;
    // The task blocks on the shared future until open is set, so the thread certainly exists when
    // hasThread is asked.
    soundDecoder().post([opened = open.get_future().share()] { opened.wait(); });
    ASSERT_TRUE(soundDecoder().hasThread());
    // Released before the reset so the queued task can finish.
    open.set_value();

    resetGlobals();
    EXPECT_FALSE(soundDecoder().hasThread());
}

// Reading two numbers after one reset and again after another shows the sequence restarts from the
// same seed.
TEST(Reset, TheTestsRandomNumbersStartOverAlike) {
    test::resetEverything();
    const double first = platform::random(), second = platform::random();
    test::resetEverything();
    EXPECT_EQ(platform::random(), first);
    EXPECT_EQ(platform::random(), second);
}

TEST(Reset, ACleanupLeftForTheNextResetRunsAtItsEndOnce) {
    int ran = 0;
    bool decoderEnded = false;
    // Posting a task starts the decoder thread, so decoderEnded shows that the reset ended it
    // before the cleanup ran.
    soundDecoder().post([] {});
    test::afterNextReset([&] {
        ++ran;
        decoderEnded = !soundDecoder().hasThread();
    });
    EXPECT_EQ(ran, 0);
    test::resetEverything();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(decoderEnded) << "after the statics are back";
    // A second reset finds no cleanup left, so ran stays 1.
    test::resetEverything();
    EXPECT_EQ(ran, 1);
}
