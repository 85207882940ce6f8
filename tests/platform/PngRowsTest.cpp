// Pictures read a band of rows at a time: a PNG not held decodes row after row into exactly the pixels
// of the whole decode (an interlaced one decoded whole once, and handed over in bands); held and
// one-colour pictures hand over their own rows; a texture shrunk from rows is the texture shrunk from
// the held picture; a damaged file, or one libpng refuses, fails with libpng's reason on every path, and
// drawn, shows as nothing and keeps no texture of the bands before its fault; sizes a file states beyond
// what it holds, and chunks by the million, cost no more than what it holds.
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/PreparedTexels.h"
#include "platform/Stage.h"
#include "platform/TestSeams.h"
#include "support/AllocationCount.h"
#include "support/Failure.h"
#include "support/PngBytes.h"
#include "support/SpriteStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using test::makePng;
using test::PngLayout;

namespace {

/// A palette of 256 entries, every one different.
std::vector<std::uint8_t> palette() {
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t i = 0; i < 256; ++i)
        for (std::uint32_t c = 0; c < 3; ++c)
            rgb.push_back(test::sampleByte(i, 1000, c));
    return rgb;
}

/// What withRows handed over, checked to come top to bottom without gaps.
struct Collected {
    std::vector<std::uint32_t> pixels;
    int bands = 0;
};

Collected collectRows(const BitmapData& picture) {
    Collected seen;
    picture.withRows([&](int firstRow, int rowCount, const std::uint32_t* rows) {
        EXPECT_EQ(static_cast<std::size_t>(firstRow) * picture.width(), seen.pixels.size());
        EXPECT_GE(rowCount, 1);
        seen.pixels.insert(seen.pixels.end(), rows,
                           rows + static_cast<std::size_t>(rowCount) * picture.width());
        ++seen.bands;
    });
    return seen;
}

std::shared_ptr<BitmapData> onDemand(const std::vector<std::uint8_t>& png) {
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(png);
    return BitmapData::fromPNGOnDemand(kept, kept->data(), kept->size());
}

using test::failureOf;

TEST(PngRows, EveryKindOfFileReadsAsTheWholeDecodeGivesIt) {
    struct Kind {
        const char* name;
        PngLayout layout;
        bool inBands; // false: handed over whole
    };
    // 1024 × 150 pixels, 600 KB once decoded: more than one band.
    auto layout = [](int colorType,
                     std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks = {},
                     int depth = 8, bool interlaced = false) {
        return PngLayout{1024, 150, colorType, depth, interlaced, std::move(chunks)};
    };
    std::vector<std::uint8_t> paletteAlphas(100);
    for (std::uint32_t i = 0; i < paletteAlphas.size(); ++i)
        paletteAlphas[i] = test::sampleByte(i, 2000, 0);
    const Kind kinds[] = {
        {"RGBA", layout(6), true},
        {"RGB", layout(2), true},
        {"RGB with a transparent colour", layout(2, {{"tRNS", {0, 0x77, 0, 0x10, 0, 0xC4}}}), true},
        {"palette", layout(3, {{"PLTE", palette()}}), true},
        {"palette with alpha", layout(3, {{"PLTE", palette()}, {"tRNS", paletteAlphas}}), true},
        {"grey", layout(0), true},
        {"grey with a transparent level", layout(0, {{"tRNS", {0, 0x77}}}), true},
        {"grey and alpha", layout(4), true},
        {"RGBA with text and pixel size",
         layout(6, {{"tEXt", {'a', 0, 'b'}}, {"pHYs", {0, 0, 0, 1, 0, 0, 0, 1, 0}}}), true},
        {"1-bit grey", layout(0, {}, 1), true},
        {"2-bit palette", layout(3, {{"PLTE", palette()}}, 2), true},
        {"4-bit grey with a transparent level", layout(0, {{"tRNS", {0, 0x05}}}, 4), true},
        {"interlaced RGBA", layout(6, {}, 8, true), true},
        {"16-bit RGBA", layout(6, {}, 16), true},
        {"RGBA of gamma 1.0", layout(6, {{"gAMA", {0, 1, 0x86, 0xA0}}}), true},
        {"RGBA in sRGB", layout(6, {{"sRGB", {0}}}), true},
        {"RGBA with a chunk of its own", layout(6, {{"prVt", {1, 2, 3}}}), true},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<std::uint8_t> png = makePng(kind.layout);
        // A chunk of its own, passed over, changes nothing.
        PngLayout wholeLayout = kind.layout;
        wholeLayout.chunks.push_back({"prVt", {1, 2, 3}});
        const std::vector<std::uint32_t> whole = BitmapData::fromPNG(makePng(wholeLayout))->pixels();
        EXPECT_TRUE(BitmapData::fromPNG(png)->pixels() == whole) << "the whole decode differs";
        auto picture = onDemand(png);
        const Collected rows = collectRows(*picture);
        EXPECT_TRUE(rows.pixels == whole) << "the rows differ from the whole decode's pixels";
        if (kind.inBands)
            EXPECT_GT(rows.bands, 1) << "decoded whole";
        else
            EXPECT_EQ(rows.bands, 1);
        EXPECT_TRUE(picture->pixelsReleased()) << "reading the rows kept the picture";
    }
}

