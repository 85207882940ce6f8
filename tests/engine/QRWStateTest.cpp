// The engine-wide state at work: the logical size from the window, volume and pan, the lazy console and
// what reaches it, the time flag, the constants and the reset that tests rely on.
#include "EngineTestSupport.h"

#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/Tweener.h"
#include "engine/debug/Console.h"

#include <cmath>
#include <limits>

using namespace quarrow;
using namespace enginetest;

namespace {

class QRWStateTest : public CleanEngineState {};

// Records each list passed to log and watch; log also forwards to Console::log so the console's
// LOG fills as usual, while watch only records.
class SpyConsole : public Console {
public:
    void log(const std::vector<std::string>& values) override { logged.push_back(values); Console::log(values); }
    void watch(const std::vector<std::string>& names) override { watched.push_back(names); }
    std::vector<std::vector<std::string>> logged;
    std::vector<std::vector<std::string>> watched;
};

} // namespace

TEST_F(QRWStateTest, ResizeDerivesTheLogicalSizeFromTheFullScale) {
    QRW::screen = std::make_shared<Screen>();
    QRW::screen->set_scaleX(0.25);
    QRW::screen->set_scaleY(0.5);
    QRW::resize(321, 301);
    EXPECT_EQ(QRW::width, 1284);
    EXPECT_EQ(QRW::height, 602);
    EXPECT_EQ(QRW::halfWidth, 642);
    EXPECT_EQ(QRW::halfHeight, 301);
    EXPECT_EQ(QRW::bounds, platform::Rectangle(0, 0, 1284, 602));
    EXPECT_EQ(QRW::screen->width, 1284);
    EXPECT_FALSE(QRW::screen->needsResize);

    // The game's own case: 320 × 568 at the scale from a 1242 × 2208 logical size comes back exactly.
    QRW::screen->set_scaleX(320.0 / 1242);
    // 320 / (320 / 1242) must come out as 1242 and 568 / (568 / 2208) as 2208, with no rounding
    // drift.
    QRW::screen->set_scaleY(568.0 / 2208);
    QRW::resize(320, 568);
    EXPECT_EQ(QRW::width, 1242);
    EXPECT_EQ(QRW::height, 2208);

    // An empty window keeps the logical size.
    QRW::resize(0, 568);
    QRW::resize(320, 0);
    EXPECT_EQ(QRW::width, 1242);
    EXPECT_EQ(QRW::height, 2208);
}

// With no screen there is no scale to divide by, and width stays at 0.
TEST_F(QRWStateTest, ResizeWithoutAScreenDoesNothing) {
    QRW::resize(100, 100);
    EXPECT_EQ(QRW::width, 0);
}

// Volume is only floored at 0, so 2.5 is kept; pan is clamped to [-1, 1]; NaN becomes 0 for both.
// Each setter returns the value it stored, which the getter then reads.
TEST_F(QRWStateTest, VolumeAndPanAreSanitised) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        double volume;
        double pan;
    };
    for (Case c : {Case{-0.5, 0, -0.5}, Case{2.5, 2.5, 1}, Case{nan, 0, 0}, Case{-3, 0, -1}, Case{0.25, 0.25, 0.25}}) {
        EXPECT_EQ(QRW::set_volume(c.in), c.volume) << c.in;
        EXPECT_EQ(QRW::get_volume(), c.volume) << c.in;
        EXPECT_EQ(QRW::set_pan(c.in), c.pan) << c.in;
        EXPECT_EQ(QRW::get_pan(), c.pan) << c.in;
    }
    QRW::set_pan(0.5);
    EXPECT_EQ(QRW::set_pan(), 0) << "a missing value is 0";
}

// Messages sent before the console exists are dropped: log and watch leave it uncreated, and the
// console that get_console then makes has an empty LOG. Later calls return that same console.
TEST_F(QRWStateTest, TheConsoleExistsOnlyOnceRead) {
    EXPECT_FALSE(QRW::consoleEnabled());
    QRW::log("lost");
    QRW::watch("lost");
    EXPECT_FALSE(QRW::consoleEnabled()) << "log and watch never create the console";
    std::shared_ptr<Console> console = QRW::get_console();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(QRW::consoleEnabled());
    EXPECT_EQ(QRW::get_console(), console);
    EXPECT_TRUE(console->LOG.empty());
}

