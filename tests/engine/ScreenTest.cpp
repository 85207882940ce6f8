// The screen: scales and the resize flag, rotation about the origin, the mouse in logical coordinates,
// the shake, the offset that moves the engine, and the two buffers of the software mode.
#include "EngineTestSupport.h"

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/atlas/Atlas.h"
#include "platform/Headless.h"
#include "platform/Stage.h"

#include <cmath>
#include <numbers>

using namespace quarrow;
using namespace enginetest;

namespace {

// Using-declarations lift Screen's protected state into public view so the tests can read it
// directly: the angle in radians, the two software buffers, the index of the drawing buffer and
// the shake fields.
class OpenScreen : public Screen {
public:
    using Screen::_angle;
    using Screen::_bitmap;
    using Screen::_current;
    using Screen::_shakeMagnitude;
    using Screen::_shakeTime;
    using Screen::_shakeX;
    using Screen::_shakeY;
};

// Each test starts from a reset engine state with a fresh OpenScreen installed as QRW::screen.
class ScreenTest : public CleanEngineState {
protected:
    void SetUp() override {
        CleanEngineState::SetUp();
        screen = std::make_shared<OpenScreen>();
        // The screen must be installed before any Engine is built, because the Engine constructor
        // re-initialises the screen already held here rather than making its own (checked at the
        // Engine test below).
        QRW::screen = screen;
    }
    std::shared_ptr<OpenScreen> screen;
};

} // namespace

// The full scale is the shared scale times the per-axis scale: 2 × 1.5 = 3 on x and 2 × 1 = 2 on
// y; later 2 × 0.5 = 1 on y.
TEST_F(ScreenTest, ScalesAndTheResizeFlag) {
    EXPECT_EQ(screen->get_fullScaleX(), 1);
    EXPECT_FALSE(screen->needsResize);
    screen->set_scaleX(1.5);
    screen->set_scaleY(1);
    screen->set_scale(2);
    EXPECT_EQ(screen->get_fullScaleX(), 3);
    EXPECT_EQ(screen->get_fullScaleY(), 2);
    EXPECT_TRUE(screen->needsResize);
    screen->resize();
    EXPECT_FALSE(screen->needsResize);
    // After resize clears the flag, setting values equal to the ones already held must leave it
    // clear.
    screen->set_scale(2);
    screen->set_scaleX(1.5);
    EXPECT_FALSE(screen->needsResize) << "setting a value already held changes nothing";
    screen->set_scaleY(0.5);
    EXPECT_EQ(screen->get_fullScaleY(), 1);
    EXPECT_TRUE(screen->needsResize);
}

TEST_F(ScreenTest, RotationAndOrigin) {
    screen->set_x(7);
    screen->set_y(-3);
    screen->set_originX(100);
    screen->set_originY(50);
    screen->set_scale(2);
    EXPECT_EQ(screen->matrix().tx, 7) << "with angle 0 the origin moves nothing";
    EXPECT_EQ(screen->matrix().ty, -3);

    // set_angle takes and returns degrees but stores negated radians, so 90 becomes −π/2.
    EXPECT_EQ(screen->set_angle(90), 90);
    EXPECT_DOUBLE_EQ(screen->_angle, -std::numbers::pi / 2);
    EXPECT_NEAR(screen->get_angle(), 90, 1e-12);

    // A logical point lands at rotate(S·(p − origin)) + S·origin + (x, y).
    platform::Point p(130, 70);
    // Worked example for p = (130, 70): sx = 60 and sy = 40; with cos ≈ 0 and sin = −1 this gives
    // x ≈ 40 + 207 = 247 and y ≈ −60 + 97 = 37.
    platform::Point mapped = screen->matrix().transformPoint(p);
    double sx = 2 * (p.x - 100), sy = 2 * (p.y - 50);
    double c = std::cos(screen->_angle), s = std::sin(screen->_angle);
    EXPECT_NEAR(mapped.x, c * sx - s * sy + 200 + 7, 1e-9);
    EXPECT_NEAR(mapped.y, s * sx + c * sy + 100 - 3, 1e-9);
}

TEST_F(ScreenTest, MouseInLogicalCoordinates) {
    platform::Headless::start(320, 568, nullptr);
    platform::Stage* stage = platform::Lib::stage();
    ASSERT_NE(stage, nullptr);
    // The expected values here fit (stage mouse − offset) / scale: x = (100 − 0) / 0.25 = 400 and
    // y = (50 − 568) / 0.25 = −2072.
    screen->set_scale(0.25);
    screen->set_y(568);
    stage->setMousePosition(100, 50);
    EXPECT_EQ(screen->get_mouseX(), 400);
    EXPECT_EQ(screen->get_mouseY(), -2072);

    screen->set_y(0);
    screen->set_scale(1);
    // With scale 1 and no offset, −0.5 and −1.5 truncate toward zero to 0 and −1 rather than
    // rounding down; getProperty reports the same value as a double.
    stage->setMousePosition(-0.5, -1.5);
    EXPECT_EQ(screen->get_mouseX(), 0) << "truncated toward zero";
    EXPECT_EQ(screen->get_mouseY(), -1);
    EXPECT_EQ(screen->getProperty("mouseY"), -1.0);
    // The headless platform is shut down so that later tests can start it again.
    platform::Headless::shutdown();
}

