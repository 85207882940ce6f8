/*
 * Implements the Park–Miller generator declared in Random.h. Its state lives in QRW::_seed, so
 * every draw, from any caller, advances one shared sequence.
 */
#include "engine/Random.h"

#include "engine/QRW.h"
#include "engine/utils/MathUtil.h"
#include "platform/Lib.h"

#include <algorithm>
#include <cstdint>

namespace quarrow::random {

namespace {

int nextSeed() {
    // The product is formed in 64 bits, since 2147483646 × 16807 overflows int; seed 1 gives
    // 16807.
    QRW::_seed = static_cast<int>(static_cast<std::int64_t>(QRW::_seed) * 16807 % QRW::INT_MAX_VALUE);
    return QRW::_seed;
}

} // namespace

int set_randomSeed(int value) {
    int s = std::clamp(value, 1, QRW::INT_MAX_VALUE - 1);
    QRW::_seed = QRW::randomSeed = s;
    return s;
}

void randomizeSeed() { set_randomSeed(toInt(platform::random() * QRW::INT_MAX_VALUE)); }

double get_random() { return nextSeed() / static_cast<double>(QRW::INT_MAX_VALUE); }

int rand(int amount) { return toInt(nextSeed() / static_cast<double>(QRW::INT_MAX_VALUE) * amount); }

int drawIndex(int n) { return std::clamp(toInt(nextSeed() / 2147483647.0 * n), 0, n - 1); }

} // namespace quarrow::random
