// Every member of QRW as code using the engine reaches it: through QRW:: with engine/QRW.h as the only
// engine header. A member missing here, or one whose templates or argument types need another header,
// fails to compile. The full rules of each helper are tested beside the helper; here each member
// answers one case.
#include "engine/QRW.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace quarrow;

namespace {

class QRWTest : public ::testing::Test {};

// An object with one number "x", the least that a property tween drives.
class Box : public PropertyAccess {
public:
    // Only "x" can be read and written; any other name gives nullopt, and setProperty returns
    // false and leaves x unchanged.
    std::optional<double> getProperty(std::string_view name) const override {
        return name == "x" ? std::optional<double>(x) : std::nullopt;
    }
    bool setProperty(std::string_view name, double value) override {
        if (name != "x") return false;
        x = value;
        return true;
    }
    double x = 0;
};

} // namespace

// DEG and RAD are the negatives of 180/π and π/180; the rest of the state starts empty, zero or
// null, except rate and _volume at 1, the identity matrix, a camera and tweener already made, and
// a non-null sprite.
TEST_F(QRWTest, TheStateStartsAtItsStartUpValues) {
    EXPECT_STREQ(QRW::VERSION, "2.5.5");
    EXPECT_EQ(QRW::NUMBER_MAX_VALUE, 1.79e308);
    EXPECT_EQ(QRW::get_NUMBER_MAX_VALUE(), 1.79e308);
    EXPECT_EQ(QRW::INT_MIN_VALUE, -2147483647 - 1);
    EXPECT_EQ(QRW::INT_MAX_VALUE, 2147483647);
    EXPECT_DOUBLE_EQ(QRW::DEG, -57.29577951308232);
    EXPECT_DOUBLE_EQ(QRW::get_DEG(), -57.29577951308232);
    EXPECT_DOUBLE_EQ(QRW::RAD, -0.017453292519943295);
    EXPECT_DOUBLE_EQ(QRW::get_RAD(), -0.017453292519943295);

    EXPECT_EQ(QRW::blackColor, 0);
    EXPECT_EQ(QRW::width, 0);
    EXPECT_EQ(QRW::height, 0);
    EXPECT_EQ(QRW::windowWidth, 0);
    EXPECT_EQ(QRW::windowHeight, 0);
    EXPECT_FALSE(QRW::fixed);
    EXPECT_EQ(QRW::frameRate, 0);
    EXPECT_EQ(QRW::assignedFrameRate, 0);
    EXPECT_EQ(QRW::elapsed, 0);
    EXPECT_EQ(QRW::rate, 1);
    EXPECT_EQ(QRW::screen, nullptr);
    EXPECT_EQ(QRW::buffer, nullptr);
    EXPECT_EQ(QRW::bounds, platform::Rectangle(0, 0, 0, 0));
    EXPECT_EQ(QRW::defaultFont, "font/04B_03__.ttf");
    ASSERT_NE(QRW::camera, nullptr);
    EXPECT_EQ(*QRW::camera, platform::Point(0, 0));
    ASSERT_NE(QRW::tweener, nullptr);
    EXPECT_FALSE(QRW::tweener->get_hasTween());
    EXPECT_FALSE(QRW::focused);
    EXPECT_EQ(QRW::halfWidth, 0);
    EXPECT_EQ(QRW::halfHeight, 0);
    EXPECT_TRUE(QRW::orientations.empty());
    EXPECT_EQ(QRW::renderMode, RenderMode::HARDWARE);
    EXPECT_EQ(QRW::randomSeed, 0);
    EXPECT_EQ(QRW::stage, nullptr);
    EXPECT_EQ(QRW::engine, nullptr);
    EXPECT_EQ(QRW::point, platform::Point(0, 0));
    EXPECT_EQ(QRW::point2, platform::Point(0, 0));
    EXPECT_EQ(QRW::zero, platform::Point(0, 0));
    EXPECT_EQ(QRW::rect, platform::Rectangle(0, 0, 0, 0));
    EXPECT_EQ(QRW::matrix, platform::Matrix(1, 0, 0, 1, 0, 0));
    EXPECT_NE(QRW::sprite, nullptr);
    EXPECT_EQ(QRW::entity, nullptr);
    EXPECT_EQ(QRW::_console, nullptr);
    EXPECT_EQ(QRW::_time, 0);
    EXPECT_EQ(QRW::_updateTime, 0);
    EXPECT_EQ(QRW::_renderTime, 0);
    EXPECT_EQ(QRW::_gameTime, 0);
    EXPECT_EQ(QRW::_systemTime, 0);
    EXPECT_TRUE(QRW::_bitmap.empty());
    EXPECT_EQ(QRW::_seed, 0);
    EXPECT_EQ(QRW::_volume, 1);
    EXPECT_EQ(QRW::_pan, 0);
}