TEST_F(ScreenTest, ShakeStaysWithinItsMagnitudeAndEndsExactly) {
    // A fixed seed makes the random shake offsets the same on every run.
    platform::seedRandom(11);
    screen->set_x(10);
    screen->set_y(20);
    // At 0.1 s per update, a 1 s shake lasts about ten updates.
    QRW::elapsed = 0.1;
    screen->shake(4, 1);
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        screen->update();
        EXPECT_GE(screen->_shakeX, -4);
        EXPECT_LE(screen->_shakeX, 4);
        EXPECT_GE(screen->_shakeY, -4);
        EXPECT_LE(screen->_shakeY, 4);
        // While shaking, the reported position is the base offset plus the shake offset.
        EXPECT_EQ(screen->get_x(), 10 + screen->_shakeX);
        EXPECT_EQ(screen->get_y(), 20 + screen->_shakeY);
        moved = moved || screen->_shakeX != 0;
    }
    EXPECT_TRUE(moved);
    // The time runs out within a step (sums of 0.1 s need not reach 1 s exactly); the offsets stay
    // applied during that update and go at the next.
    for (int i = 0; i < 2 && screen->_shakeTime > 0; ++i) screen->update();
    EXPECT_EQ(screen->_shakeTime, 0);
    screen->update();
    EXPECT_EQ(screen->get_x(), 10);
    EXPECT_EQ(screen->get_y(), 20);
    EXPECT_EQ(screen->_shakeX, 0);
}

TEST_F(ScreenTest, ShakeKeepsTheLongerTimeAndTheNewMagnitude) {
    // The second call is shorter, so the remaining time stays at 1 s, but its magnitude 2 replaces
    // 4.
    screen->shake(4, 1);
    screen->shake(2, 0.5);
    EXPECT_EQ(screen->_shakeTime, 1);
    EXPECT_EQ(screen->_shakeMagnitude, 2);
    screen->shakeStop();
    EXPECT_EQ(screen->_shakeTime, 0);

    QRW::elapsed = 0.1;
    // A magnitude of zero or below must never move the screen, even while shake time remains.
    for (int magnitude : {0, -3}) {
        screen->shake(magnitude, 0.5);
        for (int i = 0; i < 5; ++i) {
            screen->update();
            EXPECT_EQ(screen->get_x(), 0) << magnitude;
            EXPECT_EQ(screen->get_y(), 0) << magnitude;
        }
    }
}

TEST_F(ScreenTest, OffsetMovesTheEngineOnlyOnChange) {
    auto engine = std::make_shared<Engine>(100, 100);
    EXPECT_EQ(QRW::screen, screen) << "the engine re-initialises the existing screen";
    screen->set_x(5);
    screen->set_y(-6);
    EXPECT_EQ(engine->x, 5);
    EXPECT_EQ(engine->y, -6);
    // Writing the engine's x directly and then setting the screen's x to the value it already
    // holds pushes nothing, so 99 survives.
    engine->x = 99;
    screen->set_x(5);
    EXPECT_EQ(engine->x, 99);
    // Setting a property by name returns true when the name is known; −2.7 truncates to −2, and
    // because that is a change it reaches the engine.
    EXPECT_TRUE(screen->setProperty("x", -2.7));
    EXPECT_EQ(screen->get_x(), -2) << "by name the offset truncates toward zero";
    EXPECT_EQ(engine->x, -2);
}

TEST_F(ScreenTest, BuffersOfTheSoftwareMode) {
    platform::Stage stage(16, 16, 0x123456);
    QRW::stage = &stage;
    QRW::renderMode = RenderMode::BUFFER;
    QRW::width = 8;
    QRW::height = 6;
    QRW::bounds = platform::Rectangle(0, 0, 8, 6);
    // In buffer mode, resize builds two 8×6 bitmaps sized from QRW::width and QRW::height.
    screen->resize();
    ASSERT_EQ(screen->_bitmap.size(), 2u);
    for (const auto& bitmap : screen->_bitmap) {
        EXPECT_EQ(bitmap->bitmapData->width(), 8);
        EXPECT_EQ(bitmap->bitmapData->height(), 6);
        EXPECT_EQ(bitmap->pixelSnapping, platform::PixelSnapping::NEVER);
        EXPECT_TRUE(bitmap->smoothing);
    }
    // QRW::buffer is the bitmap being drawn into; at the start that is bitmap 0, which is also the
    // shown one.
    EXPECT_EQ(QRW::buffer, screen->_bitmap[0]->bitmapData);
    EXPECT_TRUE(screen->_bitmap[0]->visible);
    EXPECT_FALSE(screen->_bitmap[1]->visible);

    // swap moves drawing to the other buffer.
    screen->swap();
    EXPECT_EQ(QRW::buffer, screen->_bitmap[1]->bitmapData);
    // refresh fills the drawing buffer with the stage colour, here checked as opaque at the far
    // corner (7, 5).
    screen->refresh();
    EXPECT_EQ(QRW::buffer->getPixel32(7, 5), 0xFF123456u);
    // redraw shows the buffer just drawn, bitmap 1, and hides the other.
    screen->redraw();
    EXPECT_TRUE(screen->_bitmap[1]->visible);
    EXPECT_FALSE(screen->_bitmap[0]->visible);
    screen->swap();
    EXPECT_EQ(QRW::buffer, screen->_bitmap[0]->bitmapData);

    screen->set_smoothing(false);
    EXPECT_FALSE(screen->get_smoothing());
    EXPECT_FALSE(screen->_bitmap[1]->smoothing);

    std::shared_ptr<Image> shot = screen->capture();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->blit) << "a software image";
    EXPECT_EQ(shot->get_width(), 8);
    EXPECT_EQ(shot->get_height(), 6);

    // A reference to the old bitmap is kept so its disposal can be checked after resize replaces
    // both buffers and resets _current to 0.
    auto old = screen->_bitmap[0];
    screen->resize();
    EXPECT_TRUE(old->bitmapData->disposed()) << "a resize replaces the buffers";
    EXPECT_EQ(screen->_current, 0);
    // The stage is a local variable, so the global pointer is cleared before it is destroyed.
    QRW::stage = nullptr;
}

