/*
 * Parses Ogg input into pages, changes them in ways a byte mutator rarely manages, and writes the
 * pages back out. split cuts the input into Page records, and keeps any bytes that do not start a
 * whole page as each page's `before` or as the file's `tail`. The mutation functions edit those
 * records while keeping each body's size equal to the sum of its lacing values. join then rebuilds
 * the header's segment count from the lacing and, when sealing, passes each page to
 * test::resealOggPage. emit shortens the result to fit the room it has. All choices come from one
 * Random seeded by the caller, so a call with the same seed and input gives the same output.
 */
#include "tests/fuzz/ogg_page_mutator.h"

#include "tests/fuzz/mutator_support.h"

#include "support/SoundBytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

// libFuzzer's own byte mutator: it changes size bytes in place, may grow them up to maxSize, and
// returns the new size.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzz {

namespace {

// Byte 26 of these 27 holds the page's segment count.
constexpr std::size_t PAGE_HEADER = 27;
// The segment count is one byte, so a page has at most 255 lacing values.
constexpr std::size_t MAX_SEGMENTS = 255;
// Offsets within the header: a little-endian 64-bit granule, a 32-bit serial and a 32-bit sequence
// number. Bytes 4 (version) and 5 (flags) are used by number.
constexpr std::size_t GRANULE_AT = 6, SERIAL_AT = 14, SEQUENCE_AT = 18;

// One page, kept in the order join writes it back: before, header, lacing, body.
struct Page {
    Bytes before; // bytes ahead of the page that start no whole page
    Bytes header; // its 27 bytes; the segment count and checksum are written when joined
    // One value per segment. Every mutator keeps the body's size equal to the sum of these values,
    // because split and segmentOffset depend on that.
    Bytes lacing;
    Bytes body;
};

// The whole input as a list of pages. Concatenating every page's parts and then tail gives back
// the input, except for the segment count and checksum, which join writes again.
struct Pages {
    std::vector<Page> pages;
    Bytes tail; // bytes after the last whole page
};

// Little-endian: byte at+i holds bits 8i to 8i+7.
std::uint64_t read64(const Bytes& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value |= std::uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

void write64(Bytes& bytes, std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Little-endian, as read64 is.
std::uint32_t read32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

void write32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// At most 255 × 255 = 65025 bytes, so the sum cannot overflow.
std::size_t bodySize(const std::uint8_t* lacing, std::size_t segments) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < segments; ++i)
        size += lacing[i];
    return size;
}

// Tests each position for the "OggS" capture pattern followed by a header, lacing and body that
// all fit in the input. If they fit, the page is taken whole and the scan jumps past it. If not,
// one byte goes to junk and the scan moves on by one. No checksum is checked, so a page with a
// broken checksum still parses as a page. A page cut short at the end of the input ends up in tail
// as plain bytes.
Pages split(const std::uint8_t* data, std::size_t size) {
    Pages out;
    Bytes junk;
    for (std::size_t at = 0; at < size;) {
        if (at + PAGE_HEADER <= size && std::memcmp(data + at, "OggS", 4) == 0) {
            const std::size_t segments = data[at + 26];
            const std::size_t lacingEnd = at + PAGE_HEADER + segments;
            if (lacingEnd <= size) {
                const std::size_t end = lacingEnd + bodySize(data + at + PAGE_HEADER, segments);
                if (end <= size) {
                    Page& page = out.pages.emplace_back();
                    // A moved-from vector is valid but its contents are unspecified, so clear() is
                    // needed to start the next run of junk empty.
                    page.before = std::move(junk);
                    junk.clear();
                    page.header.assign(data + at, data + at + PAGE_HEADER);
                    page.lacing.assign(data + at + PAGE_HEADER, data + lacingEnd);
                    page.body.assign(data + lacingEnd, data + end);
                    at = end;
                    continue;
                }
            }
        }
        junk.push_back(data[at++]);
    }
    out.tail = std::move(junk);
    return out;
}

Bytes join(const Pages& pages, bool seal) {
    Bytes out;
    for (const Page& page : pages.pages) {
        out.insert(out.end(), page.before.begin(), page.before.end());
        const std::size_t at = out.size();
        out.insert(out.end(), page.header.begin(), page.header.end());
        // The count comes from the lacing as it is now, so mutators that change the lacing never
        // need to touch byte 26.
        out[at + 26] = static_cast<std::uint8_t>(page.lacing.size());
        out.insert(out.end(), page.lacing.begin(), page.lacing.end());
        out.insert(out.end(), page.body.begin(), page.body.end());
        // Sealing has to come after the body is written, since it covers the whole page starting
        // at `at`.
        if (seal) test::resealOggPage(out, at);
    }
    out.insert(out.end(), pages.tail.begin(), pages.tail.end());
    return out;
}

/// Writes bytes into out (room for maxSize), dropping last pages and then cutting until they fit.
std::size_t emit(Pages& pages, bool seal, std::uint8_t* out, std::size_t maxSize) {
    // Drops last pages until the bytes fit or only one page is left. The tail goes too, because it
    // follows the last page. For example, with maxSize 4096 and pages of 3000 and 2000 bytes, the
    // second is dropped and the 3000 bytes fit.
    Bytes bytes = join(pages, seal);
    while (bytes.size() > maxSize && pages.pages.size() > 1) {
        pages.pages.pop_back();
        pages.tail.clear();
        bytes = join(pages, seal);
    }
    // A single page that still does not fit is cut short, which leaves a broken page behind.
    bytes.resize(std::min(bytes.size(), maxSize));
    std::copy(bytes.begin(), bytes.end(), out);
    return bytes.size();
}

// ---- Fields of a page's header

/// Granules a reader must survive: the ends of 64 bits, the values next to them, and small negatives.
std::uint64_t extremeGranule(Random& random) {
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    static const std::int64_t values[] = {MIN,
                                          MIN + 1,
                                          MIN + 4096,
                                          MAX,
                                          MAX - 1,
                                          MAX - 4096,
                                          -1,
                                          -2,
                                          -30000,
                                          0,
                                          1,
                                          std::int64_t{1} << 62,
                                          -(std::int64_t{1} << 62),
                                          std::int64_t{1} << 40,
                                          std::int64_t{1} << 31,
                                          MAX - (std::int64_t{1} << 32)};
    // The cast wraps by two's complement, so -1 becomes ~0ull. The other granule mutations treat
    // that value as a page on which no packet ends.
    return static_cast<std::uint64_t>(random.pick(values));
}

/// Moves granules by wrapping 64-bit arithmetic, so that the fuzzer itself never overflows.
std::uint64_t granuleStep(Random& random) {
    static const std::uint64_t steps[] = {
        1, 2, 128, 4096, 30000, std::uint64_t{1} << 31, std::uint64_t{1} << 62};
    const std::uint64_t step = random.pick(steps);
    // ~step + 1 is -step modulo 2^64, so adding it subtracts. For example, step 2 becomes
    // 0xFFFFFFFFFFFFFFFE, and a granule of 10 plus that gives 8.
    return random.oneIn(2) ? step : ~step + 1;
}

// Picks page i and changes granules of its stream only, found by serial. Cases 1 and 2 reach from
// i to the end of the file.
void mutateGranules(Pages& pages, Random& random) {
    std::vector<Page>& all = pages.pages;
    const std::size_t i = random.below(all.size());
    const std::uint32_t serial = read32(all[i].header, SERIAL_AT);
    switch (random.below(4)) {
    case 0: // one page
        write64(all[i].header, GRANULE_AT, extremeGranule(random));
        break;
    case 1: { // every page of its stream from here on that ends a packet, as a whole file's granules
        const std::uint64_t value = extremeGranule(random);
        // Pages with the all-ones granule are skipped, so those pages still mark that no packet
        // ends on them.
        for (std::size_t j = i; j < all.size(); ++j)
            if (read32(all[j].header, SERIAL_AT) == serial && read64(all[j].header, GRANULE_AT) != ~0ull)
                write64(all[j].header, GRANULE_AT, value);
        break;
    }
    case 2: { // its stream shifted from here on: low, high, or near the ends of 64 bits
        // One time in three, the step is an extreme value rather than a small one, so adding it
        // moves the stream near the ends of the 64-bit range.
        const std::uint64_t step = random.oneIn(3) ? extremeGranule(random) : granuleStep(random);
        for (std::size_t j = i; j < all.size(); ++j)
            if (read32(all[j].header, SERIAL_AT) == serial && read64(all[j].header, GRANULE_AT) != ~0ull)
                write64(all[j].header, GRANULE_AT, read64(all[j].header, GRANULE_AT) + step);
        break;
    }
    default: { // going backwards from the page before
        // Subtracts at most 32 bits from the previous page's granule. For example, 10000 with step
        // 4096 gives 5904. The first page has 0 as its previous value, so any nonzero step wraps
        // it to just under 2^64.
        const std::uint64_t before = i > 0 ? read64(all[i - 1].header, GRANULE_AT) : 0;
        write64(all[i].header, GRANULE_AT, before - (granuleStep(random) & 0xFFFFFFFF));
        break;
    }
    }
}

// Picks a page at random. Case 2 hands off to mutateGranules, which picks its own page.
void mutateHeaderField(Pages& pages, Random& random) {
    std::vector<Page>& all = pages.pages;
    Page& page = all[random.below(all.size())];
    switch (random.below(5)) {
    case 0:
        page.header[4] = random.oneIn(2) ? 0 : random.byte(); // version
        break;
    case 1: { // continued, first and last page
        static const std::uint8_t flags[] = {0, 1, 2, 4, 3, 5, 6, 7, 0x80};
        page.header[5] = random.oneIn(4) ? random.byte() : random.pick(flags);
        break;
    }
    case 2:
        mutateGranules(pages, random);
        break;
    case 3: { // the serial of another page, the next one, or any
        // The serial of a random page, which may be this page's own.
        const std::uint32_t other = read32(all[random.below(all.size())].header, SERIAL_AT);
        const std::uint32_t choices[] = {other, read32(page.header, SERIAL_AT) + 1,
                                         static_cast<std::uint32_t>(random.word())};
        write32(page.header, SERIAL_AT, random.pick(choices));
        break;
    }
    default: {
        const std::uint32_t sequence = read32(page.header, SEQUENCE_AT);
        // The arithmetic is unsigned, so sequence 0 minus 1 wraps to 0xFFFFFFFF.
        const std::uint32_t choices[] = {sequence + 1, sequence - 1, 0,
                                         static_cast<std::uint32_t>(random.word())};
        write32(page.header, SEQUENCE_AT, random.pick(choices));
        break;
    }
    }
}

// ---- Segments and packets

/// The body offset where segment `segment` begins.
std::size_t segmentOffset(const Page& page, std::size_t segment) {
    // The sum of the lacing values before `segment`. For example, lacing {255, 10, 40} puts
    // segment 2 at offset 265.
    return bodySize(page.lacing.data(), segment);
}

// Each branch changes the body by exactly the change in the lacing: an insert adds `length` bytes,
// a drop removes `old` bytes, and a resize adds or removes the difference at the segment's end.
void mutateLacing(Page& page, Random& random) {
    // An empty lacing always gets a new segment, because the other branches need one to pick.
    if (page.lacing.empty() || (page.lacing.size() < MAX_SEGMENTS && random.oneIn(4))) {
        // A new segment, its bytes copied from the body or made up.
        const std::size_t segment = random.below(page.lacing.size() + 1);
        const std::uint8_t length = random.oneIn(2) ? 255 : random.byte();
        const std::size_t at = segmentOffset(page, segment);
        Bytes bytes(length);
        for (std::uint8_t& b : bytes)
            b = page.body.empty() ? random.byte() : page.body[random.below(page.body.size())];
        page.body.insert(page.body.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
        page.lacing.insert(page.lacing.begin() + static_cast<std::ptrdiff_t>(segment), length);
        return;
    }
    const std::size_t segment = random.below(page.lacing.size());
    const std::size_t at = segmentOffset(page, segment);
    const std::size_t old = page.lacing[segment];
    if (random.oneIn(4)) { // dropped with its bytes
        page.body.erase(page.body.begin() + static_cast<std::ptrdiff_t>(at),
                        page.body.begin() + static_cast<std::ptrdiff_t>(at + old));
        page.lacing.erase(page.lacing.begin() + static_cast<std::ptrdiff_t>(segment));
        return;
    }
    // The uint8_t casts wrap, so old + 1 of 255 gives 0 and old - 1 of 0 gives 255.
    const std::uint8_t choices[] = {0,
                                    1,
                                    255,
                                    254,
                                    static_cast<std::uint8_t>(old + 1),
                                    static_cast<std::uint8_t>(old - 1),
                                    random.byte()};
    const std::size_t length = random.pick(choices);
    const auto end = page.body.begin() + static_cast<std::ptrdiff_t>(at + old);
    // Growing repeats one random byte at the segment's end. Shrinking trims the segment's end: old
    // 10 and length 3 erase body bytes [at+3, at+10).
    if (length > old)
        page.body.insert(end, length - old, random.byte());
    else
        page.body.erase(page.body.begin() + static_cast<std::ptrdiff_t>(at + length), end);
    page.lacing[segment] = static_cast<std::uint8_t>(length);
}

/// A packet's share of a page: segments [first, last], bytes [offset, offset + size); `open` when it
/// goes on on the next page (its last segment is 255 and ends the page).
struct PacketSpan {
    std::size_t first = 0, last = 0, offset = 0, size = 0;
    bool open = false;
};

// A packet ends at a lacing value below 255. A run of 255s at the page's end becomes one open
// span. For example, {255, 10, 255, 255} gives segments 0–1 (265 bytes at offset 0, closed) and
// segments 2–3 (510 bytes at offset 265, open). An empty lacing gives no spans.
std::vector<PacketSpan> packetsOf(const Page& page) {
    std::vector<PacketSpan> spans;
    PacketSpan span;
    std::size_t offset = 0;
    for (std::size_t s = 0; s < page.lacing.size(); ++s) {
        span.size += page.lacing[s];
        offset += page.lacing[s];
        if (page.lacing[s] < 255 || s + 1 == page.lacing.size()) {
            span.last = s;
            span.open = page.lacing[s] == 255;
            spans.push_back(span);
            span = PacketSpan{.first = s + 1, .last = 0, .offset = offset, .size = 0, .open = false};
        }
    }
    return spans;
}

/// Puts packet in place of span's bytes, its lacing written anew (a multiple of 255 while it stays
/// open), as far as the page's 255 segments allow.
void replacePacket(Page& page, const PacketSpan& span, Bytes packet) {
    // `room` is what the span's share of the 255 segments can hold. A closed packet needs a last
    // value under 255, so it gets one byte less. For example, with 250 other segments, 5 remain:
    // 1275 bytes when open, and 1274 when closed, laced as four 255s and one 254.
    const std::size_t others = page.lacing.size() - (span.last - span.first + 1);
    const std::size_t room = (MAX_SEGMENTS - others) * 255 - (span.open ? 0 : 1);
    packet.resize(std::min(packet.size(), room));
    // An open span is padded with zeros to a nonzero multiple of 255, so its last value stays 255
    // and the packet still goes on. For example, 300 bytes become 510.
    if (span.open) packet.resize(std::max<std::size_t>(255, (packet.size() + 254) / 255 * 255));
    Bytes lacing(packet.size() / 255, 255);
    // The closing value is size % 255, which is 0 when the size is an exact multiple. For example,
    // 510 bytes lace as {255, 255, 0}.
    if (!span.open) lacing.push_back(static_cast<std::uint8_t>(packet.size() % 255));
    // The span's offsets were measured on this page as it is now, so the body and lacing are both
    // changed in place at those offsets.
    page.body.erase(page.body.begin() + static_cast<std::ptrdiff_t>(span.offset),
                    page.body.begin() + static_cast<std::ptrdiff_t>(span.offset + span.size));
    page.body.insert(page.body.begin() + static_cast<std::ptrdiff_t>(span.offset), packet.begin(),
                     packet.end());
    page.lacing.erase(page.lacing.begin() + static_cast<std::ptrdiff_t>(span.first),
                      page.lacing.begin() + static_cast<std::ptrdiff_t>(span.last + 1));
    page.lacing.insert(page.lacing.begin() + static_cast<std::ptrdiff_t>(span.first), lacing.begin(),
                       lacing.end());
}

void mutatePacketBytes(Page& page, Random& random) {
    const std::vector<PacketSpan> spans = packetsOf(page);
    // No spans means the lacing is empty, and mutateLacing then adds a segment.
    if (spans.empty()) return mutateLacing(page, random);
    const PacketSpan span = spans[random.below(spans.size())];
    Bytes packet(page.body.begin() + static_cast<std::ptrdiff_t>(span.offset),
                 page.body.begin() + static_cast<std::ptrdiff_t>(span.offset + span.size));
    // An empty packet gets one byte so that LLVMFuzzerMutate has something to change.
    if (packet.empty()) packet.push_back(random.byte());
    const std::size_t size = packet.size();
    // Leaves room to grow by 64 bytes or by a quarter, whichever is more. For example, 1000 bytes
    // get room for 1250.
    packet.resize(size + std::max<std::size_t>(64, size / 4));
    packet.resize(LLVMFuzzerMutate(packet.data(), size, packet.size()));
    replacePacket(page, span, std::move(packet));
}

// A type byte followed by the six letters, so at least 7 bytes.
bool startsWith(const Bytes& body, const PacketSpan& span, std::uint8_t type) {
    static const char vorbis[] = "vorbis";
    return span.size >= 7 && body[span.offset] == type &&
           std::memcmp(body.data() + span.offset + 1, vorbis, 6) == 0;
}

/// Changes a field of a Vorbis header the readers check: the identification's channels, rate and
/// block sizes, the comment's lengths and count, the setup's book count and any bit of it.
bool mutateVorbisHeader(Pages& pages, Random& random) {
    // `page` points into pages.pages, which stays unchanged while these pointers are in use.
    struct Found {
        Page* page;
        PacketSpan span;
    };
    std::vector<Found> headers;
    for (Page& page : pages.pages)
        for (const PacketSpan& span : packetsOf(page))
            if (startsWith(page.body, span, 1) || startsWith(page.body, span, 3) ||
                startsWith(page.body, span, 5))
                headers.push_back({&page, span});
    // false lets mutateOgg fall back to mutatePacketBytes.
    if (headers.empty()) return false;
    const auto [page, span] = headers[random.below(headers.size())];
    Bytes& body = page->body;
    const std::size_t at = span.offset, size = span.size;
    // Only types 1, 3 and 5 were collected, so `default` is type 5.
    switch (body[at]) {
    case 1:
        // The identification fields reached below end at byte 29, so 30 bytes are needed.
        if (size < 30) return false;
        switch (random.below(4)) {
        case 0: {
            static const std::uint8_t channels[] = {0, 1, 2, 3, 6, 8, 9, 255};
            body[at + 11] = random.pick(channels);
            break;
        }
        case 1: {
            static const std::uint32_t rates[] = {0,     1,     7999,   8000,   22050,      44100,
                                                  48000, 96000, 192000, 192001, 0x7FFFFFFF, 0xFFFFFFFF};
            write32(body, at + 12, random.pick(rates));
            break;
        }
        case 2:
            // Each 4-bit field is 6 to 14. For example, draws of 2 and 5 give 8 | 11 << 4 = 0xB8.
            body[at + 28] = static_cast<std::uint8_t>((6 + random.below(9)) | (6 + random.below(9)) << 4);
            break;
        default:
            body[at + 29] ^= 1; // framing
            break;
        }
        return true;
    case 3: {
        // The 7-byte preamble plus a 4-byte vendor length and a 4-byte count.
        if (size < 15) return false;
        const std::uint32_t vendor = read32(body, at + 7);
        const std::uint32_t lengths[] = {0,
                                         1,
                                         0x7FFFFFFF,
                                         0xFFFFFFFF,
                                         static_cast<std::uint32_t>(size - 15),
                                         static_cast<std::uint32_t>(size)};
        // The count at 11 + vendor is written only when its four bytes lie inside the packet,
        // which is when vendor + 15 <= size. The sum is done in 64 bits so that a vendor length of
        // 0xFFFFFFFF cannot wrap.
        if (random.oneIn(2) || std::uint64_t{vendor} + 15 > size) {
            write32(body, at + 7, random.pick(lengths));
        } else { // the count of entries
            write32(body, at + 11 + vendor, random.pick(lengths));
        }
        return true;
    }
    default:
        if (size < 8) return false;
        if (random.oneIn(3)) {
            body[at + 7] = random.byte(); // books - 1
        } else {
            // Bit 56 is the first bit of byte 7, so any bit from the book count to the packet's
            // end can flip.
            const std::size_t bit = 56 + random.below((size - 7) * 8);
            body[at + bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        }
        return true;
    }
}

// ---- Pages as a whole

void mutatePageOrder(Pages& pages, Random& random) {
    std::vector<Page>& all = pages.pages;
    const std::size_t i = random.below(all.size());
    switch (random.below(5)) {
    case 0: { // duplicated, somewhere
        Page copy = all[i];
        // The page is copied first because the insert may reallocate the vector, which would
        // invalidate a reference into it.
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(random.below(all.size() + 1)), std::move(copy));
        break;
    }
    case 1:
        // At least one page is always kept, because later rounds and emit index into the list.
        if (all.size() > 1) all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    case 2:
        // The two indexes may be the same, and then nothing changes.
        std::swap(all[i], all[random.below(all.size())]);
        break;
    case 3: { // moved
        Page page = std::move(all[i]);
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        // The position is drawn after the erase, out of the shorter list's size + 1 places.
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(random.below(all.size() + 1)), std::move(page));
        break;
    }
    default: { // split in two at a segment, the second page continuing the first's open packet
        Page& page = all[i];
        if (page.lacing.size() < 2) break;
        // The cut is between 1 and size - 1, so each half keeps at least one segment.
        const std::size_t cut = 1 + random.below(page.lacing.size() - 1);
        const std::size_t at = segmentOffset(page, cut);
        Page second;
        second.header = page.header;
        // The second half loses the first-page flag (2). It gets the continued flag (1) when the
        // segment before the cut is 255, because the packet then goes on into it.
        second.header[5] =
            static_cast<std::uint8_t>((page.header[5] & ~2) | (page.lacing[cut - 1] == 255 ? 1 : 0));
        write32(second.header, SEQUENCE_AT, read32(page.header, SEQUENCE_AT) + 1);
        second.lacing.assign(page.lacing.begin() + static_cast<std::ptrdiff_t>(cut), page.lacing.end());
        second.body.assign(page.body.begin() + static_cast<std::ptrdiff_t>(at), page.body.end());
        page.lacing.resize(cut);
        page.body.resize(at);
        // The first half is no longer the last page of its stream, so flag 4 comes off.
        page.header[5] = static_cast<std::uint8_t>(page.header[5] & ~4);
        if (random.oneIn(2)) write64(page.header, GRANULE_AT, ~0ull); // no packet ends on it
        // Inserted after i. `page` is not used after this, so it does not matter that the insert
        // may invalidate it.
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(second));
        break;
    }
    }
}

