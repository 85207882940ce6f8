#include "platform/VorbisHeaders.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

/// A page of the file, in place.
struct Page {
    std::size_t at = 0;
    std::size_t headerSize = 0;
    std::size_t bodySize = 0;
    std::uint32_t serial = 0;
    bool first = false; // begins its stream

    std::size_t end() const { return at + headerSize + bodySize; }
};

// The page libogg would take at exactly `at`: its capture pattern, header and body within the bytes and
// its checksum right (computed by libogg itself, on a copy of the header).
std::optional<Page> pageAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    constexpr std::size_t FIXED = 27;
    if (bytes.size() - at < FIXED || std::memcmp(bytes.data() + at, "OggS", 4) != 0) return std::nullopt;
    Page page;
    page.at = at;
    page.headerSize = FIXED + bytes[at + 26];
    if (bytes.size() - at < page.headerSize) return std::nullopt;
    for (std::size_t i = FIXED; i < page.headerSize; ++i)
        page.bodySize += bytes[at + i];
    if (bytes.size() - at - page.headerSize < page.bodySize) return std::nullopt;
    std::array<unsigned char, FIXED + 255> header{};
    std::memcpy(header.data(), bytes.data() + at, page.headerSize);
    ogg_page copy{header.data(), static_cast<long>(page.headerSize),
                  const_cast<unsigned char*>(bytes.data() + at + page.headerSize),
                  static_cast<long>(page.bodySize)};
    ogg_page_checksum_set(&copy);
    if (std::memcmp(header.data() + 22, bytes.data() + at + 22, 4) != 0) return std::nullopt;
    page.serial = static_cast<std::uint32_t>(ogg_page_serialno(&copy));
    page.first = ogg_page_bos(&copy) != 0;
    return page;
}

// The first page at or after `from`, as libogg finds it when it reads on from there: it skips to the
// next capture pattern wherever a page is incomplete or its checksum wrong.
std::optional<Page> pageFrom(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    const std::uint8_t* start = bytes.data();
    for (std::size_t at = from; at < bytes.size();) {
        const void* found = std::memchr(start + at, 'O', bytes.size() - at);
        if (!found) break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - start);
        if (std::optional<Page> page = pageAt(bytes, at)) return page;
        ++at;
    }
    return std::nullopt;
}

/// libogg's view of a page in place; it only reads what the pointers lead to.
ogg_page viewOf(const std::vector<std::uint8_t>& bytes, const Page& page) {
    auto* at = const_cast<unsigned char*>(bytes.data() + page.at);
    return ogg_page{at, static_cast<long>(page.headerSize), at + page.headerSize,
                    static_cast<long>(page.bodySize)};
}

/// The pages of a file, found once, for reading its links one after another.
class Pages {
public:
    explicit Pages(const std::vector<std::uint8_t>& bytes) : _bytes(bytes) {}

    /// Every page that reading on from some place of the file finds: after another page, and also
    /// within one, where a seek may land.
    void findAll() {
        for (std::optional<Page> page = pageFrom(_bytes, 0); page; page = pageFrom(_bytes, page->at + 1))
            _all.push_back(*page);
        _found = true;
    }
    const std::vector<Page>& all() const { return _all; }

    /// The page a reader finds next after reading the one that ends at end.
    std::optional<Page> after(std::size_t end) const {
        if (!_found) return pageFrom(_bytes, end);
        auto next = std::lower_bound(_all.begin(), _all.end(), end,
                                     [](const Page& page, std::size_t at) { return page.at < at; });
        if (next == _all.end()) return std::nullopt;
        return *next;
    }

private:
    const std::vector<std::uint8_t>& _bytes;
    std::vector<Page> _all;
    bool _found = false;
};

// Bits of a packet, read as Vorbis packs them: each value's lowest bit first.
class Bits {
public:
    explicit Bits(const ogg_packet& packet)
        : _data(packet.packet), _size(static_cast<std::uint64_t>(packet.bytes) * 8) {}

