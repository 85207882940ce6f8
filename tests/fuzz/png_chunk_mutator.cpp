#include "tests/fuzz/png_chunk_mutator.h"

#include "tests/fuzz/mutator_support.h"
#include "tests/fuzz/png_rows.h"

#include "support/PngBytes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzz {

namespace {

constexpr std::size_t SIGNATURE = 8;
constexpr std::size_t BIG_CHUNK = 20 * 1024;
constexpr std::size_t LARGEST_GROWTH = 320 * 1024;

struct Chunk {
    Bytes before; // bytes ahead of the chunk that start no whole chunk
    std::string type;
    Bytes data;
    std::uint32_t sum = 0;                     // as read, written again when the chunk stays unsealed
    std::optional<std::uint32_t> statedLength; // a length that lies, written instead of the data's
};

struct Png {
    Bytes signature;
    std::vector<Chunk> chunks;
    Bytes tail; // bytes after the last whole chunk
};

Chunk chunkOf(std::string type, Bytes data) {
    Chunk chunk;
    chunk.type = std::move(type);
    chunk.data = std::move(data);
    return chunk;
}

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

void writeBigEndian32(std::uint8_t* bytes, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

bool isLetter(std::uint8_t c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// A chunk is four letters behind a length that fits the input; anything else is garbage kept in place.
Png split(const std::uint8_t* data, std::size_t size) {
    Png png;
    const std::size_t start = std::min(size, SIGNATURE);
    png.signature.assign(data, data + start);
    Bytes junk;
    for (std::size_t at = start; at < size;) {
        if (at + 12 <= size && std::all_of(data + at + 4, data + at + 8, isLetter)) {
            const std::size_t length = bigEndian32(data + at);
            if (length <= size - at - 12) {
                Chunk& chunk = png.chunks.emplace_back();
                chunk.before = std::move(junk);
                junk.clear();
                chunk.type.assign(data + at + 4, data + at + 8);
                chunk.data.assign(data + at + 8, data + at + 8 + length);
                chunk.sum = bigEndian32(data + at + 8 + length);
                at += 12 + length;
                continue;
            }
        }
        junk.push_back(data[at++]);
    }
    png.tail = std::move(junk);
    return png;
}

Bytes join(const Png& png, bool seal) {
    Bytes out = png.signature;
    for (const Chunk& chunk : png.chunks) {
        out.insert(out.end(), chunk.before.begin(), chunk.before.end());
        const std::size_t at = out.size();
        test::putPngChunk(out, chunk.type, chunk.data);
        if (chunk.statedLength) writeBigEndian32(out.data() + at, *chunk.statedLength);
        if (!seal) writeBigEndian32(out.data() + out.size() - 4, chunk.sum);
    }
    out.insert(out.end(), png.tail.begin(), png.tail.end());
    return out;
}

std::size_t joinedSize(const Png& png) {
    std::size_t size = png.signature.size() + png.tail.size();
    for (const Chunk& chunk : png.chunks)
        size += chunk.before.size() + 12 + chunk.data.size();
    return size;
}

/// Writes png into out (room for maxSize); what is too much comes off its largest chunk, then its end.
std::size_t emit(Png& png, bool seal, std::uint8_t* out, std::size_t maxSize) {
    const std::size_t size = joinedSize(png);
    if (size > maxSize && !png.chunks.empty()) {
        Bytes& largest =
            std::max_element(png.chunks.begin(), png.chunks.end(), [](const Chunk& a, const Chunk& b) {
                return a.data.size() < b.data.size();
            })->data;
        largest.resize(largest.size() - std::min(largest.size(), size - maxSize));
    }
    Bytes bytes = join(png, seal);
    bytes.resize(std::min(bytes.size(), maxSize));
    std::copy(bytes.begin(), bytes.end(), out);
    return bytes.size();
}

/// The room left for growth, of at most LARGEST_GROWTH bytes.
std::size_t roomLeft(const Png& png, std::size_t maxSize) {
    const std::size_t size = joinedSize(png) + 64;
    return std::min(size < maxSize ? maxSize - size : 0, LARGEST_GROWTH);
}

std::vector<std::size_t> chunksOfType(const Png& png, const char* type) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < png.chunks.size(); ++i)
        if (png.chunks[i].type == type) found.push_back(i);
    return found;
}

// ---- The header

/// The first IHDR's fields, made up when there is none or it is short.
PngHeader headerOf(const Png& png) {
    PngHeader header;
    for (const Chunk& chunk : png.chunks)
        if (chunk.type == "IHDR" && chunk.data.size() >= 13) {
            header.width = bigEndian32(chunk.data.data());
            header.height = bigEndian32(chunk.data.data() + 4);
            header.depth = chunk.data[8];
            header.colourType = chunk.data[9];
            header.interlace = chunk.data[12];
            break;
        }
    return header;
}

Chunk& headerChunk(Png& png) {
    for (Chunk& chunk : png.chunks)
        if (chunk.type == "IHDR") {
            chunk.data.resize(std::max<std::size_t>(chunk.data.size(), 13));
            return chunk;
        }
    return *png.chunks.insert(png.chunks.begin(), chunkOf("IHDR", Bytes(13)));
}

void setHeader(Png& png, const PngHeader& header) {
    Bytes& data = headerChunk(png).data;
    writeBigEndian32(data.data(), header.width);
    writeBigEndian32(data.data() + 4, header.height);
    data[8] = header.depth;
    data[9] = header.colourType;
    data[12] = header.interlace;
}

// ---- Image data

/// `count` places to cut `size` bytes at, in any order; now and then two are the same.
std::vector<std::size_t> randomCuts(std::size_t size, std::size_t count, Random& random) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < count; ++i)
        cuts.push_back(!cuts.empty() && random.oneIn(6) ? cuts.back() : random.below(size + 1));
    return cuts;
}

