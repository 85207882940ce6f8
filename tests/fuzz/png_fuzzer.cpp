// Fuzz target of the PNG decoder: any bytes must either be refused with std::runtime_error or decode,
// never crash, hang, trip a sanitizer or ask for room their pixels could not fill (the run's malloc
// limit fails on that). A picture read a band of rows at a time, and one whose rows are checked first,
// must give the whole decode's pixels or fail with its reason; and one checked first must hand out no
// band before it fails. The whole decode and the check replay libpng's reading of the image data, while
// the bands come from libpng alone: the same reason on every path says the replay meets what libpng meets.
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
    int bandsBeforeFailure = 0;
};

Outcome inBands(const std::vector<std::uint8_t>& bytes, bool checkFirst) {
    Outcome outcome;
    try {
        auto picture = platform::BitmapData::fromPNGOnDemand(nullptr, bytes.data(), bytes.size());
        picture->withRows(
            [&](int, int count, const std::uint32_t* band) {
                outcome.pixels.insert(outcome.pixels.end(), band,
                                      band + static_cast<std::size_t>(count) * picture->width());
                ++outcome.bandsBeforeFailure;
            },
            checkFirst);
    } catch (const std::runtime_error& e) {
        outcome.failure = e.what();
        return outcome;
    }
    outcome.bandsBeforeFailure = 0;
    return outcome;
}

[[noreturn]] void fail(const char* what, const std::string& one, const std::string& other) {
    std::fprintf(stderr, "%s\n  \"%s\"\n  \"%s\"\n", what, one.c_str(), other.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    Outcome whole;
    try {
        whole.pixels = platform::BitmapData::fromPNG(bytes)->pixels();
    } catch (const std::runtime_error& e) {
        whole.failure = e.what();
    }
    const Outcome rows = inBands(bytes, false);
    const Outcome checked = inBands(bytes, true);
    if (rows.failure != whole.failure)
        fail("the rows fail otherwise than the whole decode", rows.failure, whole.failure);
    if (checked.failure != whole.failure)
        fail("the rows checked first fail otherwise than the whole decode", checked.failure, whole.failure);
    if (whole.failure.empty() && (rows.pixels != whole.pixels || checked.pixels != whole.pixels))
        fail("the rows differ from the whole decode's pixels", "", "");
    if (checked.bandsBeforeFailure > 0) fail("rows checked first were handed out before the failure", "", "");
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
