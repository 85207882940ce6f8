// The engine's seeded random generator: a Park–Miller sequence whose state is QRW::_seed, so that a
// seed set once replays the same draws everywhere (deals, particles, animations), and QRW::reset()
// puts it back. Everything that draws a random number goes through here.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace quarrow::random {

/// Seeds the generator with value clamped to 1…2147483646; returns the seed.
int set_randomSeed(int value = 0);
/// Seeds the generator from the platform's own random numbers.
void randomizeSeed();
/// Advances the generator; a number in (0, 1).
double get_random();
/// Advances the generator; 0…amount − 1 for a positive amount.
int rand(int amount);
/// Advances the generator and gives an index in 0…n − 1 (kept in range even for a state set by hand).
int drawIndex(int n);

/// Fisher–Yates shuffle from the end, one draw per position.
template <typename T> void shuffle(std::vector<T>& a) {
    int i = static_cast<int>(a.size()) - 1;
    while (i > 0) {
        T t = std::move(a[i]);
        int j = drawIndex(i + 1);
        a[i] = std::move(a[j]);
        a[j] = std::move(t);
        --i;
    }
}

/// One element at random; throws for an empty array.
template <typename T> T choose(const std::vector<T>& objs) {
    if (objs.empty()) throw std::runtime_error("Can't choose a random element on an empty array");
    return objs[drawIndex(static_cast<int>(objs.size()))];
}

/// One element of the array at random; further arguments are ignored.
template <typename T, typename Ignored, typename... MoreIgnored>
T choose(const std::vector<T>& objs, const Ignored&, const MoreIgnored&...) {
    return choose(objs);
}

/// One of the values at random, as their common type.
template <typename T, typename... Rest> std::common_type_t<T, Rest...> choose(T first, Rest... rest) {
    using Common = std::common_type_t<T, Rest...>;
    return choose(std::vector<Common>{static_cast<Common>(first), static_cast<Common>(rest)...});
}

} // namespace quarrow::random