/// data cut at `cuts` into IDAT chunks, an empty one where two cuts are the same.
std::vector<Chunk> imageChunks(const Bytes& data, std::vector<std::size_t> cuts) {
    cuts.push_back(0);
    cuts.push_back(data.size());
    std::sort(cuts.begin(), cuts.end());
    std::vector<Chunk> chunks;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        chunks.push_back(chunkOf("IDAT", Bytes(data.begin() + static_cast<std::ptrdiff_t>(cuts[i]),
                                               data.begin() + static_cast<std::ptrdiff_t>(cuts[i + 1]))));
    return chunks;
}

/// Puts data in place of every IDAT, at the first one's place, cut into `pieces` chunks.
void replaceImageData(Png& png, const Bytes& data, std::size_t pieces, Random& random) {
    const std::vector<std::size_t> idats = chunksOfType(png, "IDAT");
    const std::size_t at =
        idats.empty() ? std::min<std::size_t>(png.chunks.size(), 1 + random.below(2)) : idats.front();
    for (auto i = idats.rbegin(); i != idats.rend(); ++i)
        png.chunks.erase(png.chunks.begin() + static_cast<std::ptrdiff_t>(*i));
    const std::vector<Chunk> chunks = imageChunks(data, randomCuts(data.size(), pieces - 1, random));
    png.chunks.insert(png.chunks.begin() + static_cast<std::ptrdiff_t>(at), chunks.begin(), chunks.end());
}

Bytes imageData(const Png& png) {
    Bytes data;
    for (const Chunk& chunk : png.chunks)
        if (chunk.type == "IDAT") data.insert(data.end(), chunk.data.begin(), chunk.data.end());
    return data;
}

std::size_t somePieces(Random& random) {
    return random.oneIn(2) ? 1 : 1 + random.below(6);
}

