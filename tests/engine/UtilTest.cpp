// The shared helpers of QRW: numbers, geometry, position movers, colours, arrays, frame lists, the
// bitmap cache and the tween and alarm conveniences.
#include "EngineTestSupport.h"

#include "engine/ArrayUtil.h"
#include "engine/Position.h"
#include "engine/QRW.h"
#include "engine/TweenHelpers.h"
#include "engine/Tweener.h"
#include "engine/tweens/MultiVarTween.h"
#include "platform/Dynamic.h"

#include <cmath>
#include <limits>

using namespace quarrow;
using namespace enginetest;

namespace {

class UtilTest : public CleanEngineState {};

// Quiet NaN and infinity, for checking how the number helpers handle non-finite input.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

} // namespace

// `clamp` accepts its bounds in either order: (−1, 10, 0) gives 0 and (11, 10, 0) gives 10. A NaN
// value passes through unchanged.
TEST_F(UtilTest, Numbers) {
    struct Clamp {
        double value, min, max, expected;
    };
    for (Clamp c : {Clamp{5, 10, 0, 5}, Clamp{5, 0, 10, 5}, Clamp{-1, 10, 0, 0}, Clamp{11, 10, 0, 10},
                    Clamp{-1, 0, 10, 0}, Clamp{11, 0, 10, 10}, Clamp{3, 4, 4, 4}})
        EXPECT_EQ(QRW::clamp(c.value, c.min, c.max), c.expected) << c.value << " " << c.min << " " << c.max;
    EXPECT_TRUE(std::isnan(QRW::clamp(NaN, 0, 10)));

    // `scale` maps 5 in 0..10 linearly onto 0..100, giving 50. `scaleClamp` limits the result to
    // the target range even when that range is reversed, so 15 gives 100, or 0 when mapped onto
    // 100..0.
    EXPECT_EQ(QRW::scale(5, 0, 10, 0, 100), 50);
    EXPECT_EQ(QRW::scaleClamp(15, 0, 10, 0, 100), 100);
    EXPECT_EQ(QRW::scaleClamp(15, 0, 10, 100, 0), 0);
    EXPECT_EQ(QRW::lerp(2, 4, 0.5), 3);
    // Without a third argument `lerp` returns the end value, 4.
    EXPECT_EQ(QRW::lerp(2, 4), 4);
    // `approach` moves by at most 3 without passing the target: 9 goes to 10, not 12.
    EXPECT_EQ(QRW::approach(0, 10, 3), 3);
    EXPECT_EQ(QRW::approach(9, 10, 3), 10);
    EXPECT_EQ(QRW::approach(10, 0, 3), 7);
    EXPECT_EQ(QRW::sign(-0.1), -1);
    EXPECT_EQ(QRW::sign(0), 0);
    EXPECT_EQ(QRW::sign(7), 1);
    // −2.5 rounds to −2, so halves go toward positive infinity, matching floor(x × 10^p + 0.5) /
    // 10^p as in the 1e300 case. A negative place count rounds to hundreds: 1234.5 gives 1200.
    EXPECT_EQ(QRW::round(-2.5, 0), -2);
    EXPECT_EQ(QRW::round(2.675, 2), 2.68);
    EXPECT_EQ(QRW::round(1.005, 2), 1.0) << "just below the half in double arithmetic";
    EXPECT_EQ(QRW::round(1234.5, -2), 1200);
    EXPECT_EQ(QRW::round(1e300, 2), std::floor(1e300 * 100 + 0.5) / 100) << "no Int overflow";
}

