// The seeded generator: the Lehmer sequence, seeding, draws, shuffles and choices.
#include "EngineTestSupport.h"

#include "engine/QRW.h"
#include "engine/Random.h"

#include <numeric>

using namespace quarrow;
using namespace enginetest;

namespace {

// Each test gets its own fixture, and several tests set QRW::_seed directly to pin the next draw.
class RandomTest : public CleanEngineState {};

/// The seed that makes the next draw come out as close to `draw` as the generator allows.
int seedBefore(double draw) {
    // s × 16807 mod m = target; 16807's inverse modulo 2147483647 is 1407677000.
    auto target = static_cast<std::int64_t>(draw * 2147483647.0);
    // A draw of 0 would give a target of 0, and a state of 0 stays 0 on every step, so the target
    // is clamped to the smallest state.
    if (target < 1) target = 1;
    // Multiplying by the inverse undoes one step: the generator then computes s × 16807 mod m =
    // target and returns target / m. For a draw of 0.25 the target is 536870911. The product stays
    // below 2^62, so it fits in 64 bits.
    return static_cast<int>(target * 1407677000LL % 2147483647LL);
}

} // namespace

TEST_F(RandomTest, SeededSequence) {
    QRW::set_randomSeed(1);
    // The draw is the new state divided by the modulus: 16807 / 2147483647 ≈ 7.83e-06.
    EXPECT_NEAR(QRW::get_random(), 7.826369259e-06, 1e-15);
    EXPECT_EQ(QRW::_seed, 16807);
    QRW::get_random();
    // Each state is the previous one times 16807 mod 2147483647, so 16807 squared gives 282475249
    // with no wrap yet.
    EXPECT_EQ(QRW::_seed, 282475249);
    QRW::get_random();
    EXPECT_EQ(QRW::_seed, 1622650073);
    // randomSeed keeps the value that was set, while _seed holds the running state.
    EXPECT_EQ(QRW::randomSeed, 1) << "drawing does not change the seed";

    QRW::set_randomSeed(1);
    EXPECT_EQ(QRW::get_random(), 16807 / 2147483647.0) << "the same seed restarts the sequence";
}

TEST_F(RandomTest, SeedIsClampedToTheGeneratorRange) {
    struct Case {
        int in;
        int seed;
    };
    // Zero and negative seeds become 1, and the modulus itself becomes 2147483646. Values already
    // in range pass unchanged, and set_randomSeed returns the clamped value.
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{2147483647, 2147483646}, Case{12345, 12345}}) {
        EXPECT_EQ(QRW::set_randomSeed(c.in), c.seed) << c.in;
        EXPECT_EQ(QRW::_seed, c.seed);
        EXPECT_EQ(QRW::randomSeed, c.seed);
    }
    QRW::set_randomSeed(2147483646);
    QRW::get_random();
    // 2147483646 is −1 modulo m, so one step gives −16807 mod m, which is m − 16807.
    EXPECT_EQ(QRW::_seed, 2147483647 - 16807);
}

TEST_F(RandomTest, RandomizeSeedStaysInRange) {
    platform::seedRandom(7);
    for (int i = 0; i < 100; ++i) {
        // Every randomized seed must land in 1..2147483646, the same range set_randomSeed clamps
        // to.
        QRW::randomizeSeed();
        EXPECT_GE(QRW::randomSeed, 1);
        EXPECT_LE(QRW::randomSeed, 2147483646);
    }
}

TEST_F(RandomTest, RandAndTheUnseededGenerator) {
    QRW::set_randomSeed(99);
    // rand(1) can only return 0, yet it still consumes a draw: 99 × 16807 = 1663893, which needs
    // no wrap.
    EXPECT_EQ(QRW::rand(1), 0);
    EXPECT_EQ(QRW::_seed, 99 * 16807) << "rand(1) still advances";
    EXPECT_EQ(QRW::rand(0), 0);
    for (int i = 0; i < 200; ++i) {
        int r = QRW::rand(10);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 10);
    }
    // A state of 0 is a fixed point of the multiplication, which is why set_randomSeed never
    // leaves it at 0.
    QRW::_seed = 0;
    EXPECT_EQ(QRW::get_random(), 0) << "never seeded: every draw is 0";
    EXPECT_EQ(QRW::_seed, 0);
}