/// Inflates the image data, changes its rows and deflates them again; rows are made for the header
/// where the data does not inflate at all.
void redeflate(Png& png, std::size_t maxSize, Random& random) {
    const PngHeader header = headerOf(png);
    Bytes rows = inflated(imageData(png));
    if (rows.empty()) rows = madeRows(header, std::min<std::size_t>(4096, roomLeft(png, maxSize)), random);
    mutateRows(rows, header, random);
    Bytes data = deflated(rows, random);
    if (random.oneIn(10)) { // after the stream's end, or its check sum broken
        if (random.oneIn(2))
            for (std::size_t i = 0, n = 1 + random.below(16); i < n; ++i)
                data.push_back(random.byte());
        else if (!data.empty())
            data.back() ^= 1;
    }
    replaceImageData(png, data, somePieces(random), random);
}

void splitImageData(Png& png, Random& random) {
    const std::vector<std::size_t> idats = chunksOfType(png, "IDAT");
    if (idats.empty()) return;
    const std::size_t chosen = idats[random.below(idats.size())];
    const Bytes& data = png.chunks[chosen].data;
    std::vector<Chunk> pieces = imageChunks(data, randomCuts(data.size(), 1 + random.below(5), random));
    pieces.front().before = png.chunks[chosen].before;
    png.chunks.erase(png.chunks.begin() + static_cast<std::ptrdiff_t>(chosen));
    png.chunks.insert(png.chunks.begin() + static_cast<std::ptrdiff_t>(chosen), pieces.begin(), pieces.end());
}

/// Merges an IDAT with the next one, with every one after it, or all of them into one.
void mergeImageData(Png& png, Random& random) {
    const std::vector<std::size_t> idats = chunksOfType(png, "IDAT");
    if (idats.size() < 2) return;
    if (random.oneIn(3)) return replaceImageData(png, imageData(png), 1, random);
    const std::size_t first = random.below(idats.size() - 1);
    const std::size_t last = random.oneIn(2) ? first + 1 : idats.size() - 1;
    Bytes& into = png.chunks[idats[first]].data;
    for (std::size_t i = first + 1; i <= last; ++i)
        into.insert(into.end(), png.chunks[idats[i]].data.begin(), png.chunks[idats[i]].data.end());
    for (std::size_t i = last; i > first; --i)
        png.chunks.erase(png.chunks.begin() + static_cast<std::ptrdiff_t>(idats[i]));
}

// ---- The header's fields

std::uint32_t extremeSize(std::uint32_t old, Random& random) {
    const std::uint32_t values[] = {0,          1,          2,       7,       8,       9,      255,
                                    256,        16383,      16384,   16385,   65535,   65536,  0x7FFFFFFF,
                                    0x80000000, 0xFFFFFFFF, old + 1, old - 1, old * 2, old / 2};
    return random.pick(values);
}

