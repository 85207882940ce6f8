// Particle emitters: motion over the lifetime, particles of a fixed seed with their positions, alpha and
// colour, frame choice in both drawing paths, the random numbers each emission draws, recycling of
// records, gravity per drawing pass, tile placement, type settings, and the degenerate cases (no
// lifetime, no frames, frames the source does not have) that must stay finite and harmless.
#include "engine/graphics/Emitter.h"

#include "GraphicsTestSupport.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/utils/Ease.h"
#include "platform/Lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quarrow;
using platform::BitmapData;
using platform::Point;

namespace {

// Lifts the protected frame table, frame count and last computed particle position into the public
// part, and inherits every constructor, so the tests can read the emitter's state directly.
class OpenEmitter : public Emitter {
public:
    using Emitter::_frameCount;
    using Emitter::_frames;
    using Emitter::_p;
    using Emitter::Emitter;
};

/// Frame k of this 10 × 2 strip of 2 × 2 frames is opaque in COLOURS[k].
const std::uint32_t COLOURS[5] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000};
// Five 2 × 2 frames side by side, frame k at x = 2k in COLOURS[k]. Software drawing shows the
// chosen frame by the colour it leaves, and hardware drawing by a source x of 2k.
std::shared_ptr<BitmapData> strip() {
    auto bitmap = std::make_shared<BitmapData>(10, 2, true, 0);
    for (int k = 0; k < 5; ++k)
        bitmap->fillRect(platform::Rectangle(2 * k, 0, 2, 2), COLOURS[k]);
    return bitmap;
}

// Runs in buffer mode from the base class; a test that needs hardware drawing switches
// QRW::renderMode itself.
class EmitterTest : public gfxtest::BufferModeTest {
protected:
    void SetUp() override {
        BufferModeTest::SetUp();
        // Every test starts from the same seed, so the numbers each emission draws can be
        // predicted by drawing them ahead and seeding again.
        QRW::set_randomSeed(12345);
    }
    /// Where the only live particle is drawn (before centring) at lifetime time.
    static Point positionAt(OpenEmitter& emitter, double time, Point point = Point(),
                            Point camera = Point()) {
        // Only the head of the live list gets the time. With several particles the callback runs
        // once for each, and the result is whichever one was visited last.
        emitter.firstParticle()->_time = time;
        // NaN stays in place if the callback never runs, so any comparison against it fails.
        Point at(NAN, NAN);
        // renderParticle leaves the computed position in _p before calling back, so the callback
        // just copies it.
        emitter.renderParticle([&](ParticleType&, double, double) { at = emitter._p; }, point, camera);
        return at;
    }
    /// The tile records queued on the active texture (smoothed batch), 14 numbers each.
    static std::vector<std::vector<double>> tiles() {
        // Returns an empty list when no atlas is active. The bound i + 14 <= index skips a
        // trailing partial record.
        std::vector<std::vector<double>> out;
        auto data = AtlasData::get_active();
        if (!data) return out;
        for (int i = 0; i + 14 <= data->smoothDataIndex(); i += 14)
            out.emplace_back(data->smoothData().begin() + i, data->smoothData().begin() + i + 14);
        return out;
    }
    /// The live list is consistent: count, back links and no record twice.
    static void checkLists(const Emitter& e) {
        // Walks the live list, checking that each back link names the record before it and that
        // the walk's length matches particleCount.
        int n = 0;
        const Particle* prev = nullptr;
        for (const Particle* p = e.firstParticle(); p; p = p->_next, ++n) {
            EXPECT_EQ(p->_prev, prev);
            prev = p;
        }
        EXPECT_EQ(n, e.particleCount);
        // Records on the free list must keep no back link.
        for (const Particle* p = e.firstFree(); p; p = p->_next)
            EXPECT_EQ(p->_prev, nullptr);
    }
};

} // namespace

