// The shared sparkle effect: frame sizes per screen scale, what one burst emits and draws from the seeded
// generator, the bursts of cleared pieces, and nothing left over when the game scene ends.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/graphics/Emitter.h"
#include "game/ParticleManager.h"

using namespace gametest;
using quarrow::QRW;
using tessolin::Main;
using tessolin::ParticleManager;

namespace {

// Each test drives ParticleManager either as a standalone object or through Main::sparkle, the
// instance shared by the game scene. The seed test compares QRW::_seed after a burst with the seed
// reached by a counted number of QRW::get_random calls from the same start, so any change in how
// many numbers a sparkle draws fails it. The scene test places pieces, evaluates the board, taps
// pieces and counts live particles over time.
class SparklesTest : public GameFixture {};

TEST_F(SparklesTest, FrameSizesFollowTheScreenScaleAndAnUnknownKindDrawsNothing) {
    startApplication();
    struct Case {
        double scale;
        int width, height;
    };
    // Each manager is built after its scale is set, so the sizes checked are the ones for that
    // scale.
    for (const Case& c : {Case{1.0, 17, 16}, Case{1.17, 20, 19}, Case{2.0, 34, 32}}) {
        SCOPED_TRACE(c.scale);
        Main::screenScale = c.scale;
        ParticleManager sparkles("sparkle");
        EXPECT_EQ(sparkles.sparkleWidth, c.width);
        EXPECT_EQ(sparkles.sparkleHeight, c.height);
        EXPECT_EQ(sparkles.get_graphic(), sparkles.sparkle);
        EXPECT_EQ(sparkles.get_layer(), -1000);
        EXPECT_EQ(sparkles.x, 0);
    }
    ParticleManager unknown("confetti");
    EXPECT_EQ(unknown.get_graphic(), nullptr);
    EXPECT_EQ(unknown.sparkle, nullptr);
    EXPECT_EQ(unknown.explosion, nullptr);
    EXPECT_EQ(unknown.get_layer(), -1000);
    // A manager of an unknown kind still accepts a burst and a clear and holds no particle
    // afterwards.
    unknown.makeSparkles(0, 0, 10, 10, 5);
    unknown.clear();
    EXPECT_EQ(unknown.particleCount(), 0);
}

TEST_F(SparklesTest, ABurstEmitsItsCountAndDrawsSevenNumbersForEach) {
    startApplication();
    ParticleManager& sparkles = *Main::sparkle;
    // Reading _seed before and after a burst shows whether the burst drew any random numbers.
    QRW::set_randomSeed(4321);
    int seed = QRW::_seed;
    sparkles.makeSparkles(100, 100, 180, 360, 0);
    EXPECT_EQ(sparkles.particleCount(), 0);
    EXPECT_EQ(QRW::_seed, seed) << "an empty burst draws nothing";

    sparkles.makeSparkles(100, 100, 180, 360, 3);
    EXPECT_EQ(sparkles.particleCount(), 3);
    int after = QRW::_seed;
    // Replaying from 4321, three particles at seven draws each, 21 calls in all, must end on the
    // seed the burst left.
    QRW::set_randomSeed(4321);
    for (int i = 0; i < 3 * 7; ++i) QRW::get_random(); // direction, the emitter's four, the point's two
    EXPECT_EQ(QRW::_seed, after);
    sparkles.clear();
    EXPECT_EQ(sparkles.particleCount(), 0);
}

TEST_F(SparklesTest, ClearedPiecesBurstIntoSparklesThatTheEndOfTheSceneTakesAway) {
    auto scene = startGame();
    auto a = place(*scene, 0, 0, true, 2, 6);
    auto b = place(*scene, 1, 0, true, 3, 7);
    auto lone = place(*scene, 4, 0, false, 4, 6);
    auto c = place(*scene, 4, 1, true, 5, 8);
    auto d = place(*scene, 5, 1, true, 5, 1);
    // Evaluating the board before any tap marks lone as matched and leaves c unmatched.
    step(2);
    scene->updateBoard(false);
    ASSERT_TRUE(lone->pieceMatched);
    ASSERT_FALSE(c->pieceMatched);

    tap(lone->x + 20, lone->y + 20);
    wait(0.1);
    EXPECT_EQ(Main::sparkle->particleCount(), 45) << "a lone piece: 45";
    wait(1.0);
    EXPECT_EQ(Main::sparkle->particleCount(), 0) << "sparkles live one second";
    // The lone piece's sparkles are gone by now. The a-b chain's two bursts are counted at 0.95 s,
    // before their one-second life ends.
    tap(a->x + 20, a->y + 20);
    wait(0.95);
    EXPECT_EQ(Main::sparkle->particleCount(), 2 * 70) << "each piece of a chain: 70";
    // Replacing the game scene with a bare Scene must empty the shared manager within one step.
    QRW::set_scene(std::make_shared<quarrow::Scene>());
    step();
    EXPECT_EQ(Main::sparkle->particleCount(), 0);
}

} // namespace