/// A field of the header changed; or a valid colour type and depth of a small size chosen, with rows
/// made for it, so that the decoder reads every kind of pixel to its end.
void mutateHeader(Png& png, std::size_t maxSize, Random& random) {
    PngHeader header = headerOf(png);
    switch (random.below(7)) {
    case 0:
        header.width = extremeSize(header.width, random);
        break;
    case 1:
        header.height = extremeSize(header.height, random);
        break;
    case 2: {
        static const std::uint8_t depths[] = {0, 1, 2, 3, 4, 8, 16, 32, 255};
        header.depth = random.pick(depths);
        break;
    }
    case 3: {
        static const std::uint8_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 255};
        header.colourType = random.pick(types);
        break;
    }
    case 4: {
        static const std::uint8_t interlaces[] = {0, 1, 2, 255};
        header.interlace = random.pick(interlaces);
        break;
    }
    case 5: { // the compression or filter method
        Bytes& data = headerChunk(png).data;
        data[10 + random.below(2)] = random.oneIn(2) ? 1 : random.byte();
        return;
    }
    default: {
        static const std::pair<std::uint8_t, std::uint8_t> kinds[] = {
            {0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
            {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
        std::tie(header.colourType, header.depth) = random.pick(kinds);
        header.width = static_cast<std::uint32_t>(1 + random.below(random.oneIn(4) ? 600 : 40));
        header.height = static_cast<std::uint32_t>(1 + random.below(random.oneIn(4) ? 600 : 40));
        header.interlace = random.oneIn(3) ? 1 : 0;
        setHeader(png, header);
        if (header.colourType == 3 && chunksOfType(png, "PLTE").empty()) {
            png.chunks.insert(png.chunks.begin() + 1, chunkOf("PLTE", randomBytes(random, 768)));
        }
        const std::size_t budget = std::min<std::size_t>(roomLeft(png, maxSize), 64 * 1024);
        return replaceImageData(png, deflated(madeRows(header, budget, random), random), somePieces(random),
                                random);
    }
    }
    setHeader(png, header);
}

// ---- Chunks of every kind

/// A keyword: mostly a plain one, sometimes empty, too long or with a space at its end.
Bytes keyword(Random& random) {
    static const char* const words[] = {
        "Title",
        "Comment",
        "Author",
        "",
        "Trailing ",
        ("A keyword longer than the seventy-nine bytes that a keyword may hold at the very most")};
    const std::string word = random.pick(words);
    Bytes bytes(word.begin(), word.end());
    bytes.push_back(0);
    return bytes;
}

Bytes zlibOf(Random& random, std::size_t size) {
    Bytes text(size);
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<std::uint8_t>('a' + i % 26);
    Bytes data = deflated(text, random);
    if (random.oneIn(8)) data.resize(random.below(data.size() + 1));
    return data;
}

/// A chunk of a kind the reader meets, its data mostly well formed: texts, profiles, palettes,
/// transparency, gamma, colour space, suggested palettes, private and unknown critical chunks.
Chunk madeChunk(Random& random) {
    static const char* const types[] = {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "PLTE", "tRNS", "gAMA",
                                        "sRGB", "prVt", "quRk", "ZZZZ", "IEND", "IHDR", "IDAT", "bKGD"};
    Chunk chunk = chunkOf(random.pick(types), {});
    Bytes& data = chunk.data;
    const std::size_t size = random.below(random.oneIn(4) ? 2048 : 64);
    const std::string& type = chunk.type;
    if (type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "iCCP" || type == "sPLT") {
        data = keyword(random);
        if (type == "zTXt" || type == "iCCP") data.push_back(random.oneIn(8) ? 1 : 0);
        const bool compressed = type == "zTXt" || type == "iCCP" || (type == "iTXt" && random.oneIn(2));
        if (type == "iTXt") { // compressed or not, a language tag and a translated keyword
            data.insert(data.end(), {static_cast<std::uint8_t>(compressed), 0, 'e', 'n', 0, 'K', 0});
            if (!compressed) data.resize(data.size() + size, 'x');
        }
        if (type == "tEXt") data.resize(data.size() + size, 't');
        if (compressed) {
            const Bytes deflatedText = zlibOf(random, size);
            data.insert(data.end(), deflatedText.begin(), deflatedText.end());
        }
        if (type == "sPLT") { // its sample depth, then entries of 6 or 10 bytes
            data.push_back(random.oneIn(2) ? 8 : 16);
            const Bytes entries = randomBytes(random, (random.oneIn(2) ? 6 : 10) * (size / 10));
            data.insert(data.end(), entries.begin(), entries.end());
        }
        return chunk;
    }
    static const std::size_t paletteSizes[] = {0, 3, 6, 48, 765, 768, 771, 5};
    static const std::size_t transparencySizes[] = {0, 1, 2, 6, 16, 256, 257};
    static const std::uint32_t gammas[] = {0, 1, 45455, 100000, 0x7FFFFFFF, 0xFFFFFFFF};
    if (type == "PLTE")
        data = randomBytes(random, random.pick(paletteSizes));
    else if (type == "tRNS")
        data = randomBytes(random, random.pick(transparencySizes));
    else if (type == "gAMA") {
        data.resize(4);
        writeBigEndian32(data.data(), random.pick(gammas));
        if (random.oneIn(8)) data.pop_back();
    } else if (type == "sRGB")
        data = {static_cast<std::uint8_t>(random.oneIn(4) ? random.byte() : random.below(4))};
    else if (type == "IHDR")
        data = randomBytes(random, 13);
    else if (type != "IEND")
        data = randomBytes(random, size);
    if (random.oneIn(8)) data.resize(random.below(data.size() + 2), 0); // a length that is off by a little
    return chunk;
}

void insertChunk(Png& png, Chunk chunk, Random& random) {
    // Around the image data most of the time, where a reader between two IDATs has the most to get wrong.
    const std::vector<std::size_t> idats = chunksOfType(png, "IDAT");
    const std::size_t at = !idats.empty() && random.oneIn(2)
                               ? idats[random.below(idats.size())] + random.below(2)
                               : random.below(png.chunks.size() + 1);
    png.chunks.insert(png.chunks.begin() + static_cast<std::ptrdiff_t>(at), std::move(chunk));
}

void mutateChunkOrder(Png& png, Random& random) {
    std::vector<Chunk>& all = png.chunks;
    const std::size_t i = random.below(all.size());
    switch (random.below(4)) {
    case 0: {
        Chunk copy = all[i];
        insertChunk(png, std::move(copy), random);
        break;
    }
    case 1:
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    case 2:
        std::swap(all[i], all[random.below(all.size())]);
        break;
    default: {
        Chunk chunk = std::move(all[i]);
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        insertChunk(png, std::move(chunk), random);
        break;
    }
    }
}

void mutateChunkBytes(Chunk& chunk, Random& random) {
    const std::size_t size = chunk.data.size();
    if (size == 0) {
        chunk.data = randomBytes(random, 1 + random.below(16));
        return;
    }
    if (size > 64 * 1024) { // a big chunk's bytes changed in place, so that its size stays
        for (std::size_t i = 0, n = 1 + random.below(8); i < n; ++i)
            chunk.data[random.below(size)] = random.byte();
        return;
    }
    chunk.data.resize(size + std::max<std::size_t>(64, size / 4));
    chunk.data.resize(LLVMFuzzerMutate(chunk.data.data(), size, chunk.data.size()));
    if (random.oneIn(16)) chunk.type[random.below(4)] ^= 0x20; // critical or not, public or private
}

/// A chunk over 20 KB: a text, a private chunk or image data of stored blocks, new or grown.
void growChunk(Png& png, std::size_t maxSize, Random& random) {
    const std::size_t room = roomLeft(png, maxSize);
    if (room <= BIG_CHUNK) return;
    const std::size_t size = BIG_CHUNK + 1 + random.below(room - BIG_CHUNK);
    switch (random.below(4)) {
    case 0: { // a text or private chunk of size bytes, anywhere
        static const char* const types[] = {"tEXt", "zTXt", "iTXt", "prVt", "iCCP"};
        Chunk chunk = chunkOf(random.pick(types), keyword(random));
        const std::uint8_t letter = static_cast<std::uint8_t>('a' + random.below(26));
        chunk.data.resize(size, letter);
        return insertChunk(png, std::move(chunk), random);
    }
    case 1: { // one that is there grown by copies of its own bytes or by noise
        Bytes& data = png.chunks[random.below(png.chunks.size())].data;
        const std::size_t old = data.size();
        data.resize(size);
        for (std::size_t i = old; i < size; ++i)
            data[i] = old && !random.oneIn(64) ? data[i % old] : random.byte();
        return;
    }
    case 2: { // a bigger image of the same kind, its rows in stored blocks, as one IDAT or a few big ones
        PngHeader header = headerOf(png);
        const std::uint64_t rowBytes =
            1 + (std::uint64_t{std::min<std::uint32_t>(header.width, 4096)} * bitsPerPixel(header) + 7) / 8;
        header.width = std::min<std::uint32_t>(header.width, 4096);
        header.height = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, size / rowBytes));
        setHeader(png, header);
        const Bytes rows = madeRows(header, size, random);
        return replaceImageData(png, test::storedZlib(rows), 1 + random.below(size / BIG_CHUNK), random);
    }
    default: { // the image data followed by rows more than its header holds
        Bytes rows = inflated(imageData(png));
        const Bytes more = randomBytes(random, size);
        rows.insert(rows.end(), more.begin(), more.end());
        return replaceImageData(png, test::storedZlib(rows), 1, random);
    }
    }
}