// Angles follow screen coordinates with y pointing down: (0, −1) is 90 degrees and (0, 1) is 270.
TEST_F(UtilTest, AnglesAndDistances) {
    EXPECT_EQ(QRW::angle(0, 0, 1, 0), 0);
    EXPECT_NEAR(QRW::angle(0, 0, 0, -1), 90, 1e-12);
    EXPECT_NEAR(QRW::angle(0, 0, 0, 1), 270, 1e-12);
    // `angleDifference` is the signed shortest turn from the first angle to the second: 350 to 10
    // is +20, and 810 reduces to 90. Non-finite input gives NaN, and 1e300 still lands within
    // ±180.
    EXPECT_EQ(QRW::angleDifference(350, 10), 20);
    EXPECT_EQ(QRW::angleDifference(10, 350), -20);
    EXPECT_EQ(QRW::angleDifference(0, 720 + 90), 90);
    EXPECT_TRUE(std::isnan(QRW::angleDifference(0, Inf)));
    EXPECT_TRUE(std::isnan(QRW::angleDifference(-Inf, 0)));
    EXPECT_TRUE(std::isnan(QRW::angleDifference(NaN, 0)));
    double huge = QRW::angleDifference(0, 1e300);
    EXPECT_GE(huge, -180);
    EXPECT_LE(huge, 180);

    EXPECT_EQ(QRW::distance(0, 0, 3, 4), 5);
    // With two arguments, `distance` is measured from the origin: a 3-4-5 triangle.
    EXPECT_EQ(QRW::distance(3, 4), 5);
    EXPECT_EQ(QRW::distanceSquared(0, 0, 3, 4), 25);

    struct Rects {
        double x2, y2, w2, h2, expected;
    };
    // Against the rectangle (0, 0, 10, 10).
    for (Rects r : {Rects{2, 2, 3, 3, 0}, Rects{10, 0, 5, 5, 0}, Rects{15, 0, 5, 5, 5}, Rects{-8, 2, 5, 5, 3},
                    Rects{2, 13, 5, 5, 3}, Rects{2, -9, 5, 5, 4}, Rects{13, 14, 5, 5, 5}, Rects{-8, -9, 5, 5, 5}})
        EXPECT_EQ(QRW::distanceRects(0, 0, 10, 10, r.x2, r.y2, r.w2, r.h2), r.expected) << r.x2 << "," << r.y2;

    struct PointCase {
        double px, py, expected;
    };
    // Points on the edge, such as (10, 5) or the corner (10, 10), count as inside. (13, 14) lies 3
    // and 4 beyond the corner, giving 5.
    for (PointCase p : {PointCase{5, 5, 0}, PointCase{10, 5, 0}, PointCase{10, 10, 0}, PointCase{15, 5, 5},
                        PointCase{-2, 5, 2}, PointCase{5, -3, 3}, PointCase{5, 14, 4}, PointCase{13, 14, 5},
                        PointCase{-3, -4, 5}})
        EXPECT_EQ(QRW::distanceRectPoint(p.px, p.py, 0, 0, 10, 10), p.expected) << p.px << "," << p.py;
}

TEST_F(UtilTest, PositionMovers) {
    platform::Point p(0, 0);
    // `stepTowards` moves by at most 3; from 3, the target 5 is within reach, so the point lands
    // on it exactly.
    QRW::stepTowards(p, 10, 0, 3);
    EXPECT_EQ(p, platform::Point(3, 0));
    QRW::stepTowards(p, 5, 0, 3);
    EXPECT_EQ(p, platform::Point(5, 0)) << "within reach it lands on the target";

    platform::Point anchor(1, 1);
    platform::Point q(1, 11);
    // `anchorTo` pulls `q` to within 4 of the anchor along the line between them: (1, 11) is 10
    // away and goes to (1, 5). A point already within range stays put.
    QRW::anchorTo(q, anchor, 4);
    EXPECT_EQ(q, platform::Point(1, 5));
    QRW::anchorTo(q, anchor, 10);
    EXPECT_EQ(q, platform::Point(1, 5)) << "already close enough";

    platform::Point r;
    // `angleXY` puts `r` at the anchor (1, 1) plus length 2 at 90 degrees, which is up, giving (1,
    // −1).
    QRW::angleXY(r, 90, 2, 1, 1);
    EXPECT_NEAR(r.x, 1, 1e-12);
    EXPECT_NEAR(r.y, -1, 1e-12) << "90 degrees points up the screen";

    platform::Point s(2, 0);
    platform::Point origin;
    QRW::rotateAround(s, origin, 90);
    EXPECT_NEAR(s.x, 0, 1e-12);
    EXPECT_NEAR(s.y, -2, 1e-12);
    // With `false`, the angle is taken as the new absolute direction rather than added: 180
    // degrees at the kept distance 2 gives (−2, 0), whereas adding 180 to (0, −2) would give (0,
    // 2).
    QRW::rotateAround(s, origin, 180, false);
    EXPECT_NEAR(s.x, -2, 1e-12);
    EXPECT_NEAR(s.y, 0, 1e-12);

    // An entity is moved by its stored position, without the camera.
    auto e = std::make_shared<Entity>(50, -50);
    e->followCamera = true;
    QRW::setCamera(1000, 1000);
    // Padding 2 narrows 0..20 to 2..18, so x = 50 becomes 18 and y = −50 becomes 2. The camera at
    // (1000, 1000) has no effect.
    QRW::clampInRect(e, 0, 0, 20, 20, 2);
    EXPECT_EQ(e->x, 18);
    EXPECT_EQ(e->y, 2);
}