    std::uint64_t left() const { return _size - _at; }
    /// Up to 32 bits; nullopt past the end of the packet.
    std::optional<std::uint32_t> read(int bits) {
        if (left() < static_cast<std::uint64_t>(bits)) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++_at)
            value |= static_cast<std::uint32_t>(_data[_at / 8] >> (_at % 8) & 1) << i;
        return value;
    }
    void skip(std::uint64_t bits) { _at += std::min(bits, left()); }

private:
    const unsigned char* _data;
    std::uint64_t _size;
    std::uint64_t _at = 0;
};

int bitsFor(std::uint32_t value) {
    int bits = 0;
    for (; value; value >>= 1)
        ++bits;
    return bits;
}

// The values of a book of lookup type 1: the largest r with r^dimensions at most entries.
std::uint64_t latticeValues(std::uint32_t entries, std::uint32_t dimensions) {
    if (dimensions == 0) return 0;
    std::uint64_t r = 1;
    auto fits = [&](std::uint64_t base) {
        std::uint64_t power = 1;
        for (std::uint32_t d = 0; d < dimensions; ++d) {
            power *= base;
            if (power > entries) return false;
        }
        return true;
    };
    if (!fits(1)) return 0;
    // entries < 2^24, so r^dimensions <= entries keeps r below 2^24 and the search short.
    std::uint64_t low = 1, high = std::uint64_t{entries} + 1;
    while (high - low > 1) {
        r = (low + high) / 2;
        (fits(r) ? low : high) = r;
    }
    return low;
}

[[noreturn]] void refuse(const std::string& why) {
    throw std::runtime_error("The OGG sound " + why);
}

// What one codebook will cost libvorbis, read past it; nullopt when the packet ends within it, which
// libvorbis refuses as it reads.
std::optional<std::uint64_t> bookCost(Bits& bits) {
    std::optional<std::uint32_t> sync = bits.read(24), dimensions = bits.read(16), entries = bits.read(24),
                                 ordered = bits.read(1);
    if (!ordered || *sync != 0x564342) return std::nullopt;
    if (*entries > MAX_BOOK_ENTRIES) {
        refuse("has a codebook of " + std::to_string(*entries) + " entries; at most " +
               std::to_string(MAX_BOOK_ENTRIES) + " are read.");
    }
    if (*ordered) {
        // Runs of entries of one length, each length one more than the last: a few bits describe any
        // number of entries, so only the bound above holds them.
        std::optional<std::uint32_t> length = bits.read(5);
        if (!length) return std::nullopt;
        for (std::uint32_t done = 0; done < *entries;) {
            std::optional<std::uint32_t> run = bits.read(bitsFor(*entries - done));
            if (!run || *run > *entries - done) return std::nullopt;
            done += *run;
        }
    } else {
        std::optional<std::uint32_t> sparse = bits.read(1);
        if (!sparse) return std::nullopt;
        for (std::uint32_t i = 0; i < *entries; ++i) {
            std::optional<std::uint32_t> used = *sparse ? bits.read(1) : std::optional<std::uint32_t>(1);
            if (!used || (*used && !bits.read(5))) return std::nullopt;
        }
    }
    std::optional<std::uint32_t> lookup = bits.read(4);
    if (!lookup || *lookup > 2) return std::nullopt;
    std::uint64_t perEntry = 1;
    if (*lookup != 0) {
        bits.skip(64);
        std::optional<std::uint32_t> valueBits = bits.read(4), sequence = bits.read(1);
        if (!sequence) return std::nullopt;
        const std::uint64_t values =
            *lookup == 1 ? latticeValues(*entries, *dimensions) : std::uint64_t{*entries} * *dimensions;
        if (values * (*valueBits + 1) > bits.left()) return std::nullopt;
        bits.skip(values * (*valueBits + 1));
        perEntry += *dimensions; // each entry's vector, built when decoding starts
    }
    return std::uint64_t{*entries} * perEntry;
}