TEST_F(EmitterTest, ParticlesTravelFromTheirEmissionPointOverTheirLifetime) {
    // setMotion takes angle, distance, duration, three ranges, the ease and the backwards flag.
    // The angle is in degrees with screen y pointing down, so 90 moves toward negative y.
    struct Case {
        const char* name;
        double angle;
        EaseFunction ease;
        bool backwards;
        double time;
        Point expected; // from the emission point
    };
    for (const Case& c : {
             // Each expectation is distance × eased progress along the angle. For example, quadIn
             // at 0.5 gives 0.25, so 100 × 0.25 = 25 upward. Backwards runs from the full distance
             // at time 0 to the emission point at time 1.
             Case{"up, halfway", 90, nullptr, false, 0.5, {0, -50}},
             Case{"right, a quarter", 0, nullptr, false, 0.25, {25, 0}},
             Case{"left, halfway", 180, nullptr, false, 0.5, {-50, 0}},
             Case{"backwards at the start", 90, nullptr, true, 0, {0, -100}},
             Case{"backwards at the end", 90, nullptr, true, 1, {0, 0}},
             Case{"eased", 90, Ease::quadIn, false, 0.5, {0, -25}},
         }) {
        SCOPED_TRACE(c.name);
        OpenEmitter emitter(std::make_shared<BitmapData>(4, 4));
        emitter.newType("spark")->setMotion(c.angle, 100, 1, 0, 0, 0, c.ease, c.backwards);
        emitter.emit("spark", 0, 0);
        Point at = positionAt(emitter, c.time);
        // The tolerance absorbs values like the cosine of 90° in radians, which is about 6e-17
        // rather than 0.
        EXPECT_NEAR(at.x, c.expected.x, 1e-9);
        EXPECT_NEAR(at.y, c.expected.y, 1e-9);
    }

    // The origin: point + offset − camera × scroll, plus the emission point.
    OpenEmitter emitter(std::make_shared<BitmapData>(4, 4));
    // With a camera of (2, 2) and a scroll of 0.5, the camera term is 1 on each axis.
    emitter.set_x(3);
    emitter.set_y(4);
    emitter.scrollX = emitter.scrollY = 0.5;
    // A duration of 2 makes a time of 1 halfway, so the (30, 40) vector adds (15, 20). That gives
    // x = 10 + 3 − 1 + 1 + 15 = 28 and y = 20 + 4 − 1 + 1 + 20 = 44.
    emitter.newType("drift")->setMotionVector(30, 40, 2);
    emitter.emit("drift", 1, 1);
    Point at = positionAt(emitter, 1, Point(10, 20), Point(2, 2));
    EXPECT_NEAR(at.x, 10 + 3 - 1 + 1 + 15, 1e-9);
    EXPECT_NEAR(at.y, 20 + 4 - 1 + 1 + 20, 1e-9);
}

TEST_F(EmitterTest, ParticlesOfAFixedSeedFollowTheirDrawsInPositionAlphaAndColour) {
    // The numbers the three emissions will draw, four each.
    std::vector<double> r;
    // Draws the twelve numbers, then reseeds so the three emissions draw exactly these again.
    // Within each emission of four, the formulas below use them in order for duration, angle,
    // distance and gravity.
    for (int i = 0; i < 12; ++i)
        r.push_back(QRW::get_random());
    QRW::set_randomSeed(12345);

    // In hardware mode the particles are queued as tiles on the active atlas instead of drawn into
    // a bitmap.
    QRW::renderMode = RenderMode::HARDWARE;
    OpenEmitter emitter(ImageType::fromBitmapData(std::make_shared<BitmapData>(4, 4, true, ~0u)));
    auto type = emitter.newType("sparkle");
    // Base values plus range × draw: duration 2 + r, angle 45 + 90r, distance 20 + 10r, and
    // gravity 0 + 4r.
    type->setMotion(45, 20, 2, 90, 10, 1).setGravity(0, 4);
    type->setAlpha(1, 0.2, Ease::quadOut).setColor(0xFFFFFF, 0x336699);
    const Point at[3] = {{0, 0}, {50, 10}, {-20, 30}};
    for (const Point& p : at)
        emitter.emit("sparkle", p.x, p.y);

    // One update advances every particle by 0.6 seconds. The render point of (100, 100) is added
    // to each origin.
    QRW::elapsed = 0.6;
    emitter.update();
    emitter.renderAtlas(0, Point(100, 100), Point());
    auto records = tiles();
    ASSERT_EQ(records.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const double* d = &r[static_cast<std::size_t>(4 * k)];
        double duration = 2 + 1 * d[0];
        // Degrees become radians with the sign flipped for the downward y axis, matching the −π/2
        // stored for 90 in TypeSettings.
        double angle = (45 + 90 * d[1]) * std::numbers::pi / -180;
        double distance = 20 + 10 * d[2];
        // Progress is time over duration; a duration of 2.5 gives 0.6 / 2.5 = 0.24.
        double t = 0.6 / duration;
        // No gravity term appears here: this pass draws with the gravity displacement held from
        // emission, which starts at 0.
        double x = 100 + at[k].x + std::cos(angle) * distance * t;
        double y = 100 + at[k].y + std::sin(angle) * distance * t;
        // Emission puts each record at the head of the live list, so the last emitted is queued
        // first.
        const std::vector<double>& tile = records[static_cast<std::size_t>(2 - k)]; // newest first
        EXPECT_EQ(tile[0], std::floor(x));
        EXPECT_EQ(tile[1], std::floor(y));
        // Alpha moves from start to end by the quadOut-eased progress. Colour below has no ease
        // and moves linearly toward 0x33, 0x66 and 0x99 over 255.
        EXPECT_NEAR(tile[13], 1 + (0.2 - 1) * Ease::quadOut(t), 1e-12);
        EXPECT_NEAR(tile[10], 1 + (0x33 / 255.0 - 1) * t, 1e-12);
        EXPECT_NEAR(tile[11], 1 + (0x66 / 255.0 - 1) * t, 1e-12);
        EXPECT_NEAR(tile[12], 1 + (0x99 / 255.0 - 1) * t, 1e-12);
    }
    // Gravity was drawn too: the pass added gravity × progress to each displacement.
    Particle* oldest = emitter.firstParticle()->_next->_next;
    // The oldest record sits third from the head. Its gravity is 4 × r[3], the fourth draw of the
    // first emission.
    EXPECT_NEAR(oldest->_gravity, 4 * r[3], 1e-12);
}