TEST_F(UtilTest, PositionMoversTakeAnonymousRecords) {
    using platform::Dynamic;
    using platform::DynamicObject;
    // A missing field reads as −999, so the assertions can tell an absent field from 0.
    auto x = [](const DynamicObject& r) { return r.get("x") ? r.get("x")->asNumber(-999) : -999; };
    auto y = [](const DynamicObject& r) { return r.get("y") ? r.get("y")->asNumber(-999) : -999; };

    DynamicObject stepper{{"x", 0.0}, {"y", 0.0}};
    QRW::stepTowards(stepper, 10, 0, 3);
    EXPECT_EQ(x(stepper), 3);
    EXPECT_EQ(y(stepper), 0);

    // Int fields read as numbers; the anchor's missing y reads 0.
    DynamicObject anchored{{"x", 1}, {"y", 11}};
    DynamicObject anchor{{"x", 1}};
    // With the anchor's y read as 0, (1, 11) lies 11 from (1, 0) and is pulled to distance 4: (1,
    // 4).
    QRW::anchorTo(anchored, anchor, 4);
    EXPECT_EQ(x(anchored), 1);
    EXPECT_EQ(y(anchored), 4);

    // Writing a field the record lacks gives it one.
    DynamicObject empty;
    QRW::angleXY(empty, 90, 2, 1, 1);
    EXPECT_NEAR(x(empty), 1, 1e-12);
    EXPECT_NEAR(y(empty), -1, 1e-12);

    // A null or a text where a number belongs reads 0.
    DynamicObject turned{{"x", 2.0}, {"y", 0.0}};
    DynamicObject origin{{"x", Dynamic()}, {"y", "far"}};
    // The origin reads as (0, 0), so the result matches the rotation of the point version above.
    QRW::rotateAround(turned, origin, 90);
    EXPECT_NEAR(x(turned), 0, 1e-12);
    EXPECT_NEAR(y(turned), -2, 1e-12);

    DynamicObject clamped{{"x", 50}, {"y", -50}};
    QRW::clampInRect(clamped, 0, 0, 20, 20, 2);
    EXPECT_EQ(x(clamped), 18);
    EXPECT_EQ(y(clamped), 2);
}