// What a setup header's codebooks cost together; the rest of the header costs little whatever it says.
std::uint64_t setupCost(const ogg_packet& packet) {
    Bits bits(packet);
    std::optional<std::uint32_t> type = bits.read(8);
    if (!type || *type != 5) return 0;
    bits.skip(48); // "vorbis"
    std::optional<std::uint32_t> books = bits.read(8);
    std::uint64_t cost = 0;
    for (std::uint32_t book = 0; books && book <= *books; ++book) {
        std::optional<std::uint64_t> one = bookCost(bits);
        if (!one) break;
        cost += *one;
        if (cost > MAX_LINK_BOOK_COST) {
            refuse("has codebooks that would cost " + std::to_string(cost) + " or more; at most " +
                   std::to_string(MAX_LINK_BOOK_COST) + " are built.");
        }
    }
    return cost;
}

bool isIdentification(const ogg_packet& packet) {
    return packet.bytes >= 30 && packet.packet[0] == 1 && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}

// The headers of the link whose first page is `first`, read on as libvorbisfile does from there: the
// link's later pages, wherever they are, of its stream. Returns what its codebooks cost.
std::uint64_t checkLink(const std::vector<std::uint8_t>& bytes, const Pages& pages, const Page& first) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(first.serial));
    struct Cleared {
        ogg_stream_state& stream;
        ~Cleared() { ogg_stream_clear(&stream); }
    } cleared{stream};
    ogg_page view = viewOf(bytes, first);
    ogg_packet packet;
    if (ogg_stream_pagein(&stream, &view) != 0 || ogg_stream_packetout(&stream, &packet) != 1 ||
        !isIdentification(packet)) {
        return 0;
    }
    const int channels = packet.packet[11];
    if (channels > MAX_SOUND_CHANNELS) {
        refuse("has " + std::to_string(channels) + " channels; at most " +
               std::to_string(MAX_SOUND_CHANNELS) + " are played.");
    }
    int headers = 1;
    for (std::optional<Page> page = pages.after(first.end()); page && headers < 3;
         page = pages.after(page->end())) {
        if (page->serial != first.serial) continue;
        view = viewOf(bytes, *page);
        // A page libogg refuses is passed over, as libvorbisfile passes over it.
        if (ogg_stream_pagein(&stream, &view) != 0) continue;
        for (int got; headers < 3 && (got = ogg_stream_packetout(&stream, &packet)) != 0; ++headers) {
            if (got < 0) return 0; // a gap: libvorbisfile refuses the link
            if (headers == 2) return setupCost(packet);
        }
    }
    return 0;
}

} // namespace

void checkVorbisHeaders(const std::vector<std::uint8_t>& bytes, bool everyLink) {
    Pages pages(bytes);
    std::vector<Page> links;
    if (everyLink) {
        // Every page that starts a stream, wherever a reader seeking through the file could find it.
        pages.findAll();
        for (const Page& page : pages.all()) {
            if (!page.first) continue;
            links.push_back(page);
            if (links.size() > static_cast<std::size_t>(MAX_OGG_LINKS)) {
                refuse("has more than " + std::to_string(MAX_OGG_LINKS) + " links; at most " +
                       std::to_string(MAX_OGG_LINKS) + " are read.");
            }
        }
    } else {
        // The pages that start streams at the file's start; libvorbisfile takes the first Vorbis one.
        for (std::optional<Page> page = pages.after(0); page && page->first; page = pages.after(page->end()))
            links.push_back(*page);
    }
    std::uint64_t cost = 0;
    for (const Page& link : links) {
        cost += checkLink(bytes, pages, link);
        if (cost > MAX_FILE_BOOK_COST) {
            refuse("has codebooks that would cost " + std::to_string(cost) +
                   " or more over its links; at most " + std::to_string(MAX_FILE_BOOK_COST) + " are built.");
        }
    }
}

} // namespace platform
