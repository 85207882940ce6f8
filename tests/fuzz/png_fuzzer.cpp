// Fuzz target of the PNG decoder: any bytes must either be refused with std::runtime_error or decode,
// never crash, hang, trip a sanitizer or ask for room their pixels could not fill (the run's malloc
// limit fails on that); and a picture read a band of rows at a time must give the whole decode's pixels.
#include "platform/BitmapData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    bool wholeRead = false;
    std::vector<std::uint32_t> whole;
    try {
        whole = platform::BitmapData::fromPNG(bytes)->pixels();
        wholeRead = true;
    } catch (const std::runtime_error&) {
    }
    bool rowsRead = false;
    std::vector<std::uint32_t> rows;
    try {
        auto picture = platform::BitmapData::fromPNGOnDemand(nullptr, bytes.data(), bytes.size());
        picture->withRows([&](int, int count, const std::uint32_t* band) {
            rows.insert(rows.end(), band, band + static_cast<std::size_t>(count) * picture->width());
        });
        rowsRead = true;
    } catch (const std::runtime_error&) {
    }
    if (rowsRead != wholeRead || (rowsRead && rows != whole)) {
        std::fprintf(stderr, "the rows differ from the whole decode's pixels\n");
        std::abort();
    }
    return 0;
}