// Each argument becomes text, a null char pointer and nullptr both as "null", and one call reaches
// the console as one list; Console::log joins that list with spaces into one LOG entry. Text with
// a newline is split, so the last entry is "lines".
TEST_F(QRWStateTest, LogAndWatchReachTheConsoleAsOneList) {
    auto spy = std::make_shared<SpyConsole>();
    QRW::_console = spy;
    const char* none = nullptr;
    QRW::log("a", none, 1, 2.5, nullptr, true);
    ASSERT_EQ(spy->logged.size(), 1u);
    EXPECT_EQ(spy->logged[0], (std::vector<std::string>{"a", "null", "1", "2.5", "null", "true"}));
    EXPECT_EQ(spy->LOG, (std::vector<std::string>{"a null 1 2.5 null true"}));
    QRW::log(std::string("two\nlines"));
    EXPECT_EQ(spy->LOG.back(), "lines");
    QRW::watch("x", "y");
    ASSERT_EQ(spy->watched.size(), 1u);
    EXPECT_EQ(spy->watched[0], (std::vector<std::string>{"x", "y"}));
}

// The first timeFlag sets the mark and the next returns the seconds since it, an advance of 500
// reading 0.5; set_time moves the mark directly, so a mark 2 below timeStamp reads 2.
TEST_F(QRWStateTest, TimeFlagMeasuresSecondsBetweenCalls) {
    platform::Clock::advance(1000);
    QRW::timeFlag();
    platform::Clock::advance(500);
    EXPECT_NEAR(QRW::timeFlag(), 0.5, 1e-6);
    QRW::set_time(platform::Lib::timeStamp() - 2);
    EXPECT_NEAR(QRW::timeFlag(), 2, 1e-6);
}

TEST_F(QRWStateTest, Constants) {
    // DEG and RAD are reciprocals of each other, and both are negative.
    EXPECT_NEAR(QRW::DEG * QRW::RAD, 1, 1e-15);
    EXPECT_LT(QRW::get_DEG(), 0);
    EXPECT_LT(QRW::get_RAD(), 0);
    EXPECT_EQ(QRW::get_NUMBER_MAX_VALUE(), 1e306 * 179);
    EXPECT_EQ(QRW::INT_MIN_VALUE, -2147483647 - 1);
    EXPECT_STREQ(QRW::VERSION, "2.5.5");
}

// Without an engine, set_scene returns null, set_fullscreen returns the requested true while
// get_fullscreen stays false, and resizeStage changes no size.
TEST_F(QRWStateTest, SceneAndStageAccessorsWithoutAnEngineHaveNothingToActOn) {
    EXPECT_EQ(QRW::get_scene(), nullptr);
    EXPECT_EQ(QRW::set_scene(std::make_shared<Scene>()), nullptr);
    EXPECT_FALSE(QRW::get_fullscreen());
    EXPECT_TRUE(QRW::set_fullscreen(true));
    QRW::resizeStage(10, 10);
    EXPECT_EQ(QRW::width, 0);
}

// The camera is reached through a shared pointer taken beforehand, so the helpers must change that
// point in place rather than replace it.
TEST_F(QRWStateTest, CameraHelpersMoveTheSharedCamera) {
    std::shared_ptr<platform::Point> camera = QRW::camera;
    QRW::setCamera(4, 5);
    EXPECT_EQ(*camera, platform::Point(4, 5));
    QRW::resetCamera();
    EXPECT_EQ(*camera, platform::Point(0, 0));
}

// A null screen is created on the first call; a later call keeps the same Screen object and
// reinitialises it, so the x set to 5 is back to 0.
TEST_F(QRWStateTest, SetRenderModeMakesOrReinitialisesTheScreen) {
    EXPECT_EQ(QRW::screen, nullptr);
    QRW::set_renderMode(RenderMode::BUFFER);
    ASSERT_NE(QRW::screen, nullptr);
    std::shared_ptr<Screen> first = QRW::screen;
    first->set_x(5);
    QRW::set_renderMode(RenderMode::HARDWARE);
    EXPECT_EQ(QRW::screen, first);
    EXPECT_EQ(first->get_x(), 0);
    EXPECT_EQ(QRW::renderMode, RenderMode::HARDWARE);
}

// Besides restoring the numbers set here, reset drops the console, empties the bitmap cache and
// replaces the tweener with a new one holding no tween.
TEST_F(QRWStateTest, ResetReturnsToStartUpValues) {
    QRW::width = 5;
    QRW::rate = 3;
    QRW::set_randomSeed(9);
    QRW::set_volume(0.5);
    std::shared_ptr<Tweener> tweener = QRW::tweener;
    QRW::get_console();
    QRW::_bitmap["x"] = std::make_shared<platform::BitmapData>(1, 1);
    QRW::reset();
    EXPECT_EQ(QRW::width, 0);
    EXPECT_EQ(QRW::rate, 1);
    EXPECT_EQ(QRW::randomSeed, 0);
    EXPECT_EQ(QRW::_seed, 0);
    EXPECT_EQ(QRW::get_volume(), 1);
    EXPECT_FALSE(QRW::consoleEnabled());
    EXPECT_TRUE(QRW::_bitmap.empty());
    ASSERT_NE(QRW::tweener, nullptr);
    EXPECT_NE(QRW::tweener, tweener);
    EXPECT_FALSE(QRW::tweener->get_hasTween());
}