void makeLengthLie(Chunk& chunk, std::size_t fileSize, Random& random) {
    const auto size = static_cast<std::uint32_t>(chunk.data.size());
    const std::uint32_t lengths[] = {
        0,          size + 1,   size - 1,   size + 12,
        0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, static_cast<std::uint32_t>(fileSize)};
    chunk.statedLength = random.pick(lengths);
}

/// Garbage between chunks or after the last, a cut, or a signature of other bytes.
void mutateAround(Png& png, Random& random) {
    switch (random.below(4)) {
    case 0: {
        Bytes& before = png.chunks[random.below(png.chunks.size())].before;
        const Bytes junk = randomBytes(random, 1 + random.below(32));
        before.insert(before.end(), junk.begin(), junk.end());
        break;
    }
    case 1: // the file cut in a chunk
        if (png.chunks.size() > 1) {
            const std::size_t keep = 1 + random.below(png.chunks.size() - 1);
            Bytes cut = join(Png{.signature = {}, .chunks = {png.chunks[keep]}, .tail = {}}, true);
            cut.resize(random.below(cut.size()));
            png.chunks.resize(keep);
            png.tail = std::move(cut);
        }
        break;
    case 2:
        png.tail = randomBytes(random, random.below(64));
        break;
    default:
        if (!png.signature.empty()) png.signature[random.below(png.signature.size())] ^= random.byte();
        break;
    }
}

} // namespace

