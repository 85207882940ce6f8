// Every file of the PNG suite read on every path a picture is read by: the valid ones give a reference
// decoder's pixels (tools/pngsuite/make_reference.py, from their stored samples: colour chunks removed),
// the broken ones fail with libpng's reason; interlaced files give their plain twins' pixels; 16-bit
// samples are rounded to 8 bits as stored, never taken for linear light. 8-bit files, the shipped
// pictures among them, give the pixels they always gave, colour chunks and all.
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/PreparedTexels.h"
#include "platform/TestSeams.h"
#include "platform/TextureScale.h"
#include "support/Failure.h"
#include "support/PngBytes.h"
#include "support/SourceTree.h"
#include "support/SpriteStage.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

const std::string SUITE = "tests/data/pngsuite/";

std::vector<std::uint8_t> suiteFile(const std::string& name) {
    return test::sourceFile(SUITE + name);
}

/// png without the chunks that say how its samples map to colours: what the reference decoded.
std::vector<std::uint8_t> withoutColourChunks(const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> out(png.begin(), png.begin() + 8);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t size = test::pngChunkSize(png, at);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP" && type != "sBIT")
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                       png.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return out;
}

struct Reference {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

/// The reference pixels of every valid file of the suite, by file name.
const std::map<std::string, Reference>& references() {
    static const std::map<std::string, Reference> all = [] {
        const std::vector<std::uint8_t> packed = suiteFile("reference.bin.z");
        std::vector<std::uint8_t> bytes(4u << 20);
        uLongf size = bytes.size();
        if (uncompress(bytes.data(), &size, packed.data(), packed.size()) != Z_OK)
            throw std::runtime_error("the reference pixels do not inflate");
        std::map<std::string, Reference> read;
        for (std::size_t at = 0; at < size;) {
            const std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + bytes[at]));
            at += 1 + bytes[at];
            Reference reference;
            reference.width = static_cast<int>(littleEndian32(&bytes[at]));
            reference.height = static_cast<int>(littleEndian32(&bytes[at + 4]));
            at += 8;
            for (int i = 0; i < reference.width * reference.height; ++i, at += 4)
                reference.pixels.push_back(littleEndian32(&bytes[at]));
            read.emplace(name, std::move(reference));
        }
        return read;
    }();
    return all;
}

std::vector<std::string> suiteNames(bool broken) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::sourcePath(SUITE))) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && (name[0] == 'x') == broken) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<BitmapData> onDemand(const std::vector<std::uint8_t>& png) {
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(png);
    return BitmapData::fromPNGOnDemand(kept, kept->data(), kept->size());
}

std::vector<std::uint32_t> collectRows(const BitmapData& picture) {
    std::vector<std::uint32_t> pixels;
    picture.withRows([&](int firstRow, int rowCount, const std::uint32_t* rows) {
        EXPECT_EQ(static_cast<std::size_t>(firstRow) * picture.width(), pixels.size());
        pixels.insert(pixels.end(), rows, rows + static_cast<std::size_t>(rowCount) * picture.width());
    });
    return pixels;
}

/// What the decoder of libpng's simplified interface gives, as the engine gave it: 8-bit RGBA, not
/// premultiplied, in the engine's byte order, from the file's own colours; or, when libpng refuses the
/// file, its message.
struct Simplified {
    std::vector<std::uint32_t> pixels;
    std::string failure;
};

Simplified simplifiedDecode(const std::vector<std::uint8_t>& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Simplified decoded;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
        decoded.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr))
            decoded.pixels.clear();
    }
    if (decoded.pixels.empty()) decoded.failure = image.message;
    png_image_free(&image);
    return decoded;
}

using test::failureOf;

/// Reads a picture on every path but drawing, each path from the bytes, expecting pixels of it.
class EveryPath : public test::SpriteStage {
protected:
    void SetUp() override {
        test::SpriteStage::SetUp();
        // Work asked of the job runner is done on the thread that asks.
        seams::failThreadStarts(1 << 20);
    }