/// Bytes that start no whole page before a page: runs of 'O', capture patterns whose header never
/// completes, or any; or those there taken away.
void mutateBytesBetween(Pages& pages, Random& random) {
    // Junk goes before a random page, which is the only place it can go because the tail is left
    // alone here.
    Bytes& before = pages.pages[random.below(pages.pages.size())].before;
    if (!before.empty() && random.oneIn(3)) {
        before.clear();
        return;
    }
    const std::size_t count = 1 + random.below(512);
    switch (random.below(3)) {
    case 0:
        before.insert(before.end(), count, 'O');
        break;
    case 1:
        for (std::size_t i = 0; i < count; ++i)
            before.push_back(static_cast<std::uint8_t>("OggS\xff\xff\xff"[i % 7]));
        break;
    default:
        for (std::size_t i = 0; i < count; ++i)
            before.push_back(random.byte());
        break;
    }
}

} // namespace

std::size_t mutateOgg(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
    Random random(seed);
    Pages pages = split(data, size);
    // Input with no page (a WAV, for example), and one call in eight, get plain byte mutation.
    if (pages.pages.empty() || random.oneIn(8)) return LLVMFuzzerMutate(data, size, maxSize);
    for (std::size_t round = 0, rounds = 1 + random.below(3); round < rounds; ++round) {
        // The page is picked before the switch. Mutations that act on all the pages ignore it.
        Page& page = pages.pages[random.below(pages.pages.size())];
        switch (random.below(8)) {
        case 0:
            mutateHeaderField(pages, random);
            break;
        case 1:
            mutateGranules(pages, random);
            break;
        case 2:
            mutateLacing(page, random);
            break;
        case 3:
        case 4:
            mutatePacketBytes(page, random);
            break;
        case 5:
            // Falls back when there is no Vorbis header, or when one is too short for the field
            // chosen.
            if (!mutateVorbisHeader(pages, random)) mutatePacketBytes(page, random);
            break;
        case 6:
            mutatePageOrder(pages, random);
            break;
        default:
            mutateBytesBetween(pages, random);
            break;
        }
    }
    // Now and then a page keeps its old checksum, so that skipping broken pages stays exercised.
    return emit(pages, !random.oneIn(32), data, maxSize);
}