TEST(PngRows, HeldAndOneColourPicturesHandOverTheirRows) {
    auto held = BitmapData::fromPNG(makePng(PngLayout{.width = 64, .height = 40}));
    ASSERT_FALSE(held->pixelsReleased());
    int bands = 0;
    held->withRows([&](int firstRow, int rowCount, const std::uint32_t* rows) {
        EXPECT_EQ(firstRow, 0);
        EXPECT_EQ(rowCount, 40);
        EXPECT_EQ(rows, held->pixels().data()) << "held pixels are handed over as they are, not copied";
        ++bands;
    });
    EXPECT_EQ(bands, 1);

    BitmapData filled(2048, 300, true, 0x80FF8040);
    const Collected rows = collectRows(filled);
    EXPECT_EQ(rows.pixels, std::vector<std::uint32_t>(2048u * 300u, 0x80FF8040u));
    EXPECT_GT(rows.bands, 1);
    EXPECT_TRUE(filled.pixelsReleased());
}

TEST(PngRows, AChunkClaimingMoreBytesThanTheFileHoldsIsRefusedBeforeItIsRead) {
    // libpng would make room for what a chunk claims and clear it before reading: 2 GB and seconds for
    // the text chunk of a 150-byte file.
    const std::vector<std::uint8_t> png =
        makePng(PngLayout{.width = 4, .height = 4, .chunks = {{"tEXt", {'a', 0, 'b'}}}});
    struct Damage {
        const char* name;
        std::vector<std::uint8_t> png;
        const char* message;
    };
    const std::vector<std::uint8_t> claiming = test::withChunkLength(png, "tEXt", 0x7F000000);
    const char* text = "tEXt";
    const auto afterType = std::search(claiming.begin(), claiming.end(), text, text + 4) + 4;
    const Damage damages[] = {
        {"a text chunk claiming 0x7F000000 bytes", claiming,
         "Invalid PNG data: the tEXt chunk claims 2130706432 bytes, more than the file holds."},
        // Too short to hold even the chunk's check sum, yet long enough for libpng to read what it claims.
        {"the file ends a byte after that chunk's type",
         std::vector<std::uint8_t>(claiming.begin(), afterType + 1),
         "Invalid PNG data: the tEXt chunk claims 2130706432 bytes, more than the file holds."},
        {"the file ends at that chunk's type", std::vector<std::uint8_t>(claiming.begin(), afterType),
         "Invalid PNG data: the tEXt chunk claims 2130706432 bytes, more than the file holds."},
        {"cut in the middle of the image data",
         std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 40)),
         "Invalid PNG data: the IDAT chunk claims 79 bytes, more than the file holds."},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        EXPECT_EQ(failureOf([&] { BitmapData::fromPNG(damage.png); }), damage.message);
        EXPECT_EQ(failureOf([&] { onDemand(damage.png); }), damage.message);
    }
}