    struct Path {
        const char* name;
        // The pixels read, width × height of them, with the picture's size in *width and *height.
        std::function<std::vector<std::uint32_t>(const std::vector<std::uint8_t>& png)> read;
    };

    const std::vector<Path>& paths() {
        static const std::vector<Path> all = {
            {"read whole", [](const auto& png) { return BitmapData::fromPNG(png)->pixels(); }},
            {"read when first needed",
             [](const auto& png) {
                 auto picture = onDemand(png);
                 picture->getPixel32(0, 0);
                 return picture->pixels();
             }},
            {"read in bands",
             [](const auto& png) {
                 auto picture = onDemand(png);
                 std::vector<std::uint32_t> rows = collectRows(*picture);
                 EXPECT_TRUE(picture->pixelsReleased());
                 return rows;
             }},
            {"decoded ahead",
             [](const auto& png) {
                 auto picture = onDemand(png);
                 PreparedTexels::preparePixels(picture);
                 PreparedTexels::startDeferred();
                 std::optional<std::vector<std::uint32_t>> made = PreparedTexels::takePixels(*picture);
                 if (!made) picture->getPixel32(0, 0); // throws as the work done ahead did
                 return made ? *made : std::vector<std::uint32_t>();
             }},
        };
        return all;
    }

    /// The texels made ahead for picture drawn at a quarter of its size, smoothed.
    static std::vector<std::uint32_t> shrunkAhead(const std::vector<std::uint8_t>& png, int* width,
                                                  int* height) {
        auto picture = onDemand(png);
        const TextureSize size = textureSizeFor(picture->width(), picture->height(), true, 0.25);
        *width = size.width;
        *height = size.height;
        std::vector<std::uint32_t> rows;
        auto job =
            PreparedTexels::prepare(picture, 0.25, true, [&](int, int count, const std::uint32_t* band) {
                rows.insert(rows.end(), band, band + static_cast<std::size_t>(count) * picture->width());
            });
        if (!job || !PreparedTexels::settle(*job)) picture->getPixel32(0, 0);
        if (size.width == picture->width() && size.height == picture->height()) return rows;
        std::optional<std::vector<std::uint32_t>> made =
            PreparedTexels::take(*picture, size.width, size.height);
        if (!made) picture->getPixel32(0, 0);
        return made ? *made : std::vector<std::uint32_t>();
    }

    /// The frame of picture alone, drawn with smoothing at (x, y) and scaled.
    std::vector<std::uint32_t> drawn(const std::shared_ptr<BitmapData>& picture, double scale) {
        sprite->graphics().clear();
        Tilesheet sheet(picture);
        std::vector<double> record{3,     5, 0, 0,    double(picture->width()), double(picture->height()),
                                   scale, 0, 0, scale};
        sheet.drawTiles(sprite->graphics(), record, true, Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2);
        Headless::step();
        return Headless::capture()->pixels();
    }

    /// Checks that png gives pixels on every path, drawn ones included.
    void expectEveryPathGives(const std::vector<std::uint8_t>& png, int width, int height,
                              const std::vector<std::uint32_t>& pixels) {
        for (const Path& path : paths()) {
            SCOPED_TRACE(path.name);
            EXPECT_TRUE(path.read(png) == pixels) << "pixels differ";
        }
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shrunk = shrunkAhead(png, &w, &h);
        EXPECT_TRUE(shrunk == shrinkByArea(pixels.data(), width, height, w, h)) << "shrunk ahead";
        for (double scale : {1.0, 0.25}) {
            auto held = std::make_shared<BitmapData>(width, height, true, 0);
            held->replacePixels(std::vector<std::uint32_t>(pixels));
            const std::vector<std::uint32_t> expected = drawn(held, scale);
            held.reset(); // its texture goes with it
            EXPECT_TRUE(drawn(onDemand(png), scale) == expected) << "drawn at " << scale;
        }
    }

