// Fuzz target of the PNG readers: a picture read a band of rows at a time must give exactly what the whole
// decode gives, and fail where the whole decode fails; neither may crash, hang or trip a sanitizer.
#include "platform/BitmapData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

using platform::BitmapData;

namespace {

// The whole decode of a large declared picture is a cost of its own, not what this target compares.
constexpr std::uint64_t MOST_PIXELS = 1u << 18;

std::uint32_t bigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::optional<std::vector<std::uint32_t>> wholeDecode(const std::vector<std::uint8_t>& bytes) {
    try {
        auto picture = BitmapData::fromPNG(bytes);
        std::vector<std::uint32_t> pixels;
        pixels.reserve(static_cast<std::size_t>(picture->width()) * picture->height());
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x)
                pixels.push_back(picture->getPixel32(x, y));
        return pixels;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint32_t>> bandedDecode(const std::vector<std::uint8_t>& bytes) {
    try {
        auto kept = std::make_shared<const std::vector<std::uint8_t>>(bytes);
        auto picture = BitmapData::fromPNGOnDemand(kept, kept->data(), kept->size());
        std::vector<std::uint32_t> pixels;
        picture->withRows([&](int firstRow, int rowCount, const std::uint32_t* rows) {
            if (static_cast<std::size_t>(firstRow) * picture->width() != pixels.size() || rowCount < 1) {
                std::fprintf(stderr, "bands out of order: row %d after %zu pixels\n", firstRow, pixels.size());
                std::abort();
            }
            pixels.insert(pixels.end(), rows, rows + static_cast<std::size_t>(rowCount) * picture->width());
        });
        if (pixels.size() != static_cast<std::size_t>(picture->width()) * picture->height()) {
            std::fprintf(stderr, "%zu pixels handed over of %d x %d\n", pixels.size(), picture->width(),
                         picture->height());
            std::abort();
        }
        return pixels;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The header's size sits at a fixed place in every PNG (after the signature and IHDR's length and type).
    if (size >= 24 && std::uint64_t{bigEndian(data + 16)} * bigEndian(data + 20) > MOST_PIXELS) return 0;
    const std::vector<std::uint8_t> bytes(data, data + size);
    auto whole = wholeDecode(bytes);
    auto banded = bandedDecode(bytes);
    if (whole.has_value() != banded.has_value()) {
        std::fprintf(stderr, "the whole decode %s, the banded one %s\n", whole ? "reads" : "fails",
                     banded ? "reads" : "fails");
        std::abort();
    }
    if (whole && *whole != *banded) {
        std::fprintf(stderr, "the banded decode gives other pixels than the whole decode\n");
        std::abort();
    }
    return 0;
}
