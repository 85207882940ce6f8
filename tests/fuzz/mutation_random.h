// The random choices of the fuzz targets' mutators, all drawn from the seed libFuzzer hands them, so
// that a mutation replays from its seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace fuzz {

class Random {
public:
    explicit Random(unsigned seed) : _engine(seed) {}
    std::size_t below(std::size_t n) { return n ? _engine() % n : 0; }
    bool oneIn(std::size_t n) { return below(n) == 0; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(_engine()); }
    std::uint64_t word() {
        return std::uint64_t{_engine()} << 33 ^ std::uint64_t{_engine()} << 2 ^ _engine();
    }
    template <typename T, std::size_t N> T pick(const T (&values)[N]) { return values[below(N)]; }

private:
    std::minstd_rand _engine;
};

} // namespace fuzz