    /// Checks that png fails with message on every path; drawn, it shows as nothing, frame after frame,
    /// and the message is said once, with no texture kept of the rows read before the fault.
    void expectEveryPathFails(const std::vector<std::uint8_t>& png, const std::string& message) {
        for (const Path& path : paths()) {
            SCOPED_TRACE(path.name);
            EXPECT_EQ(failureOf([&] { path.read(png); }), message);
        }
        int w = 0, h = 0;
        EXPECT_EQ(failureOf([&] { shrunkAhead(png, &w, &h); }), message) << "shrunk ahead";
        // A header libpng refuses makes no picture to draw.
        if (const std::string made = failureOf([&] { onDemand(png); }); !made.empty()) {
            EXPECT_EQ(made, message) << "made when first drawn";
            return;
        }
        sprite->graphics().clear();
        Headless::step();
        const std::vector<std::uint32_t> blank = Headless::capture()->pixels();
        for (double scale : {1.0, 0.25}) {
            SCOPED_TRACE("drawn at " + std::to_string(scale));
            std::vector<std::string> traced;
            setTraceSink([&](const char*, int, const std::string& said) { traced.push_back(said); });
            auto picture = onDemand(png);
            for (int frame = 0; frame < 3; ++frame) {
                EXPECT_EQ(failureOf([&] { EXPECT_TRUE(drawn(picture, scale) == blank); }), "");
                EXPECT_EQ(Headless::lastFrameStats().textureBytes, 0u) << "a texture kept of the rows before";
            }
            setTraceSink(nullptr);
            EXPECT_EQ(std::count_if(traced.begin(), traced.end(),
                                    [&](const std::string& said) { return said.find(message) != said.npos; }),
                      1)
                << ::testing::PrintToString(traced);
            EXPECT_TRUE(picture->pixelsReleased());
        }
    }
};

TEST_F(EveryPath, EveryValidSuiteFileGivesTheReferencePixels) {
    const std::vector<std::string> names = suiteNames(false);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto found = references().find(name);
        ASSERT_NE(found, references().end()) << "no reference pixels";
        const Reference& reference = found->second;
        expectEveryPathGives(withoutColourChunks(suiteFile(name)), reference.width, reference.height,
                             reference.pixels);
    }
}

TEST_F(EveryPath, EveryBrokenSuiteFileFailsWithLibpngsReason) {
    const std::map<std::string, std::string> reasons = {
        {"xc1n0g08.png", "Invalid PNG data: Invalid IHDR data (Invalid color type in IHDR)."},
        {"xc9n2c08.png", "Invalid PNG data: Invalid IHDR data (Invalid color type in IHDR)."},
        {"xcrn0g04.png", "Invalid PNG data: the PNG signature is missing."},
        {"xcsn0g01.png", "Invalid PNG data: IDAT: CRC error."},
        {"xd0n2c08.png", "Invalid PNG data: Invalid IHDR data (Invalid bit depth in IHDR; Invalid color "
                         "type/bit depth combination in IHDR)."},
        {"xd3n2c08.png", "Invalid PNG data: Invalid IHDR data (Invalid bit depth in IHDR; Invalid color "
                         "type/bit depth combination in IHDR)."},
        {"xd9n2c08.png", "Invalid PNG data: Invalid IHDR data (Invalid bit depth in IHDR)."},
        {"xdtn0g01.png", "Invalid PNG data: IEND: out of place."},
        {"xhdn0g08.png", "Invalid PNG data: IHDR: CRC error."},
        {"xlfn0g04.png", "Invalid PNG data: the PNG signature is missing."},
        {"xs1n0g01.png", "Invalid PNG data: the PNG signature is missing."},
        {"xs2n0g01.png", "Invalid PNG data: the PNG signature is missing."},
        {"xs4n0g01.png", "Invalid PNG data: the PNG signature is missing."},
        {"xs7n0g01.png", "Invalid PNG data: the PNG signature is missing."},
    };
    for (const std::string& name : suiteNames(true)) {
        SCOPED_TRACE(name);
        const auto reason = reasons.find(name);
        ASSERT_NE(reason, reasons.end()) << "a broken file without its reason";
        expectEveryPathFails(suiteFile(name), reason->second);
    }
}