TEST_F(EmitterTest, SoftwareParticlesAreTintedByAlphaAndColour) {
    OpenEmitter emitter(std::make_shared<BitmapData>(4, 4, true, ~0u));
    emitter.newType("fade")->setMotion(0, 0, 1).setAlpha(1, 0).setColor(0xFFFFFF, 0xFF0000);
    emitter.newType("plain")->setMotion(0, 0, 1);
    emitter.emit("fade", 2, 2);
    // Setting the time to half of a 1-second life stands in for an update: alpha 1 → 0 gives 0.5,
    // and white → red gives green and blue of 0.5.
    emitter.firstParticle()->_time = 0.5;
    BitmapData target(8, 8, true, 0);
    emitter.render(target, Point(), Point());
    // Alpha 0.5, colour (1, 0.5, 0.5) of white; the frame is centred on the particle.
    std::uint32_t p = target.getPixel32(1, 1);
    // The target starts transparent, so the half alpha shows up as about 128 in the stored alpha
    // byte.
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1);
    EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 128, 1);
    // The 4 × 4 frame centred on (2, 2) covers 0 … 3; pixel (4, 4) lies outside it.
    EXPECT_EQ(target.getPixel32(4, 4), 0u);

    // Without alpha or colour settings a particle is copied unchanged.
    emitter.clear();
    emitter.emit("plain", 2, 2);
    target.fillRect(target.rect(), 0);
    emitter.render(target, Point(), Point());
    EXPECT_EQ(target.getPixel32(0, 0), ~0u);
    EXPECT_EQ(target.getPixel32(3, 3), ~0u);
}