TEST_F(ScreenTest, HardwareModeHasNoBuffers) {
    try {
        screen->capture();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Screen.capture only supported with buffer rendering");
    }
    // Without buffers, smoothing reads and writes Atlas::smooth; it is reset afterwards so the
    // change cannot reach other tests.
    EXPECT_FALSE(screen->get_smoothing()) << "the atlases' default smoothing, off at start-up";
    screen->set_smoothing(true);
    EXPECT_TRUE(Atlas::smooth);
    EXPECT_TRUE(screen->get_smoothing());
    Atlas::smooth = false;

    QRW::width = 8;
    QRW::height = 6;
    // In hardware mode, resize makes no bitmaps, swap, redraw and refresh change nothing, and
    // QRW::buffer stays null, but the width is still updated.
    screen->resize();
    EXPECT_TRUE(screen->_bitmap.empty());
    screen->swap();
    screen->redraw();
    screen->refresh();
    EXPECT_EQ(QRW::buffer, nullptr);
    EXPECT_EQ(screen->width, 8);
}

TEST_F(ScreenTest, ColourIsTheStageBackground) {
    // With no stage, get_color returns 0; once a stage exists it reads and writes that stage's
    // background colour.
    EXPECT_EQ(screen->get_color(), 0) << "no stage yet";
    platform::Stage stage(4, 4, 0x333333);
    QRW::stage = &stage;
    EXPECT_EQ(screen->get_color(), 0x333333);
    EXPECT_EQ(screen->set_color(0xABCDEF), 0xABCDEF);
    EXPECT_EQ(stage.color, 0xABCDEFu);
    QRW::stage = nullptr;
}

namespace {
// Lights one pixel of the software buffer.
class OnePixel : public Graphic {
public:
    // Setting blit makes the scene draw this graphic into the software buffer.
    OnePixel() { blit = true; }
    void render(platform::BitmapData& target, const platform::Point&, const platform::Point&) override {
        // The render ignores both points and always lights pixel (5, 5).
        target.setPixel32(5, 5, 0xFFFFFFFF);
    }
};
} // namespace

TEST_F(ScreenTest, FiltersGoOnTheScreensDisplayObjectAndShowInTheSoftwareMode) {
    // With a horizontal blur of 3 and a vertical blur of 1, the white pixel spreads across x 4 to
    // 6 at about 255 / 3 ≈ 85 per channel, while (7, 5) and (5, 6) stay black.
    auto blur = std::make_shared<platform::BlurFilter>(3, 1, 1);
    screen->addFilter({blur});
    ASSERT_EQ(screen->sprite()->filters.size(), 1u);
    EXPECT_EQ(screen->sprite()->filters[0], blur);

    platform::Headless::start(32, 16, nullptr, 60, 0x000000);
    auto engine = std::make_shared<Engine>(32, 16, 60, false, RenderMode::BUFFER);
    engine->attach();
    auto scene = std::make_shared<Scene>();
    scene->addGraphic(std::make_shared<OnePixel>());
    QRW::set_scene(scene);
    platform::Headless::step(2);
    auto frame = platform::Headless::capture();
    for (int x : {4, 5, 6})
        EXPECT_NEAR(static_cast<int>(frame->getPixel32(x, 5) & 0xFF), 85, 1) << "x " << x;
    EXPECT_EQ(frame->getPixel32(7, 5), 0xFF000000u);
    EXPECT_EQ(frame->getPixel32(5, 6), 0xFF000000u);

    // An empty filter list removes the blur, so the next frame shows the pixel at full white
    // again.
    screen->addFilter({});
    platform::Headless::step();
    EXPECT_EQ(platform::Headless::capture()->getPixel32(5, 5), 0xFFFFFFFFu);
    // The engine is released before the platform shuts down.
    engine.reset();
    platform::Headless::shutdown();
}