TEST_F(UtilTest, Colours) {
    struct Hsv {
        double h;
        int expected;
    };
    // Hue runs from 0 to 1, and 1 wraps back to red. A hue of −0.1 gives black.
    for (Hsv c : {Hsv{0, 0xFF0000}, Hsv{1.0 / 3, 0x00FF00}, Hsv{2.0 / 3, 0x0000FF}, Hsv{1, 0xFF0000}, Hsv{-0.1, 0}})
        EXPECT_EQ(QRW::getColorHSV(c.h, 1, 1), c.expected) << c.h;
    // Value 0.5 gives 127.5 per channel, which becomes 0x7F.
    EXPECT_EQ(QRW::getColorHSV(0, 0, 0.5), 0x7F7F7F);
    EXPECT_EQ(QRW::getColorHSV(NaN, 1, 1), 0xFF0000) << "a NaN hue truncates to 0";

    EXPECT_DOUBLE_EQ(QRW::getColorHue(0x00FF00), 1.0 / 3);
    // White has no hue and reports 0.
    EXPECT_EQ(QRW::getColorHue(0xFFFFFF), 0);
    EXPECT_DOUBLE_EQ(QRW::getColorHue(0x0000FF), 2.0 / 3);
    EXPECT_DOUBLE_EQ(QRW::getColorHue(0xFF00FF), 300.0 / 360);
    EXPECT_EQ(QRW::getColorSaturation(0x000000), 0);
    EXPECT_EQ(QRW::getColorSaturation(0xFF0000), 1);
    // Value is the largest channel over 255: 0x7F gives 127/255.
    EXPECT_EQ(QRW::getColorValue(0x7F0000), 127.0 / 255);

    EXPECT_EQ(QRW::getColorRGB(1, 2, 3), 0x010203);
    EXPECT_EQ(QRW::getColorRGB(0x1FF, 0, 0), 0x1FF0000) << "channels are not masked";
    EXPECT_EQ(QRW::getRed(0x123456), 0x12);
    EXPECT_EQ(QRW::getGreen(0x123456), 0x34);
    EXPECT_EQ(QRW::getBlue(0x123456), 0x56);

    // Every channel, alpha included, is interpolated: t = 0 returns the first colour exactly and t
    // = 1 the second.
    EXPECT_EQ(QRW::colorLerp(0xFF000000, 0xFF0000FF, 0.5), 0xFF00007Fu);
    EXPECT_EQ(QRW::colorLerp(0x80FF0000, 0x00000000, 0), 0x80FF0000u);
    EXPECT_EQ(QRW::colorLerp(0x80FF0000, 0x00000001, 1), 0x00000001u);
    EXPECT_EQ(QRW::colorLerp(0xFFFFFFFF, 0x00000000, 0.5), 0x80808080u);
}

TEST_F(UtilTest, Arrays) {
    // The comparator is element minus key, so the list is kept ascending. A key that compares
    // equal, such as 3, is not inserted again.
    auto ascending = [](int element, int key) { return element - key; };
    std::vector<int> list = {1, 3, 7};
    arrays::insertSortedKey(list, 5, ascending);
    EXPECT_EQ(list, (std::vector<int>{1, 3, 5, 7}));
    arrays::insertSortedKey(list, 3, ascending);
    EXPECT_EQ(list, (std::vector<int>{1, 3, 5, 7}));
    arrays::insertSortedKey(list, 9, ascending);
    arrays::insertSortedKey(list, 0, ascending);
    EXPECT_EQ(list, (std::vector<int>{0, 1, 3, 5, 7, 9}));
    std::vector<int> empty;
    arrays::insertSortedKey(empty, 4, ascending);
    EXPECT_EQ(empty, (std::vector<int>{4}));
    // b − a reverses the order, so layers are kept descending: 20, 10, 3, 0, −5, −10.
    auto layerSort = [](int a, int b) { return b - a; };
    std::vector<int> layers = {10, 0, -5};
    for (int k : {3, 20, -10, 0}) arrays::insertSortedKey(layers, k, layerSort);
    EXPECT_EQ(layers, (std::vector<int>{20, 10, 3, 0, -5, -10}));

    std::vector<char> abc = {'a', 'b', 'c'};
    // `next` and `prev` wrap around unless the third argument is false, in which case they stop at
    // the last or first element.
    EXPECT_EQ(arrays::next('c', abc), 'a');
    EXPECT_EQ(arrays::next('c', abc, false), 'c');
    EXPECT_EQ(arrays::next('a', abc), 'b');
    EXPECT_EQ(arrays::prev('a', abc), 'c');
    EXPECT_EQ(arrays::prev('a', abc, false), 'a');
    // An element not in the list makes `next` return the first element, and `prev` without
    // wrapping also returns the first.
    EXPECT_EQ(arrays::next('z', abc), 'a');
    EXPECT_EQ(arrays::prev('z', abc), 'b') << "an absent current wraps to element n − 2";
    EXPECT_EQ(arrays::prev('z', abc, false), 'a');
    std::vector<char> none;
    // An empty list has no element to return, so the result is empty.
    EXPECT_FALSE(arrays::next('a', none).has_value());
    EXPECT_FALSE(arrays::prev('a', none).has_value());
    EXPECT_FALSE(arrays::next('a', none, false).has_value());

    EXPECT_EQ(arrays::indexOf(abc, 'b'), 1);
    EXPECT_EQ(arrays::indexOf(abc, 'z'), -1);
    // `swap` returns whichever of the two values the current one is not.
    EXPECT_EQ(arrays::swap(1, 1, 2), 2);
    EXPECT_EQ(arrays::swap(2, 1, 2), 1);
    arrays::clear(abc);
    EXPECT_TRUE(abc.empty());
}