/// A stage of 100 × 100 pixels on which pictures are drawn as tiles.
class RowUpload : public test::SpriteStage {
protected:
    /// The frame of picture alone, drawn with smoothing at (x, y) and scaled.
    std::shared_ptr<BitmapData> drawn(const std::shared_ptr<BitmapData>& picture, double x, double y,
                                      double scale) {
        sprite->graphics().clear();
        Tilesheet sheet(picture);
        std::vector<double> record{x,     y, 0, 0,    double(picture->width()), double(picture->height()),
                                   scale, 0, 0, scale};
        sheet.drawTiles(sprite->graphics(), record, true, Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2);
        Headless::step();
        return Headless::capture();
    }

    /// Checks that a picture of png whose rows fail draws as nothing, and keeps no texture of the rows
    /// it read before the fault, whether at its size (filled band by band) or shrunk.
    void expectDrawnAsNothing(const std::vector<std::uint8_t>& png) {
        // A file whose chunks before the image data libpng refuses makes no picture to draw.
        if (!failureOf([&] { onDemand(png); }).empty()) return;
        sprite->graphics().clear();
        Headless::step();
        const std::vector<std::uint32_t> blank = Headless::capture()->pixels();
        for (double scale : {1.0, 0.25}) {
            auto picture = onDemand(png);
            EXPECT_EQ(
                failureOf([&] { EXPECT_TRUE(drawn(picture, 0, 0, scale)->pixels() == blank) << scale; }), "");
            EXPECT_EQ(Headless::lastFrameStats().textureBytes, 0u) << scale;
            EXPECT_TRUE(picture->pixelsReleased());
        }
    }
};

TEST_F(RowUpload, APictureNotHeldIsUploadedAsTheSamePictureHeld) {
    // Noise with every alpha, so that any pixel averaged or placed wrongly shows; and a kind read whole.
    struct File {
        const char* name;
        std::vector<std::uint8_t> png;
    };
    const File files[] = {{"RGBA noise", makePng(PngLayout{.width = 400, .height = 400})},
                          {"1-bit grey, interlaced", makePng(PngLayout{400, 400, 0, 1, true})}};
    struct Placing {
        double x, y, scale;
    };
    // Shrunk to a quarter; and at its size, shifted so that the window shows rows of two bands.
    const Placing placings[] = {{0, 0, 0.25}, {-150, -120, 1}};
    for (const File& file : files) {
        for (const Placing& placing : placings) {
            SCOPED_TRACE(std::string(file.name) + " at " + std::to_string(placing.scale));
            auto held = BitmapData::fromPNG(file.png);
            ASSERT_FALSE(held->pixelsReleased());
            const std::vector<std::uint32_t> expected =
                drawn(held, placing.x, placing.y, placing.scale)->pixels();
            const std::uint64_t textureBytes = Headless::lastFrameStats().textureBytes;
            held.reset(); // its texture goes with it
            auto later = onDemand(file.png);
            EXPECT_TRUE(drawn(later, placing.x, placing.y, placing.scale)->pixels() == expected);
            EXPECT_EQ(Headless::lastFrameStats().textureBytes, textureBytes);
            EXPECT_TRUE(later->pixelsReleased());
        }
    }
}