// Without a screen or stage, resize and resizeStage leave width at 0 and get_fullscreen stays
// false after set_fullscreen returns true, while set_renderMode still makes a screen.
TEST_F(QRWTest, OperationsOnTheStateWithoutARunningEngine) {
    EXPECT_EQ(QRW::get_scene(), nullptr);
    EXPECT_EQ(QRW::get_world(), nullptr);
    EXPECT_EQ(QRW::set_scene(nullptr), nullptr);
    EXPECT_EQ(QRW::set_world(nullptr), nullptr);
    QRW::resize(100, 100);
    QRW::resizeStage(10, 10);
    EXPECT_EQ(QRW::width, 0) << "no screen and no stage to size";

    QRW::setCamera(4, 5);
    EXPECT_EQ(*QRW::camera, platform::Point(4, 5));
    QRW::resetCamera();
    EXPECT_EQ(*QRW::camera, platform::Point(0, 0));

    EXPECT_EQ(QRW::set_renderMode(RenderMode::BUFFER), RenderMode::BUFFER);
    EXPECT_EQ(QRW::renderMode, RenderMode::BUFFER);
    EXPECT_NE(QRW::screen, nullptr);

    EXPECT_TRUE(QRW::set_fullscreen(true));
    EXPECT_FALSE(QRW::get_fullscreen()) << "no stage to show full-screen";

    EXPECT_EQ(QRW::set_volume(-0.5), 0);
    EXPECT_EQ(QRW::get_volume(), 0);
    EXPECT_EQ(QRW::set_pan(-3), -1);
    EXPECT_EQ(QRW::get_pan(), -1);

    // set_time returns its argument and stores it in _time; two timeFlag calls in a row give a
    // non-negative interval.
    EXPECT_EQ(QRW::set_time(5), 5);
    EXPECT_EQ(QRW::_time, 5);
    QRW::timeFlag();
    EXPECT_GE(QRW::timeFlag(), 0);
}

// Calls made before get_console are not kept and do not create the console; once it exists, log
// and watch reach it.
TEST_F(QRWTest, LogAndWatchWaitForTheConsole) {
    QRW::log("a", 1, 2.5, nullptr, true);
    QRW::watch("x", "y");
    EXPECT_FALSE(QRW::consoleEnabled()) << "neither makes the console";
    std::shared_ptr<Console> console = QRW::get_console();
    EXPECT_NE(console, nullptr);
    EXPECT_TRUE(QRW::consoleEnabled());
    EXPECT_EQ(QRW::get_console(), console);
    QRW::log("b");
    QRW::watch("z");
}

