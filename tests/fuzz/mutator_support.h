// What the fuzz targets' structure-aware mutators share: random choices all drawn from the seed
// libFuzzer hands them, so that a mutation replays from its seed, and the crossovers of two inputs,
// as bytes or as lists of the units a mutator knows (pages, chunks).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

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

inline Bytes randomBytes(Random& random, std::size_t count) {
    Bytes bytes(count);
    for (std::uint8_t& b : bytes)
        b = random.byte();
    return bytes;
}

/// Writes into out (room for maxOutSize) the first input's start and the second's end, for inputs in
/// which the mutator finds none of its units; returns its size.
inline std::size_t spliceBytes(const std::uint8_t* data1, std::size_t size1, const std::uint8_t* data2,
                               std::size_t size2, std::uint8_t* out, std::size_t maxOutSize, Random& random) {
    const std::size_t head = std::min(random.below(size1 + 1), maxOutSize);
    const std::size_t from = random.below(size2 + 1);
    const std::size_t rest = std::min(size2 - from, maxOutSize - head);
    std::copy(data1, data1 + head, out);
    std::copy(data2 + from, data2 + from + rest, out + head);
    return head + rest;
}

/// Mixes the second's units into the first's (neither empty): the first's first units followed by the
/// second's last, or some of the second's inserted among the first's. Returns whether the first now
/// ends as the second does, so that it takes the second's bytes after its last unit too.
template <typename Unit>
bool mixUnits(std::vector<Unit>& first, const std::vector<Unit>& second, Random& random) {
    const std::size_t from = random.below(second.size());
    const std::size_t at = random.below(first.size() + 1);
    const auto theirs = second.begin() + static_cast<std::ptrdiff_t>(from);
    if (random.oneIn(2)) {
        first.resize(at);
        first.insert(first.end(), theirs, second.end());
        return true;
    }
    const std::size_t count = 1 + random.below(second.size() - from);
    first.insert(first.begin() + static_cast<std::ptrdiff_t>(at), theirs,
                 theirs + static_cast<std::ptrdiff_t>(count));
    return false;
}

} // namespace fuzz
