// Fuzz target of the PNG decoder: any bytes must either be refused with std::runtime_error or decode,
// never crash, hang, trip a sanitizer or ask for room their pixels could not fill (the run's malloc
// limit fails on that). A picture read a band of rows at a time, and one read when first needed, must
// give the whole decode's pixels or fail with its reason: libpng reads the data once on every path.
// Mutations go through chunks (png_chunk_mutator.h), so that they reach past the chunks' CRCs.
#include "platform/BitmapData.h"

#include "tests/fuzz/png_chunk_mutator.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// What one way of reading gave: the pixels, or the reason it failed.
struct Outcome {
    std::vector<std::uint32_t> pixels;
    std::string failure;
};

template <typename Read> Outcome outcomeOf(const Read& read) {
    Outcome outcome;
    try {
        read(outcome.pixels);
    } catch (const std::runtime_error& e) {
        outcome.failure = e.what();
        outcome.pixels.clear();
    }
    return outcome;
}

[[noreturn]] void fail(const char* what, const std::string& one, const std::string& other) {
    std::fprintf(stderr, "%s\n  \"%s\"\n  \"%s\"\n", what, one.c_str(), other.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const Outcome whole = outcomeOf(
        [&](std::vector<std::uint32_t>& pixels) { pixels = platform::BitmapData::fromPNG(bytes)->pixels(); });
    const Outcome rows = outcomeOf([&](std::vector<std::uint32_t>& pixels) {
        auto picture = platform::BitmapData::fromPNGOnDemand(nullptr, bytes.data(), bytes.size());
        picture->withRows([&](int, int count, const std::uint32_t* band) {
            pixels.insert(pixels.end(), band, band + static_cast<std::size_t>(count) * picture->width());
        });
    });
    const Outcome onDemand = outcomeOf([&](std::vector<std::uint32_t>& pixels) {
        pixels = platform::BitmapData::fromPNGOnDemand(nullptr, bytes.data(), bytes.size())->pixels();
    });
    if (rows.failure != whole.failure)
        fail("the rows fail otherwise than the whole decode", rows.failure, whole.failure);
    if (onDemand.failure != whole.failure)
        fail("the read when first needed fails otherwise than the whole decode", onDemand.failure,
             whole.failure);
    if (rows.pixels != whole.pixels || onDemand.pixels != whole.pixels)
        fail("the pixels differ from the whole decode's", "", "");
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return fuzz::mutatePng(data, size, maxSize, seed);
}

extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2,
                                                 std::uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
    return fuzz::crossOverPng(data1, size1, data2, size2, out, maxOutSize, seed);
}