TEST_F(EmitterTest, FramesAreChosenByTheEasedProgress) {
    // The frame index is the eased progress times the list length, rounded down. For example, 0.4
    // × 2 = 0.8 picks entry 0 (frame 3), and 0.5 × 2 = 1 picks entry 1 (frame 4).
    auto overshoot = [](double) { return 1.2; };
    struct Case {
        const char* name;
        std::vector<int> frames;
        EaseFunction ease;
        double time;
        int software; // frame id shown, −1 for nothing
        int hardware;
    };
    for (const Case& c : {
             Case{"first half", {3, 4}, nullptr, 0.4, 3, 3},
             Case{"second half", {3, 4}, nullptr, 0.5, 4, 4},
             Case{"overshoot", {3, 4}, overshoot, 0.5, 0, 3},
             Case{"no list", {}, nullptr, 0.7, 0, 0},
             Case{"beyond the source", {7}, nullptr, 0.5, -1, -1},
         }) {
        SCOPED_TRACE(c.name);
        // Software: the colour at the particle tells the frame.
        QRW::renderMode = RenderMode::BUFFER;
        OpenEmitter soft(strip(), 2, 2);
        soft.newType("f", std::make_shared<std::vector<int>>(c.frames))->setMotion(0, 0, 1, 0, 0, 0, c.ease);
        // Emitting at (1, 1) centres the 2 × 2 frame over pixels (0, 0) to (1, 1), so pixel (0, 0)
        // carries the frame's colour.
        soft.emit("f", 1, 1);
        soft.firstParticle()->_time = c.time;
        BitmapData target(4, 4, true, 0);
        soft.render(target, Point(), Point());
        EXPECT_EQ(target.getPixel32(0, 0), c.software < 0 ? 0u : COLOURS[c.software]);

        // Hardware: the tile's source rectangle tells the frame.
        QRW::renderMode = RenderMode::HARDWARE;
        // Dropping the active atlas keeps the tiles of earlier cases out of this case's records.
        AtlasData::set_active(nullptr);
        OpenEmitter hard(ImageType::fromBitmapData(strip()), 2, 2);
        hard.newType("f", std::make_shared<std::vector<int>>(c.frames))->setMotion(0, 0, 1, 0, 0, 0, c.ease);
        hard.emit("f", 1, 1);
        hard.firstParticle()->_time = c.time;
        hard.renderAtlas(0, Point(), Point());
        auto records = tiles();
        if (c.hardware < 0) {
            EXPECT_TRUE(records.empty());
        } else {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0][2], 2 * c.hardware);
        }
    }
}

TEST_F(EmitterTest, EmissionsDrawFourNumbersAndRectanglesTwoMore) {
    OpenEmitter emitter(std::make_shared<BitmapData>(4, 4));
    emitter.newType("p")->setMotion(10, 10, 1, 5, 5, 1);
    // Runs the generator forward by the given count and restores the seed, giving the seed an
    // emission should leave without disturbing the sequence.
    auto seedAfter = [](int draws) {
        int saved = QRW::_seed;
        for (int i = 0; i < draws; ++i)
            QRW::get_random();
        int after = QRW::_seed;
        QRW::_seed = saved;
        return after;
    };
    int expected = seedAfter(4);
    emitter.emit("p");
    EXPECT_EQ(QRW::_seed, expected);
    expected = seedAfter(4);
    emitter.emitInCircle("p", 0, 0, 10); // its own two numbers come from the platform
    EXPECT_EQ(QRW::_seed, expected);
    expected = seedAfter(6);
    // A rectangle emission draws two more numbers for its point, which lands in [10, 40] × [20,
    // 60], edges included.
    Particle* p = emitter.emitInRectangle("p", 10, 20, 30, 40);
    EXPECT_EQ(QRW::_seed, expected);
    EXPECT_GE(p->_x, 10);
    EXPECT_LE(p->_x, 40);
    EXPECT_GE(p->_y, 20);
    EXPECT_LE(p->_y, 60);

    // A circle's point lies within its radius.
    for (int i = 0; i < 50; ++i) {
        Particle* q = emitter.emitInCircle("p", 5, 5, 3);
        // The distance is strictly less than the radius, so no point lands on the edge.
        EXPECT_LT(std::hypot(q->_x - 5, q->_y - 5), 3);
    }

    // An unknown type changes nothing, not even the seed.
    int seed = QRW::_seed, count = emitter.particleCount;
    // The lookup fails before any draw, so neither the seed nor the count changes.
    try {
        emitter.emit("nothing");
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Particle type \"nothing\" does not exist.");
    }
    EXPECT_THROW(emitter.emitInRectangle("nothing", 0, 0, 1, 1), std::invalid_argument);
    EXPECT_EQ(emitter.particleCount, count);
    EXPECT_EQ(QRW::_seed, seed);
}