// Parses both inputs. Then it either mixes their pages or chains the second after the first, and
// writes the result sealed.
std::size_t crossOverOgg(const std::uint8_t* data1, std::size_t size1, const std::uint8_t* data2,
                         std::size_t size2, std::uint8_t* out, std::size_t maxOutSize, unsigned seed) {
    Random random(seed);
    Pages first = split(data1, size1);
    const Pages second = split(data2, size2);
    // If either input has no page, the two are spliced as plain bytes.
    if (first.pages.empty() || second.pages.empty())
        return spliceBytes(data1, size1, data2, size2, out, maxOutSize, random);
    const std::vector<Page>& theirs = second.pages;
    if (!random.oneIn(3)) {
        // When the first now ends the way the second does, it takes the second's trailing bytes as
        // well.
        if (mixUnits(first.pages, theirs, random)) first.tail = second.tail;
    } else { // chained: the second after the first, as its next link, mostly under a serial of its own
        // Each renumbered page gets base + its own serial. For example, with a last serial of 7, a
        // serial of 3 becomes 11. Distinct serials in the second input stay distinct from each
        // other.
        const std::uint32_t serial = read32(first.pages.back().header, SERIAL_AT) + 1;
        const bool renumber = !random.oneIn(4);
        // Taken by value, because `second` is const and each page has to be changed and moved.
        for (Page page : theirs) {
            if (renumber) write32(page.header, SERIAL_AT, serial + read32(page.header, SERIAL_AT));
            first.pages.push_back(std::move(page));
        }
        first.tail = second.tail;
    }
    if (first.pages.empty()) return 0;
    return emit(first, true, out, maxOutSize);
}

} // namespace fuzz