TEST_F(RowUpload, AHeaderDeclaringMoreThanTheDataHoldsCostsWhatTheDataHoldsOnEveryPath) {
    // Each file declares 16384 × 16384 pixels, a gigabyte once decoded, over the data of a few rows:
    // however it is read or drawn, it fails where its rows run out, having committed memory for them
    // alone (a whole read reserves room for all, and touches what the rows fill).
    const std::vector<std::uint8_t> oneBit = test::withDeclaredSize(
        makePng(PngLayout{.width = 16384, .height = 16, .colorType = 0, .depth = 1}), 16384, 16384);
    std::vector<std::uint8_t> noise(32600);
    for (std::uint32_t i = 0; i < noise.size(); ++i)
        noise[i] = test::sampleByte(i, 3000, 0);
    struct Hostile {
        const char* name;
        std::vector<std::uint8_t> png;
        const char* message;
    };
    const Hostile files[] = {
        // Read row by row.
        {"8-bit grey, 150 rows (2.4 MB)",
         test::withDeclaredSize(makePng(PngLayout{.width = 16384, .height = 150, .colorType = 0}), 16384,
                                16384),
         "Invalid PNG data: Not enough image data."},
        // A kind read whole, whose 33 KB could inflate to the 32 MB of its samples.
        {"1-bit grey, 16 rows (33 KB)", oneBit, "Invalid PNG data: Not enough image data."},
        {"1-bit grey over 32.6 KB of noise", test::withChunkData(oneBit, "IDAT", noise),
         "Invalid PNG data: IDAT: incorrect header check."},
        // Interlaced over one row, decoded whole: its first pass's rows are spread over the picture,
        // and the second of them meets a filter byte of the row it was made as.
        {"8-bit grey interlaced, 1 row (16 KB)",
         test::withDeclaredSize(
             makePng(PngLayout{.width = 16384, .height = 1, .colorType = 0, .interlaced = true}), 16384,
             16384),
         "Invalid PNG data: bad adaptive filter value."},
    };
    // Work asked of the job runner is done on the thread that asks, where its allocations are counted.
    seams::failThreadStarts(1000);
    struct Path {
        const char* name;
        // Reads png; a drawing says why it fails, and returns that.
        std::function<std::string(const std::vector<std::uint8_t>& png)> read;
        // A texture at the picture's size is made at its first band, as it is for a valid file with the
        // same header (and dropped at the fault): that path alone commits what the header declares.
        bool costsWhatTheDataHolds = true;
    };
    auto failing = [](const std::function<void(const std::vector<std::uint8_t>& png)>& read) {
        return [read](const std::vector<std::uint8_t>& png) { return failureOf([&] { read(png); }); };
    };
    auto saidWhenDrawn = [this](double scale) {
        return [this, scale](const std::vector<std::uint8_t>& png) {
            std::string said;
            setTraceSink([&](const char*, int, const std::string& message) { said += message; });
            drawn(onDemand(png), 0, 0, scale);
            setTraceSink(nullptr);
            return said.substr(std::min(said.find("Invalid PNG data"), said.size()));
        };
    };
    const Path paths[] = {
        {"read whole", failing([](const auto& png) { BitmapData::fromPNG(png); })},
        {"read when first needed", failing([](const auto& png) { onDemand(png)->getPixel32(0, 0); })},
        {"read in bands", failing([](const auto& png) { collectRows(*onDemand(png)); })},
        {"decoded ahead", failing([](const auto& png) {
             auto picture = onDemand(png);
             PreparedTexels::preparePixels(picture);
             PreparedTexels::startDeferred();
             EXPECT_FALSE(PreparedTexels::takePixels(*picture));
             picture->getPixel32(0, 0); // fails here, as the work done ahead did
         })},
        {"shrunk ahead", failing([](const auto& png) {
             auto picture = onDemand(png);
             PreparedTexels::prepare(picture, 0.25, true, nullptr);
             EXPECT_FALSE(PreparedTexels::take(*picture, 4096, 4096));
             picture->getPixel32(0, 0);
         })},
        {"drawn at its size", saidWhenDrawn(1), false},
        {"drawn at a quarter", saidWhenDrawn(0.25)},
    };
    for (const Hostile& file : files) {
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(file.name) + ", " + path.name);
            const std::size_t committed = test::committedBytesOnThisThread();
            EXPECT_EQ(path.read(file.png), file.message);
#ifndef __SANITIZE_ADDRESS__
            if (path.costsWhatTheDataHolds) {
                EXPECT_LT(test::committedBytesOnThisThread() - committed, 32u << 20)
                    << "the 150 rows take 9.8 MB";
            }
#else
            (void)committed;
#endif
        }
    }
}