TEST_F(EmitterTest, RecordsAreReusedLastInFirstOut) {
    OpenEmitter emitter(std::make_shared<BitmapData>(4, 4));
    emitter.newType("p")->setMotion(0, 0, 1);
    // Each emission goes to the head, giving c → b → a.
    Particle* a = emitter.emit("p");
    Particle* b = emitter.emit("p");
    Particle* c = emitter.emit("p");
    EXPECT_EQ(emitter.firstParticle(), c);
    EXPECT_EQ(c->_next, b);
    EXPECT_EQ(b->_next, a);
    checkLists(emitter);

    emitter.clear();
    EXPECT_EQ(emitter.particleCount, 0);
    EXPECT_EQ(emitter.firstParticle(), nullptr);
    EXPECT_EQ(emitter.firstFree(), a); // the last of the live list heads the free list
    checkLists(emitter);
    // Reuse after clear hands out a, then b, in the order the free list holds them.
    EXPECT_EQ(emitter.emit("p"), a);
    EXPECT_EQ(emitter.emit("p"), b);

    // Expiry: the middle one ends first and is the next to be reused.
    emitter.clear();
    Particle* x = emitter.emit("p");
    Particle* y = emitter.emit("p");
    Particle* z = emitter.emit("p");
    // A time equal to the duration ends the particle: y reaches 0.5 and goes, while x and z, with
    // a duration of 1, stay linked to each other.
    y->_duration = 0.5;
    QRW::elapsed = 0.5;
    emitter.update();
    EXPECT_EQ(emitter.particleCount, 2);
    EXPECT_EQ(z->_next, x);
    EXPECT_EQ(x->_prev, z);
    checkLists(emitter);
    EXPECT_EQ(emitter.emit("p"), y);

    // A lifetime of 0 or less ends at the next update, even a step of 0.
    emitter.clear();
    // setMotion on the type affects only later emissions. A duration of 0 expires even when
    // elapsed is 0.
    emitter.setMotion("p", 0, 0, 0);
    emitter.emit("p");
    QRW::elapsed = 0;
    emitter.update();
    EXPECT_EQ(emitter.particleCount, 0);

    // The fixed step counts a frame of the assigned rate.
    emitter.setMotion("p", 0, 0, 0.05);
    emitter.emit("p");
    // With a fixed step of 1/30 ≈ 0.033 s, one update leaves a 0.05 s particle alive, and the
    // second reaches 0.067 s and ends it.
    QRW::fixed = true;
    QRW::assignedFrameRate = 30;
    emitter.update();
    EXPECT_EQ(emitter.particleCount, 1);
    emitter.update();
    EXPECT_EQ(emitter.particleCount, 0);
}

TEST_F(EmitterTest, GravityGrowsOncePerDrawingPassOfAnActiveEmitter) {
    OpenEmitter emitter(std::make_shared<BitmapData>(4, 4));
    emitter.newType("p")->setMotion(0, 0, 1).setGravity(10);
    Particle* p = emitter.emit("p");
    // Each pass draws with the stored gravity offset times progress, then adds gravity × progress.
    // At 0.25 it draws 0 and stores 2.5; at 0.5 it draws 2.5 × 0.5 = 1.25 and stores 2.5 + 5 =
    // 7.5.
    EXPECT_EQ(positionAt(emitter, 0.25).y, 0); // drawn with the emission value
    EXPECT_DOUBLE_EQ(p->_moveY, 2.5);
    EXPECT_DOUBLE_EQ(positionAt(emitter, 0.5).y, 1.25);
    EXPECT_DOUBLE_EQ(p->_moveY, 7.5);

    // A paused emitter still draws (7.5 × 0.5 = 3.75) but stops the offset from growing.
    emitter.pause();
    EXPECT_DOUBLE_EQ(positionAt(emitter, 0.5).y, 3.75);
    EXPECT_DOUBLE_EQ(p->_moveY, 7.5);
    emitter.resume();
    EXPECT_TRUE(emitter.active);
}

TEST_F(EmitterTest, TilesGoToTheScaledCornerAndFramesAreCentredInSoftware) {
    QRW::screen = std::make_shared<Screen>();
    QRW::screen->set_scale(2);
    QRW::renderMode = RenderMode::HARDWARE;
    OpenEmitter hard(ImageType::fromBitmapData(std::make_shared<BitmapData>(16, 16, true, ~0u)));
    hard.newType("p")->setMotion(0, 0, 1);
    hard.emit("p", 10.6, 20.2);
    hard.renderAtlas(0, Point(), Point());
    auto records = tiles();
    ASSERT_EQ(records.size(), 1u);
    // Tiles are not centred: 10.6 × 2 = 21.2 rounds down to 21, and 20.2 × 2 = 40.4 to 40. Next
    // come the 16 × 16 source rectangle, the values 2, 0, 0, 2 for the scale of 2, and then colour
    // and alpha of 1.
    EXPECT_EQ(records[0], (std::vector<double>{21, 40, 0, 0, 16, 16, 2, 0, 0, 2, 1, 1, 1, 1}));

    QRW::renderMode = RenderMode::BUFFER;
    OpenEmitter soft(std::make_shared<BitmapData>(16, 16, true, ~0u));
    soft.newType("p")->setMotion(0, 0, 1);
    soft.emit("p", 10.6, 20.2);
    BitmapData target(32, 32, true, 0);
    soft.render(target, Point(), Point());
    // Software drawing subtracts half the 16-pixel frame: 10.6 − 8 = 2.6 and 20.2 − 8 = 12.2.
    EXPECT_NEAR(soft._p.x, 2.6, 1e-12);
    EXPECT_NEAR(soft._p.y, 12.2, 1e-12);
}