std::size_t mutatePng(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
    Random random(seed);
    Png png = split(data, size);
    if (png.chunks.empty() || random.oneIn(8)) return LLVMFuzzerMutate(data, size, maxSize);
    for (std::size_t round = 0, rounds = 1 + random.below(3); round < rounds && !png.chunks.empty();
         ++round) {
        Chunk& chunk = png.chunks[random.below(png.chunks.size())];
        switch (random.below(13)) {
        case 0:
        case 1:
            mutateHeader(png, maxSize, random);
            break;
        case 2:
            splitImageData(png, random);
            break;
        case 3:
            mergeImageData(png, random);
            break;
        case 4:
        case 5:
            redeflate(png, maxSize, random);
            break;
        case 6:
            insertChunk(png, madeChunk(random), random);
            break;
        case 7:
            mutateChunkOrder(png, random);
            break;
        case 8:
            mutateChunkBytes(chunk, random);
            break;
        case 9:
            growChunk(png, maxSize, random);
            break;
        case 10:
            if (random.oneIn(2))
                makeLengthLie(chunk, size, random);
            else
                mutateAround(png, random);
            break;
        default:
            redeflate(png, maxSize, random);
            break;
        }
    }
    // Now and then the chunks keep their old CRCs, so that refusing a broken chunk stays exercised.
    return emit(png, !random.oneIn(32), data, maxSize);
}

std::size_t crossOverPng(const std::uint8_t* data1, std::size_t size1, const std::uint8_t* data2,
                         std::size_t size2, std::uint8_t* out, std::size_t maxOutSize, unsigned seed) {
    Random random(seed);
    Png first = split(data1, size1);
    const Png second = split(data2, size2);
    if (first.chunks.empty() || second.chunks.empty())
        return spliceBytes(data1, size1, data2, size2, out, maxOutSize, random);
    if (!random.oneIn(3)) {
        if (mixUnits(first.chunks, second.chunks, random)) first.tail = second.tail;
    } else { // the second's image data under the first's header
        if (chunksOfType(second, "IDAT").empty()) return emit(first, true, out, maxOutSize);
        replaceImageData(first, imageData(second), somePieces(random), random);
    }
    if (first.chunks.empty()) return 0;
    return emit(first, true, out, maxOutSize);
}

} // namespace fuzz