TEST_F(UtilTest, Frames) {
    // Both ends are included, and the list counts down when the start is larger than the end.
    EXPECT_EQ(QRW::frames(1, 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(QRW::frames(4, 1), (std::vector<int>{4, 3, 2, 1}));
    // A skip of 2 leaves out two frames between entries, a step of 3; with an end of 7, 9 would
    // pass it, so the list stops at 6.
    EXPECT_EQ(QRW::frames(0, 6, 2), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(QRW::frames(0, 7, 2), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(QRW::frames(2, 2), (std::vector<int>{2}));
    // Reaching `INT_MAX` must still end after exactly two entries.
    EXPECT_EQ(QRW::frames(2147483646, 2147483647), (std::vector<int>{2147483646, 2147483647}));
    EXPECT_THROW(QRW::frames(0, 5, -1), std::invalid_argument);
}

TEST_F(UtilTest, BitmapCache) {
    int loads = 0;
    // A loader that counts its calls and fails for "missing.png" lets the test tell cache hits
    // from loads.
    QRW::bitmapLoader = [&](const std::string& name) -> std::shared_ptr<platform::BitmapData> {
        ++loads;
        if (name == "missing.png") return nullptr;
        return std::make_shared<platform::BitmapData>(2, 2);
    };
    auto first = QRW::getBitmap("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QRW::getBitmap("a.png"), first);
    EXPECT_EQ(loads, 1);

    EXPECT_EQ(QRW::getBitmap("missing.png"), nullptr);
    EXPECT_EQ(QRW::getBitmap("missing.png"), nullptr);
    EXPECT_EQ(loads, 3) << "a miss is not cached";

    // Removing an entry disposes its bitmap. A second removal finds nothing and returns false, and
    // the next `getBitmap` loads again, which is the fourth load.
    EXPECT_TRUE(QRW::removeBitmap("a.png"));
    EXPECT_TRUE(first->disposed());
    EXPECT_FALSE(QRW::removeBitmap("a.png"));
    auto second = QRW::getBitmap("a.png");
    EXPECT_NE(second, first);
    EXPECT_EQ(loads, 4);

    auto replacement = std::make_shared<platform::BitmapData>(3, 3);
    EXPECT_TRUE(QRW::overwriteBitmapCache("a.png", replacement));
    EXPECT_EQ(QRW::getBitmap("a.png"), replacement) << "the new bitmap is kept";
    EXPECT_FALSE(replacement->disposed());
    EXPECT_FALSE(second->disposed()) << "the old one is let go, not disposed under its users";

    // An opaque bitmap gets full alpha, so the colour 0x123456 reads back as 0xFF123456.
    auto made = QRW::createBitmap(3, 2, false, 0x123456);
    EXPECT_EQ(made->width(), 3);
    EXPECT_EQ(made->height(), 2);
    EXPECT_EQ(made->getPixel32(1, 1), 0xFF123456u);
    EXPECT_TRUE(QRW::createBitmap(1, 1, true)->transparent());
}

TEST_F(UtilTest, TweenRunsOnTheObjectsOwnTweenerAndCompletesOnce) {
    auto e = std::make_shared<Entity>();
    int completions = 0;
    TweenOptions options;
    options.complete = [&](platform::Event&) { ++completions; };
    // An entity is a tweener itself, so the tween goes into the entity's list, not the global one.
    // With a duration of 0 it completes during the call.
    auto t = QRW::tween(e, {{"x", 10}}, 0, options);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(completions, 1) << "a zero-duration tween completes exactly once";
    EXPECT_FALSE(QRW::tweener->get_hasTween()) << "an entity runs its own tweens";

    // After one update of 1 on a 2-second tween, both fields are halfway: x 5 and y 2. The second
    // update reaches the end.
    auto moving = QRW::tween(e, {{"x", 10}, {"y", 4}}, 2, {});
    QRW::elapsed = 1;
    e->updateTweens();
    EXPECT_EQ(e->x, 5);
    EXPECT_EQ(e->y, 2);
    e->updateTweens();
    EXPECT_EQ(e->x, 10);
    EXPECT_FALSE(moving->active);
}

TEST_F(UtilTest, TweenOnAnotherTweenerAndFailure) {
    // A graphic has no tweener of its own, so its tween goes into the global tweener.
    auto screenLike = std::make_shared<Graphic>();
    auto t = QRW::tween(screenLike, {{"x", 4}}, 1, {});
    EXPECT_TRUE(QRW::tweener->get_hasTween()) << "an object that is no tweener uses the global one";
    QRW::tweener->clearTweens();

    auto e = std::make_shared<Entity>();
    // "nothing" is not a property of the entity, so `QRW::tween` throws, and neither tweener is
    // left holding a half-made tween.
    EXPECT_THROW(QRW::tween(e, {{"nothing", 4}}, 1, {}), std::runtime_error);
    EXPECT_FALSE(e->get_hasTween()) << "a failed tween is not added";
    EXPECT_FALSE(QRW::tweener->get_hasTween());
}

// With a delay, `QRW::tween` returns null and puts a one-shot alarm on the global tweener. That
// alarm needs two 0.5 steps to reach 1, and only then is the tween made on the entity. One entity
// update of 0.5 on a duration of 2 then moves x a quarter of the way, to 2.5.
TEST_F(UtilTest, DelayedTweenIsMadeAfterTheDelay) {
    auto e = std::make_shared<Entity>();
    TweenOptions options;
    options.delay = 1;
    auto t = QRW::tween(e, {{"x", 10}}, 2, options);
    EXPECT_EQ(t, nullptr);
    EXPECT_FALSE(e->get_hasTween());
    QRW::elapsed = 0.5;
    QRW::tweener->updateTweens();
    EXPECT_FALSE(e->get_hasTween());
    QRW::tweener->updateTweens();
    EXPECT_TRUE(e->get_hasTween()) << "after the delay a running tween exists";
    EXPECT_FALSE(QRW::tweener->get_hasTween()) << "the one-shot alarm has gone";
    e->updateTweens();
    EXPECT_EQ(e->x, 2.5);
}

TEST_F(UtilTest, AlarmCallsBackAfterItsDelay) {
    int calls = 0;
    // The 1-second alarm sees 0.6 after the first update and 1.2 after the second, so it rings on
    // the second. As a one-shot it then leaves the global tweener.
    auto alarm = QRW::alarm(1, [&](platform::Event&) { ++calls; });
    QRW::elapsed = 0.6;
    QRW::tweener->updateTweens();
    EXPECT_EQ(calls, 0);
    QRW::tweener->updateTweens();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(QRW::tweener->get_hasTween());

    Tweener own;
    // A Persist alarm given its own tweener goes into that tweener and stays listed there.
    QRW::alarm(1, [&](platform::Event&) { ++calls; }, TweenType::Persist, &own);
    EXPECT_TRUE(own.get_hasTween());
}