TEST_F(EveryPath, WhatLibpngReadsEveryPathReadsAndWhatItRefusesEveryPathRefusesInItsWords) {
    const std::vector<std::uint8_t> large = test::pngWithAnIdatOverLibpngsEstimate();
    const std::size_t second = test::pngChunkAt(large, "IDAT") + 12 + 1000;
    ASSERT_EQ(test::pngChunkSize(large, second), 294176u + 12);
    ASSERT_EQ(std::string(large.begin() + static_cast<std::ptrdiff_t>(second) + 4,
                          large.begin() + static_cast<std::ptrdiff_t>(second) + 8),
              "IDAT");
    const Simplified read = simplifiedDecode(large);
    ASSERT_FALSE(read.pixels.empty()) << read.failure;
    expectEveryPathGives(large, 256, 256, read.pixels);

    const std::vector<std::uint8_t> textInside = test::pngWithALargeTextInsideItsImageData();
    const Simplified refused = simplifiedDecode(textInside);
    ASSERT_TRUE(refused.pixels.empty());
    expectEveryPathFails(textInside, "Invalid PNG data: " + refused.failure + ".");
}

TEST_F(EveryPath, InterlacedFilesGiveTheirPlainTwinsPixels) {
    for (const std::string& name : suiteNames(false)) {
        if (name.rfind("basi", 0) != 0) continue;
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> plain = withoutColourChunks(suiteFile("basn" + name.substr(4)));
        const std::shared_ptr<BitmapData> twin = BitmapData::fromPNG(plain);
        expectEveryPathGives(withoutColourChunks(suiteFile(name)), twin->width(), twin->height(),
                             twin->pixels());
    }
}

TEST_F(EveryPath, SixteenBitSamplesAreRoundedToEightNotTakenForLinearLight) {
    // Every 16-bit value, a row of 256 grey pixels for each high byte, ramping through its low byte.
    std::vector<std::uint8_t> scanlines;
    std::vector<std::uint32_t> expected;
    for (std::uint32_t y = 0; y < 256; ++y) {
        scanlines.push_back(0);
        for (std::uint32_t x = 0; x < 256; ++x) {
            const std::uint32_t value = y << 8 | x;
            scanlines.insert(scanlines.end(), {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)});
            const std::uint32_t grey = (value * 255 + 32767) / 65535;
            expected.push_back(0xFF000000u | grey << 16 | grey << 8 | grey);
        }
    }
    std::vector<std::uint8_t> png =
        test::makePng(test::PngLayout{.width = 256, .height = 256, .colorType = 0, .depth = 16});
    png = test::withChunkData(png, "IDAT", test::storedZlib(scanlines));
    expectEveryPathGives(png, 256, 256, expected);
}

/// A zlib stream of bytes followed by zeros, deflated as tightly as zlib can.
std::vector<std::uint8_t> deflatedWithZeros(const std::vector<std::uint8_t>& bytes, std::size_t zeros) {
    std::vector<std::uint8_t> all(bytes);
    all.resize(bytes.size() + zeros);
    return test::deflated(all);
}