TEST_F(RowUpload, ADamagedFileFailsAsTheWholeDecodeDoes) {
    const std::vector<std::uint8_t> png = makePng(PngLayout{.width = 400, .height = 400});
    const std::size_t imageData = 8 + 25 + 8; // signature, IHDR, IDAT's length and type
    const std::size_t dataLength = test::pngChunkSize(png, imageData - 8) - 12;
    const std::vector<std::uint8_t> cut = test::withChunkData(
        png, "IDAT",
        std::vector<std::uint8_t>(png.begin() + imageData, png.begin() + imageData + dataLength / 2));
    std::vector<std::uint8_t> changed = png;
    changed[imageData + 1000] ^= 0xFF;
    std::vector<std::uint8_t> badSum = png;
    badSum[png.size() - 12 - 1] ^= 0xFF; // the last byte of IDAT's CRC, before the 12 bytes of IEND
    struct Damage {
        const char* name;
        std::vector<std::uint8_t> png;
        const char* message;
    };
    const Damage damages[] = {
        {"the image data cut in the middle", cut, "Invalid PNG data: Not enough image data."},
        {"a byte of the image data changed", changed, "Invalid PNG data: IDAT: incorrect data check."},
        {"the image data's CRC changed", badSum, "Invalid PNG data: IDAT: CRC error."},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        EXPECT_EQ(failureOf([&] { BitmapData::fromPNG(damage.png); }), damage.message);
        auto picture = onDemand(damage.png);
        EXPECT_EQ(failureOf([&] { picture->getPixel32(0, 0); }), damage.message);
        EXPECT_EQ(failureOf([&] { collectRows(*picture); }), damage.message);
        expectDrawnAsNothing(damage.png);
    }
}

/// zlib with its header declaring a window of 2^(8 + windowLog) bytes.
std::vector<std::uint8_t> declaringWindow(std::vector<std::uint8_t> zlib, int windowLog) {
    zlib[0] = static_cast<std::uint8_t>(windowLog << 4 | 8);               // deflate
    zlib[1] = static_cast<std::uint8_t>((31 - (zlib[0] * 256) % 31) % 31); // the header's check bits
    return zlib;
}