// Each call spends one draw, in order: rand(10) takes 0.1315 × 10 → 1, choose over four values
// 0.7556 × 4 → index 3 → 5, get_choose 0.4587 → index 1 → 7, _choose 0.5328 → index 2 → 6, _choose
// over arrays 0.2190 × 2 → index 0 of the first array → 1, shuffle of two 0.0470, and the last
// choose picks from {1, 2} with 0.6789 × 2 → index 1 → 2.
TEST_F(QRWTest, RandomDrawsAndChoicesFollowTheSeed) {
    // From seed 1 the draws are 7.83e-6, 0.1315, 0.7556, 0.4587, 0.5328, 0.2190, 0.0470, 0.6789.
    EXPECT_EQ(QRW::set_randomSeed(1), 1);
    EXPECT_DOUBLE_EQ(QRW::get_random(), 7.826369259425611e-06);
    EXPECT_EQ(QRW::rand(10), 1);
    EXPECT_EQ(QRW::choose(8, 7, 6, 5), 5);
    EXPECT_EQ(QRW::get_choose()(8, 7, 6, 5), 7);
    EXPECT_EQ(QRW::_choose(std::vector<int>{8, 7, 6, 5}), 6);
    EXPECT_EQ(QRW::_choose(std::vector<std::vector<int>>{{1, 2}, {3}}), 1)
        << "the first array is chosen from";
    std::vector<std::string> pair{"a", "b"};
    QRW::shuffle(pair);
    EXPECT_EQ(pair, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(QRW::choose(std::vector<int>{1, 2}, 3), 2);
    EXPECT_EQ(QRW::_seed, 1457850878);

    // A seed of 0 is stored as 1; randomizeSeed picks a seed in [1, 2147483646] and starts the
    // generator from it.
    EXPECT_EQ(QRW::set_randomSeed(0), 1);
    QRW::randomizeSeed();
    EXPECT_GE(QRW::randomSeed, 1);
    EXPECT_LE(QRW::randomSeed, 2147483646);
    EXPECT_EQ(QRW::_seed, QRW::randomSeed);
}

// Every empty case throws the same runtime_error and _seed stays at 1, so emptiness is checked
// before any draw; the choose with an empty array fails although 1 follows, because only the first
// array is chosen from.
TEST_F(QRWTest, ChoosingFromNothingFails) {
    QRW::set_randomSeed(1);
    const std::function<void()> choices[] = {
        [] { QRW::_choose(std::vector<int>{}); },
        [] { QRW::_choose(std::vector<std::vector<int>>{}); },
        [] { QRW::_choose(std::vector<std::vector<int>>(1)); }, // the first array is empty
        [] { QRW::choose(std::vector<int>{}, 1); },
    };
    for (const std::function<void()>& choice : choices) {
        try {
            choice();
            ADD_FAILURE() << "chose from nothing";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Can't choose a random element on an empty array");
        }
    }
    EXPECT_EQ(QRW::_seed, 1) << "no draw was made";
}

TEST_F(QRWTest, ArrayHelpers) {
    std::vector<int> list{1, 3, 7};
    auto ascending = [](int element, int key) { return element - key; };
    // The comparator gives element minus key, so 5 goes between 3 and 7; the second insert of 3
    // leaves the list at four entries.
    QRW::insertSortedKey(list, 5, ascending);
    QRW::insertSortedKey(list, 3, ascending);
    EXPECT_EQ(list, (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(QRW::indexOf(list, 5), 2);
    EXPECT_EQ(QRW::indexOf(list, 4), -1);
    // With current 1 swap gives 2, and with a current that is neither of the two it gives 1.
    EXPECT_EQ(QRW::swap(1, 1, 2), 2);
    EXPECT_EQ(QRW::swap(3, 1, 2), 1);
    QRW::clear(list);
    EXPECT_TRUE(list.empty());

    const std::vector<std::string> abc{"a", "b", "c"};
    EXPECT_EQ(QRW::indexOf(abc, "b"), 1);
    // next and prev wrap around the ends unless the third argument is false, in which case they
    // stay at the end.
    EXPECT_EQ(QRW::next("c", abc), "a");
    EXPECT_EQ(QRW::next("c", abc, false), "c");
    EXPECT_EQ(QRW::prev("a", abc), "c");
    EXPECT_EQ(QRW::prev("a", abc, false), "a");
    EXPECT_EQ(QRW::next("z", abc), "a") << "an absent current steps to the first";
    EXPECT_EQ(QRW::next(1, std::vector<int>{}), std::nullopt);
}

TEST_F(QRWTest, NumbersAndDistances) {
    // clamp accepts its bounds in either order, so -1 between 10 and 0 is 0; scaleClamp maps 15
    // from [0, 10] onto [100, 0], giving -50, then clamps into that range, giving 0.
    EXPECT_EQ(QRW::clamp(-1, 10, 0), 0);
    EXPECT_EQ(QRW::scale(5, 0, 10, 0, 100), 50);
    EXPECT_EQ(QRW::scaleClamp(15, 0, 10, 100, 0), 0);
    EXPECT_EQ(QRW::lerp(2, 4, 0.5), 3);
    // approach stops at the target rather than overshooting: 9 plus 3 is held at 10.
    EXPECT_EQ(QRW::approach(9, 10, 3), 10);
    EXPECT_EQ(QRW::sign(-0.1), -1);
    // round sends -2.5 to -2, and angle takes a negative y as upward, so (0, -1) from the origin
    // is 90.
    EXPECT_EQ(QRW::round(-2.5, 0), -2);
    EXPECT_DOUBLE_EQ(QRW::angle(0, 0, 0, -1), 90);
    // angleDifference takes the short way around: 350 to 10 is 20.
    EXPECT_EQ(QRW::angleDifference(350, 10), 20);
    EXPECT_EQ(QRW::distance(0, 0, 3, 4), 5);
    EXPECT_EQ(QRW::distanceSquared(3, 4), 25);
    EXPECT_EQ(QRW::distanceRects(0, 0, 1, 1, 1, 0, 1, 1), 0) << "touching along an edge";
    // distanceRects measures the gap between edges: from (0, 0, 1, 1) to (4, 5, 1, 1) the gaps are
    // 3 and 4, giving 5.
    EXPECT_EQ(QRW::distanceRects(0, 0, 1, 1, 4, 5, 1, 1), 5);
    EXPECT_EQ(QRW::distanceRectPoint(4, 5, 0, 0, 1, 1), 5);
}

TEST_F(QRWTest, PositionMovers) {
    platform::Point p(0, 0);
    platform::Point origin(0, 0);
    // From the offset (1, 1), 90 degrees at length 2 lands at (1, -1).
    QRW::angleXY(p, 90, 2, 1, 1);
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, -1) << "90 degrees points up the screen";
    p = platform::Point(1, 0);
    QRW::rotateAround(p, origin, 90);
    EXPECT_NEAR(p.x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(p.y, -1);
    p = platform::Point(10, 0);
    // anchorTo pulls (10, 0) in to distance 4 from the origin.
    QRW::anchorTo(p, origin, 4);
    EXPECT_EQ(p, platform::Point(4, 0));
    p = platform::Point(0, 0);
    // stepTowards moves 1 along the direction to (3, 4), a vector of length 5, giving (0.6, 0.8).
    QRW::stepTowards(p, 3, 4, 1);
    EXPECT_DOUBLE_EQ(p.x, 0.6);
    EXPECT_DOUBLE_EQ(p.y, 0.8);
    p = platform::Point(-5, 50);
    // clampInRect keeps a margin of 1 inside the 10 × 10 rectangle, so (-5, 50) becomes (1, 9).
    QRW::clampInRect(p, 0, 0, 10, 10, 1);
    EXPECT_EQ(p, platform::Point(1, 9));
}

TEST_F(QRWTest, Colours) {
    EXPECT_EQ(QRW::getColorRGB(0x12, 0x34, 0x56), 0x123456);
    EXPECT_EQ(QRW::getColorHSV(1.0 / 3, 1, 1), 0x00FF00);
    EXPECT_DOUBLE_EQ(QRW::getColorHue(0x00FF00), 1.0 / 3);
    EXPECT_EQ(QRW::getColorSaturation(0x000000), 0);
    // Value is the largest channel over 255: 0x99 is 153, and 153 / 255 = 0.6.
    EXPECT_DOUBLE_EQ(QRW::getColorValue(0x336699), 0.6);
    EXPECT_EQ(QRW::getRed(0x123456), 0x12);
    EXPECT_EQ(QRW::getGreen(0x123456), 0x34);
    EXPECT_EQ(QRW::getBlue(0x123456), 0x56);
    // colorLerp works per channel including alpha: alpha stays 0xFF and blue goes halfway from 0
    // to 0xFF, 127.5, stored as 0x7F.
    EXPECT_EQ(QRW::colorLerp(0xFF000000, 0xFF0000FF, 0.5), 0xFF00007Fu);
}

TEST_F(QRWTest, TheBitmapCacheLoadsEachNameOnce) {
    // The loader makes a 1 × 1 bitmap only for "a"; a name it returns null for is not cached, so
    // the cache holds one entry.
    QRW::bitmapLoader = [](const std::string& name) {
        return name == "a" ? QRW::createBitmap(1, 1) : nullptr;
    };
    std::shared_ptr<platform::BitmapData> a = QRW::getBitmap("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(QRW::getBitmap("a"), a);
    EXPECT_EQ(QRW::getBitmap("missing"), nullptr);
    EXPECT_EQ(QRW::_bitmap.size(), 1u);
    std::shared_ptr<platform::BitmapData> b = QRW::createBitmap(2, 2, true, 0xFF00FF00);
    // overwriteBitmapCache replaces the cached entry, and removeBitmap reports true only while the
    // name is cached.
    EXPECT_TRUE(QRW::overwriteBitmapCache("a", b));
    EXPECT_EQ(QRW::getBitmap("a"), b);
    EXPECT_TRUE(QRW::removeBitmap("a"));
    EXPECT_FALSE(QRW::removeBitmap("a"));
    EXPECT_TRUE(QRW::_bitmap.empty());
}

TEST_F(QRWTest, TweensAlarmsAndFrames) {
    QRW::fixed = true; // durations count updates
    auto box = std::make_shared<Box>();
    int completions = 0;
    TweenOptions options;
    options.type = TweenType::Persist;
    options.complete = [&](platform::Event&) { ++completions; };
    options.ease = Ease::quadIn;
    // Over two updates with quadIn, the first update reaches half the time, and one half squared
    // is a quarter of the way: 10 × 0.25 = 2.5.
    std::shared_ptr<MultiVarTween> moving = QRW::tween(box, {{"x", 10}}, 2, options);
    ASSERT_NE(moving, nullptr);
    QRW::tweener->updateTweens();
    EXPECT_EQ(box->x, 2.5) << "quadIn of one half";
    QRW::tweener->updateTweens();
    EXPECT_EQ(box->x, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(moving->active) << "a kept tween rests at its end";

    TweenOptions delayed;
    delayed.delay = 1;
    // A tween with a delay is not made at the call, so tween returns null.
    EXPECT_EQ(QRW::tween(box, {{"x", 4}}, 1, delayed), nullptr);
    QRW::tweener->updateTweens(); // the delay ends and the tween is made
    EXPECT_EQ(box->x, 10);
    QRW::tweener->updateTweens();
    EXPECT_EQ(box->x, 4);
    // A one-update tween reaches 0 on its first update, with percent at 1.
    std::shared_ptr<MultiVarTween> back = QRW::tween(box, {{"x", 0}}, 1);
    QRW::tweener->updateTweens();
    EXPECT_EQ(box->x, 0);
    EXPECT_EQ(back->get_percent(), 1);

    int rings = 0;
    // A one-update alarm rings on the first update and leaves no time remaining.
    std::shared_ptr<Alarm> once = QRW::alarm(1, [&](platform::Event&) { ++rings; });
    QRW::tweener->updateTweens();
    EXPECT_EQ(rings, 1);
    EXPECT_EQ(once->get_remaining(), 0);
    Tweener own;
    // The looping alarm goes to its own Tweener, not QRW::tweener; with a duration of 2, four
    // updates ring it twice, bringing the count from 1 to 3.
    QRW::alarm(
        2, [&](platform::Event&) { ++rings; }, TweenType::Looping, &own);
    for (int i = 0; i < 4; ++i)
        own.updateTweens();
    EXPECT_EQ(rings, 3);

    // From 0 to 6 with 2 gives every third frame, both ends included.
    EXPECT_EQ(QRW::frames(0, 6, 2), (std::vector<int>{0, 3, 6}));
}