TEST_F(EveryPath, NothingAfterTheLastRowNorInChunksOfNoUseIsRead) {
    const test::PngLayout layout{.width = 16, .height = 16};
    std::vector<std::uint8_t> rows;
    for (std::uint32_t y = 0; y < 16; ++y) {
        rows.push_back(0);
        for (std::uint32_t i = 0; i < 64; ++i)
            rows.push_back(test::sampleByte(i, y, 0));
    }
    const std::vector<std::uint8_t> plain =
        test::withImageData(test::makePng(layout), deflatedWithZeros(rows, 0), 4096);
    const std::vector<std::uint32_t> pixels = BitmapData::fromPNG(plain)->pixels();
    const std::vector<std::uint8_t> zerosAfterRows = deflatedWithZeros(rows, 12u << 20);
    // Text of 4 MB, and a profile as large, each in 4 KB; and a suggested palette of a megabyte.
    const std::vector<std::uint8_t> zeros = deflatedWithZeros({}, 4u << 20);
    std::vector<std::uint8_t> text{'k', 0, 0};
    text.insert(text.end(), zeros.begin(), zeros.end());
    std::vector<std::uint8_t> profile{'p', 0, 0};
    profile.insert(profile.end(), zeros.begin(), zeros.end());
    std::vector<std::uint8_t> palette{'p', 0, 8};
    palette.resize(3 + 6 * 174762, 0x40);
    struct File {
        const char* name;
        std::vector<std::uint8_t> png;
    };
    test::PngLayout withChunks = layout;
    withChunks.chunks = {{"zTXt", text}, {"zTXt", text}, {"iCCP", profile}, {"sPLT", palette}};
    const File files[] = {
        // libpng would inflate it all to the end of the stream.
        {"12 MB of zeros after the last row",
         test::withImageData(test::makePng(layout), zerosAfterRows, 4096)},
        {"text, a profile and a suggested palette",
         test::withImageData(test::makePng(withChunks), deflatedWithZeros(rows, 0), 4096)},
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        expectEveryPathGives(file.png, 16, 16, pixels);
    }
    // libpng is stopped a few kilobytes after the last row: what lies beyond, its check sums with it,
    // is neither read nor judged, on any path.
    expectEveryPathGives(test::withImageData(test::makePng(layout), zerosAfterRows, 4096, true), 16, 16,
                         pixels);
}

TEST(PngPixels, EightBitFilesGiveThePixelsTheyAlwaysGave) {
    // The suite's 8-bit files as they are, gamma chunks and all, against libpng's simplified decoder.
    for (const std::string& name : suiteNames(false)) {
        const std::vector<std::uint8_t> png = suiteFile(name);
        if (png[24] > 8) continue;
        SCOPED_TRACE(name);
        const std::vector<std::uint32_t> before = simplifiedDecode(png).pixels;
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(BitmapData::fromPNG(png)->pixels() == before);
        EXPECT_TRUE(collectRows(*onDemand(png)) == before) << "read in bands";
    }
    // The shipped pictures, against the sums of the pixels the engine decoded them to before its
    // reader was rewritten (tools/png/asset_pixel_sums.cpp; CRC-32 of the pixels' bytes in memory).
    std::ifstream table(test::sourcePath("tests/data/asset_pixel_sums.tsv"));
    std::string path;
    int width = 0, height = 0, files = 0;
    std::string sum;
    while (table >> path >> width >> height >> sum) {
        SCOPED_TRACE(path);
        ++files;
        const std::shared_ptr<BitmapData> picture = BitmapData::loadPNG(test::sourcePath(path));
        const std::vector<std::uint32_t>& pixels = picture->pixels();
        char made[9];
        std::snprintf(made, sizeof made, "%08lx",
                      crc32(0, reinterpret_cast<const Bytef*>(pixels.data()),
                            static_cast<uInt>(pixels.size() * sizeof pixels[0])));
        EXPECT_EQ(picture->width(), width);
        EXPECT_EQ(picture->height(), height);
        EXPECT_EQ(made, sum);
    }
    std::size_t shipped = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourcePath("assets")))
        shipped += entry.path().extension() == ".png";
    EXPECT_EQ(static_cast<std::size_t>(files), shipped)
        << "a shipped picture without its sum, or a sum without its picture";
}

} // namespace