TEST_F(RowUpload, AFileLibpngRefusesFailsWithItsReasonOnEveryPath) {
    // 400 × 400 pixels in three bands, each fault past the first: libpng meets it only after rows.
    const std::vector<std::uint8_t> png = makePng(PngLayout{.width = 400, .height = 400});
    const std::vector<std::uint8_t> stored = test::pngChunkData(png, "IDAT");
    // Rows of zeros but the last, which repeats 300 bytes of noise 300 bytes on: zlib reaches back 300.
    std::vector<std::uint8_t> rows(400u * 1601u);
    for (std::uint32_t i = 0; i < 600; ++i)
        rows[399u * 1601u + 1 + i] = test::sampleByte(i % 300, 5000, 0);
    std::vector<std::uint8_t> badFilter(400u * 1601u);
    badFilter[399u * 1601u] = 5; // no filter has that number
    const std::vector<std::uint8_t> gamma{0, 1, 0x86, 0xA0}, text{'k', 0, 'v'};
    struct Refused {
        const char* name;
        std::vector<std::uint8_t> png;
        const char* message;
    };
    const Refused files[] = {
        {"the last IDAT's check sum broken", test::withImageData(png, stored, 65536, true),
         "Invalid PNG data: IDAT: CRC error."},
        {"a gamma chunk between two IDATs", test::withImageData(png, stored, 65536, false, {{"gAMA", gamma}}),
         "Invalid PNG data: Not enough image data."},
        {"a text chunk between two IDATs", test::withImageData(png, stored, 65536, false, {{"tEXt", text}}),
         "Invalid PNG data: Not enough image data."},
        {"a chunk named 1234 between two IDATs",
         test::withImageData(png, stored, 65536, false, {{"1234", text}}),
         "Invalid PNG data: [31][32][33][34]: invalid chunk type."},
        {"a chunk named a\\0bc before the image data",
         makePng(PngLayout{.width = 400, .height = 400, .chunks = {{std::string("a\0bc", 4), text}}}),
         "Invalid PNG data: a[00]bc: invalid chunk type."},
        {"a zlib header declaring a smaller window than the stream uses",
         test::withImageData(png, declaringWindow(test::deflated(rows), 0), 65536),
         "Invalid PNG data: IDAT: invalid distance too far back."},
        {"a zlib header declaring a window of 64 KB",
         test::withImageData(png, declaringWindow(stored, 8), 65536),
         "Invalid PNG data: IDAT: invalid window size (libpng)."},
        // zlib finds nothing wrong: libpng does, in the row.
        {"the last row's filter unknown", test::withImageData(png, test::deflated(badFilter), 65536),
         "Invalid PNG data: bad adaptive filter value."},
    };
    for (const Refused& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(failureOf([&] { BitmapData::fromPNG(file.png); }), file.message);
        EXPECT_EQ(failureOf([&] { onDemand(file.png)->getPixel32(0, 0); }), file.message);
        EXPECT_EQ(failureOf([&] { collectRows(*onDemand(file.png)); }), file.message);
        expectDrawnAsNothing(file.png);
    }
}

TEST_F(RowUpload, ChunksByTheHundredThousandCostNoMoreThanTheirPicture) {
    // Each empty chunk once took an entry of 16 bytes, made again at every read: 3.2 MB for these.
    const PngLayout layout{.width = 16, .height = 16};
    const std::vector<std::uint8_t> plain = makePng(layout);
    const std::vector<std::uint32_t> pixels = BitmapData::fromPNG(plain)->pixels();
    auto withEmptyChunks = [&](const std::string& type) {
        std::vector<std::uint8_t> png(
            plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(test::pngChunkAt(plain, "IDAT")));
        for (int i = 0; i < 200000; ++i)
            test::putPngChunk(png, type, {});
        png.insert(png.end(), plain.begin() + static_cast<std::ptrdiff_t>(test::pngChunkAt(plain, "IDAT")),
                   plain.end());
        return png;
    };
    struct File {
        const char* name;
        std::vector<std::uint8_t> png;
    };
    const File files[] = {{"200,000 empty text chunks", withEmptyChunks("tEXt")},
                          {"200,000 empty chunks of its own", withEmptyChunks("prVt")},
                          {"200,000 empty IDAT chunks", withEmptyChunks("IDAT")}};
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        // Over the bytes as they are: the test's copies would be the largest blocks.
        auto picture = [&] { return BitmapData::fromPNGOnDemand(nullptr, file.png.data(), file.png.size()); };
        test::takeLargestAllocationOnThisThread();
        EXPECT_TRUE(picture()->pixels() == pixels) << "read when first needed";
        EXPECT_TRUE(collectRows(*picture()).pixels == pixels) << "read in bands";
        drawn(picture(), 0, 0, 1);
        EXPECT_LT(test::takeLargestAllocationOnThisThread(), 256u << 10);
        EXPECT_TRUE(BitmapData::fromPNG(file.png)->pixels() == pixels) << "read whole";
        EXPECT_EQ(test::takeLargestAllocationOnThisThread(), file.png.size())
            << "the copy it keeps is the most";
    }
}

} // namespace