TEST_F(RandomTest, ShuffleDrawsOncePerPosition) {
    std::vector<char> pair = {'a', 'b'};
    // With two elements shuffle makes one draw, rand(2). A draw near 0.25 gives index 0, which
    // swaps the pair. A draw near 0.75 gives index 1, which swaps the last element with itself.
    QRW::_seed = seedBefore(0.25);
    random::shuffle(pair);
    EXPECT_EQ(pair, (std::vector<char>{'b', 'a'}));
    pair = {'a', 'b'};
    QRW::_seed = seedBefore(0.75);
    random::shuffle(pair);
    EXPECT_EQ(pair, (std::vector<char>{'a', 'b'}));

    std::vector<int> deal(32);
    std::iota(deal.begin(), deal.end(), 0);
    QRW::set_randomSeed(1);
    random::shuffle(deal);
    int afterShuffle = QRW::_seed;
    QRW::set_randomSeed(1);
    // Replaying 31 draws from the same seed must reach the state the shuffle left behind.
    for (int i = 0; i < 31; ++i) QRW::get_random();
    EXPECT_EQ(QRW::_seed, afterShuffle) << "n − 1 draws for n elements";
    std::vector<int> sorted = deal;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(32);
    std::iota(expected.begin(), expected.end(), 0);
    // Sorting back to 0..31 shows the shuffle is a permutation, with nothing lost or duplicated.
    EXPECT_EQ(sorted, expected);

    // The same seed deals the same order: the positions from the end, one draw each.
    std::vector<int> again(32);
    std::iota(again.begin(), again.end(), 0);
    QRW::set_randomSeed(1);
    std::vector<int> manual = again;
    // Walking from the last index down and swapping with rand(i + 1) must reproduce the shuffle
    // exactly, draw for draw.
    for (int i = 31; i > 0; --i) std::swap(manual[i], manual[QRW::rand(i + 1)]);
    EXPECT_EQ(deal, manual);
}

TEST_F(RandomTest, ChooseByQuartile) {
    struct Case {
        double draw;
        int expected;
    };
    // With four arguments the index is the draw times four, rounded down. A draw of 0.1 gives
    // index 0 and 8, 0.3 gives 7, 0.6 gives 6, and 0.9 gives 5.
    for (Case c : {Case{0.1, 8}, Case{0.3, 7}, Case{0.6, 6}, Case{0.9, 5}}) {
        QRW::_seed = seedBefore(c.draw);
        EXPECT_EQ(random::choose(8, 7, 6, 5), c.expected) << c.draw;
    }
    QRW::set_randomSeed(3);
    for (int i = 0; i < 50; ++i) {
        double chosen = random::choose(3.0, 3.2, 3.5);
        EXPECT_TRUE(chosen == 3.0 || chosen == 3.2 || chosen == 3.5);
        // When the first argument is a vector, the choice comes from its elements.
        int fromArray = random::choose(std::vector<int>{1, 2}, 3);
        EXPECT_TRUE(fromArray == 1 || fromArray == 2) << "further arguments are ignored";
    }
}

TEST_F(RandomTest, ChoosingFromNothingFails) {
    QRW::set_randomSeed(3);
    try {
        random::choose(std::vector<int>{});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't choose a random element on an empty array");
    }
    EXPECT_THROW(random::choose(std::vector<int>{}, 1), std::runtime_error);
    // The empty check comes before any draw, so the state stays at the seed 3.
    EXPECT_EQ(QRW::_seed, 3) << "a failed choice draws nothing";
}