TEST_F(EmitterTest, TypeSettings) {
    OpenEmitter emitter(std::make_shared<BitmapData>(8, 4), 4, 4);
    auto type = emitter.newType("p");
    // A new type shows the first 4 × 4 cell of the 8 × 4 source, with frame list {0}, full alpha
    // and no tint buffer yet.
    EXPECT_EQ(type->_frame, platform::Rectangle(0, 0, 4, 4));
    EXPECT_EQ(*type->_frames, std::vector<int>{0});
    EXPECT_EQ(type->_alpha, 1);
    EXPECT_EQ(type->_buffer, nullptr);

    // Both ends are clamped to 0 … 1: 1.5 becomes 1 and −1 becomes 0, so the range is 0 − 1 = −1.
    // An alpha setting also creates the frame-sized buffer.
    emitter.setAlpha("p", 1.5, -1);
    EXPECT_EQ(type->_alpha, 1);
    EXPECT_EQ(type->_alphaRange, -1);
    ASSERT_TRUE(type->_buffer);
    EXPECT_EQ(type->_bufferRect, platform::Rectangle(0, 0, 4, 4));
    auto buffer = type->_buffer;
    // Only the low 24 bits count: FF, 80, 00 give 1, 128/255 and 0. Each range is the end minus
    // the start.
    emitter.setColor("p", 0xFFFF8000, 0);
    EXPECT_EQ(type->_red, 1);
    EXPECT_EQ(type->_green, 128 / 255.0);
    EXPECT_EQ(type->_blue, 0);
    EXPECT_EQ(type->_redRange, -1);
    EXPECT_EQ(type->_greenRange, -128 / 255.0);
    EXPECT_EQ(type->_blueRange, 0);
    EXPECT_EQ(type->_buffer, buffer); // made once

    // The degrees are converted and negated, so 90 and 180 become −π/2 and −π.
    emitter.setMotion("p", 90, 10, 2, 180, 1, 0.5, nullptr, true);
    EXPECT_DOUBLE_EQ(type->_angle, -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(type->_angleRange, -std::numbers::pi);
    EXPECT_TRUE(type->_backwards);
    // The vector (0, −5) gives an angle of −π/2 and a distance of 5, while the backwards flag set
    // earlier stays.
    type->setMotionVector(0, -5, 1);
    EXPECT_DOUBLE_EQ(type->_angle, -std::numbers::pi / 2);
    EXPECT_EQ(type->_distance, 5);
    EXPECT_TRUE(type->_backwards); // kept
    emitter.setGravity("p", 3, 1);
    EXPECT_EQ(type->_gravity, 3);

    // Setters on an unknown name return nullptr rather than throwing, unlike emit and newType.
    EXPECT_EQ(emitter.setMotion("q", 1, 1, 1), nullptr);
    EXPECT_EQ(emitter.setGravity("q"), nullptr);
    EXPECT_EQ(emitter.setAlpha("q"), nullptr);
    EXPECT_EQ(emitter.setColor("q"), nullptr);
    try {
        emitter.newType("p");
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot add multiple particle types of the same name");
    }
    EXPECT_EQ(emitter.getType("p"), type);

    // The frame list given is shared, not copied.
    auto frames = std::make_shared<std::vector<int>>(std::vector<int>{1});
    EXPECT_EQ(emitter.newType("shared", frames)->_frames, frames);
}

TEST_F(EmitterTest, RegionSourcesAreCutIntoFramesRowByRow) {
    QRW::renderMode = RenderMode::HARDWARE;
    OpenEmitter emitter(ImageType::fromBitmapData(std::make_shared<BitmapData>(7, 5)), 2, 2);
    EXPECT_FALSE(emitter.blit);
    // A 7 × 5 source in 2 × 2 frames holds 3 × 2 = 6 ids. The walk still steps x through 0, 2, 4
    // and 6 on the first row, so id 3 is the clipped column at x = 6, and ids 4 and 5 start the
    // second row.
    EXPECT_EQ(emitter._frameCount, 6); // partial cells are dropped
    ASSERT_EQ(emitter._frames.size(), 6u);
    EXPECT_EQ(emitter._frames[1]->rect(), platform::Rectangle(2, 0, 2, 2));
    // The walk wraps only once it has passed the width, as software drawing does with the same ids.
    EXPECT_EQ(emitter._frames[3]->rect(), platform::Rectangle(6, 0, 1, 2));
    EXPECT_EQ(emitter._frames[4]->rect(), platform::Rectangle(0, 2, 2, 2));

    // A bitmap source switches to software drawing.
    emitter.setSource(ImageType(ImageType::Value::Left(std::make_shared<BitmapData>(4, 4))));
    EXPECT_TRUE(emitter.blit);
    EXPECT_EQ(emitter._frameCount, 1);
}

TEST_F(EmitterTest, DegenerateParticlesStayFiniteAndHarmless) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        SCOPED_TRACE(static_cast<int>(mode));
        QRW::renderMode = mode;
        // Each mode starts without queued tiles, so tiles() sees only this emitter.
        AtlasData::set_active(nullptr);
        OpenEmitter emitter(ImageType::fromBitmapData(strip()), 2, 2);
        auto noLife = emitter.newType("no life", std::make_shared<std::vector<int>>(std::vector<int>{2}));
        // A duration of 0 with a −1 range makes every progress-based term divide by zero or less.
        // Gravity, alpha and colour are set so each of those terms is exercised.
        noLife->setMotion(90, 100, 0, 0, 0, -1).setGravity(10).setAlpha(1, 0).setColor(0xFFFFFF, 0);
        auto emptied = emitter.newType("emptied", std::make_shared<std::vector<int>>(std::vector<int>{1}));
        emptied->setMotion(0, 5, 1);
        auto huge = emitter.newType("huge", std::make_shared<std::vector<int>>(std::vector<int>{1, 2}));
        // An ease of 1e300 makes the frame index far past the two-entry list.
        huge->setMotion(0, 5, 1, 0, 0, 0, [](double) { return 1e300; });
        emitter.emit("no life");
        emitter.emit("emptied");
        emitter.emit("huge");
        // The list is shared with the type, so clearing it empties the type's frames after
        // emission.
        emptied->_frames->clear(); // emptied through the shared list after construction

        int passes = 0;
        emitter.renderParticle(
            [&](ParticleType&, double t, double td) {
                ++passes;
                EXPECT_FALSE(std::isnan(t));
                EXPECT_FALSE(std::isnan(td));
                EXPECT_TRUE(std::isfinite(emitter._p.x) && std::isfinite(emitter._p.y));
            },
            Point(), Point());
        // One callback per live particle, each with finite numbers.
        EXPECT_EQ(passes, 3);
        BitmapData target(16, 16, true, 0);
        emitter.render(target, Point(), Point());
        emitter.renderAtlas(0, Point(), Point());
        for (const auto& tile : tiles())
            for (double v : tile)
                EXPECT_FALSE(std::isnan(v));
        QRW::elapsed = 0;
        emitter.update();
        // Only the record without a lifetime expires at a step of 0.
        EXPECT_EQ(emitter.particleCount, 2); // the one without a lifetime is gone
    }

    // A source without area has no frames.
    QRW::renderMode = RenderMode::BUFFER;
    // A negative frame width over a 1 × 1 source yields no frames. An alpha setting still builds
    // the buffer, and rendering leaves the target untouched.
    OpenEmitter empty(std::make_shared<BitmapData>(1, 1), -3, 0);
    EXPECT_EQ(empty._frameCount, 0);
    empty.newType("p")->setAlpha(1, 0);
    empty.emit("p");
    BitmapData target(4, 4, true, 0);
    empty.render(target, Point(), Point());
    EXPECT_EQ(target.getPixel32(0, 0), 0u);
}
