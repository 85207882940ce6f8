/*
 * Checks the three Vorbis header packets before decoding, reading them bit by bit in the order the
 * format lays them out, and throws std::runtime_error for what is malformed or would cost too
 * much. checkVorbisHeaders reads channels, rate and block sizes from the identification packet and
 * checks the lengths in the comment packet. It then walks the setup packet in its fixed order of
 * codebooks, time entries, floors, residues, mappings and modes, checking each section's indexes
 * against the sections read before it. Codebooks and residues add to setup.setupCost, floors and
 * residues give per-frame work that mappings sum over the channels and modes record, and the
 * resulting VorbisSetup maps each audio packet to its mode, block size and work.
 */
#include "platform/VorbisHeaders.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// refuse carries a specific reason (a limit exceeded, or a header ending early), while notVorbis
// gives one fixed message for anything the format forbids.
[[noreturn]] void refuse(const std::string& why) {
    throw std::runtime_error("The OGG sound " + why);
}

[[noreturn]] void notVorbis() {
    throw std::runtime_error("The OGG sound is not Vorbis audio.");
}

// Bits of a packet, read as Vorbis packs them: each value's lowest bit first. A read past the end gives
// 0 and marks the packet short, which every reader checks before trusting what it read.
class Bits {
public:
    // The size is in bits, widened to 64 bits so that bytes*8 cannot overflow.
    explicit Bits(VorbisPacket packet) : _data(packet.data), _size(std::uint64_t{packet.bytes} * 8) {}

    std::uint64_t left() const { return _size - _at; }
    bool ended() const { return _ended; }
    /// Up to 32 bits.
    std::uint32_t read(int bits) {
        // A short read consumes everything that is left, so every later read also gives 0 and
        // ended stays true.
        if (left() < static_cast<std::uint64_t>(bits)) {
            _ended = true;
            _at = _size;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++_at)
            value |= static_cast<std::uint32_t>(_data[_at / 8] >> (_at % 8) & 1) << i;
        return value;
    }
    void skip(std::uint64_t bits) {
        // Skipping past the end marks the packet short but moves only to the end.
        if (bits > left()) _ended = true;
        _at += std::min(bits, left());
    }

private:
    const unsigned char* _data;
    std::uint64_t _size;
    std::uint64_t _at = 0;
    bool _ended = false;
};

// Gives the number of bits needed to write the value: 0 for 0, and 3 for 5 (binary 101).
int bitsFor(std::uint32_t value) {
    int bits = 0;
    for (; value; value >>= 1)
        ++bits;
    return bits;
}

// The values of a book of lookup type 1: the largest r with r^dimensions at most entries.
std::uint64_t latticeValues(std::uint32_t entries, std::uint32_t dimensions) {
    if (dimensions == 0 || entries == 0) return 0;
    // fits stops multiplying as soon as power passes entries, so power stays far below 2^64.
    auto fits = [&](std::uint64_t base) {
        std::uint64_t power = 1;
        for (std::uint32_t d = 0; d < dimensions; ++d) {
            power *= base;
            if (power > entries) return false;
        }
        return true;
    };
    // entries <= MAX_BOOK_ENTRIES, so r stays below 2^17 and the search short.
    std::uint64_t low = 1, high = std::uint64_t{entries} + 1;
    while (high - low > 1) {
        const std::uint64_t r = (low + high) / 2;
        (fits(r) ? low : high) = r;
    }
    return low;
}

// Refuses a header that ended within what was just read: libvorbis would refuse it too, and what was
// read of it is zeros, not the file's.
void whole(const Bits& bits) {
    if (bits.ended()) refuse("has a setup header that ends early.");
}

struct Book {
    std::uint32_t entries = 0;
    std::uint32_t dimensions = 0;
};

// One codebook, read past; what it costs is added to cost.
Book readBook(Bits& bits, std::uint64_t& cost) {
    // All fields are read before whole checks them once, so a short packet is reported as ending
    // early rather than judged by the zeros it produced.
    const std::uint32_t sync = bits.read(24);
    Book book;
    book.dimensions = bits.read(16);
    book.entries = bits.read(24);
    const bool ordered = bits.read(1) != 0;
    whole(bits);
    if (sync != 0x564342) notVorbis();
    // The entry count is bounded before the per-entry loops, whose length the packet itself sets.
    if (book.entries > MAX_BOOK_ENTRIES) {
        refuse("has a codebook of " + std::to_string(book.entries) + " entries; at most " +
               std::to_string(MAX_BOOK_ENTRIES) + " are read.");
    }
    if (ordered) {
        // Runs of entries of one length, each length one more than the last: a few bits describe any
        // number of entries, so only the bound above holds them.
        bits.read(5);
        // The width of each run depends on the entries still to place (5 left means 3 bits); a run
        // larger than those left is invalid. A short packet ends the loop, and whole after lookup
        // refuses it.
        for (std::uint32_t done = 0; done < book.entries && !bits.ended();) {
            const std::uint32_t run = bits.read(bitsFor(book.entries - done));
            if (run > book.entries - done) notVorbis();
            done += run;
        }
    } else {
        const bool sparse = bits.read(1) != 0;
        // Sparse books flag each entry as present before its 5-bit length.
        for (std::uint32_t i = 0; i < book.entries && !bits.ended(); ++i) {
            if (!sparse || bits.read(1)) bits.read(5);
        }
    }
    const std::uint32_t lookup = bits.read(4);
    whole(bits);
    if (lookup > 2) notVorbis();
    std::uint64_t perEntry = 1;
    if (lookup != 0) {
        bits.skip(64); // the minimum and the step
        const std::uint32_t valueBits = bits.read(4) + 1;
        bits.read(1); // a sequence or not
        whole(bits);
        // Lookup type 1 stores one value per lattice step and type 2 one per entry and dimension:
        // 81 entries of 4 dimensions give 3 values for type 1 and 324 for type 2.
        const std::uint64_t values = lookup == 1 ? latticeValues(book.entries, book.dimensions)
                                                 : std::uint64_t{book.entries} * book.dimensions;
        // The size is checked before skipping, so a count too large for the packet is refused
        // here.
        if (values * valueBits > bits.left()) refuse("has a setup header that ends early.");
        bits.skip(values * valueBits);
        perEntry += book.dimensions; // each entry's vector, built when decoding starts
    }
    // Each entry costs one unit, plus its dimensions when it has vectors; the total runs across
    // all books and residues.
    cost += std::uint64_t{book.entries} * perEntry;
    if (cost > MAX_LINK_SETUP_COST) {
        refuse("has a set-up that would cost " + std::to_string(cost) + " or more; at most " +
               std::to_string(MAX_LINK_SETUP_COST) + " are built.");
    }
    return book;
}

// A floor's work for each frame of a channel (see MAX_WORK_PER_FRAME).
std::uint32_t readFloor(Bits& bits, std::size_t books) {
    const std::uint32_t type = bits.read(16);
    // Each index is checked against the number of codebooks already read.
    auto book = [&](std::uint32_t index) {
        if (index >= books) notVorbis();
    };
    // A type 0 floor's work grows with its order as 1 + order/8; e.g. order 20 gives 3.
    if (type == 0) {
        const std::uint32_t order = bits.read(8);
        bits.read(16); // rate
        bits.read(16); // bark map size
        bits.read(6);  // amplitude bits
        bits.read(8);  // amplitude offset
        const std::uint32_t count = bits.read(4) + 1;
        for (std::uint32_t i = 0; i < count; ++i)
            book(bits.read(8));
        whole(bits);
        // The curve is a product over the order's coefficients at every frame.
        return 1 + order / 8;
    }
    if (type != 1) notVorbis();
    const std::uint32_t partitions = bits.read(5);
    // partitions is 5 bits (at most 31) and each class is 4 bits (at most 15), so both arrays are
    // large enough.
    std::uint32_t classOf[32] = {};
    std::uint32_t classes = 0;
    for (std::uint32_t i = 0; i < partitions; ++i) {
        classOf[i] = bits.read(4);
        classes = std::max(classes, classOf[i] + 1);
    }
    std::uint32_t dimensions[16] = {};
    for (std::uint32_t c = 0; c < classes; ++c) {
        dimensions[c] = bits.read(3) + 1;
        const std::uint32_t subclasses = bits.read(2);
        if (subclasses) book(bits.read(8));
        // Each class has 2^subclasses books, each stored as its index plus one, with 0 meaning
        // none.
        for (std::uint32_t s = 0; s < (1u << subclasses); ++s) {
            const std::uint32_t index = bits.read(8);
            if (index > 0) book(index - 1);
        }
    }
    bits.read(2); // multiplier
    const int rangeBits = static_cast<int>(bits.read(4));
    for (std::uint32_t i = 0; i < partitions; ++i)
        for (std::uint32_t d = 0; d < dimensions[classOf[i]]; ++d)
            bits.read(rangeBits);
    whole(bits);
    return 1;
}

// A residue's work for each frame of a channel, and what its table of classifications costs.
std::uint32_t readResidue(Bits& bits, const std::vector<Book>& books, std::uint64_t& cost) {
    // Only residue types 0 to 2 exist.
    if (bits.read(16) > 2) notVorbis();
    bits.read(24); // begin
    bits.read(24); // end
    bits.read(24); // partition size
    const std::uint32_t classifications = bits.read(6) + 1;
    const std::uint32_t classbook = bits.read(8);
    std::uint32_t cascades[64] = {};
    int passes = 0;
    for (std::uint32_t c = 0; c < classifications; ++c) {
        std::uint32_t cascade = bits.read(3);
        // A cascade is 3 low bits, optionally extended by 5 high bits, for up to 8 passes; passes
        // is the position of the highest set bit, e.g. 3 for 0b101.
        if (bits.read(1)) cascade |= bits.read(5) << 3;
        cascades[c] = cascade;
        passes = std::max(passes, bitsFor(cascade));
    }
    for (std::uint32_t c = 0; c < classifications; ++c)
        for (int pass = 0; pass < 8; ++pass)
            if (cascades[c] >> pass & 1 && bits.read(8) >= books.size()) notVorbis();
    whole(bits);
    if (classbook >= books.size()) notVorbis();
    // libvorbis tabulates every classification word the classbook can hold: classifications to the
    // power of its dimensions, which it refuses beyond the book's entries.
    const Book& book = books[classbook];
    std::uint64_t words = 1;
    // The loop stops once words passes entries, so the product cannot overflow; 3 classifications
    // with a 4-dimensional book of 81 entries give 81 words and are kept.
    for (std::uint32_t d = 0; d < book.dimensions && words <= book.entries; ++d)
        words *= classifications;
    if (book.dimensions == 0 || words > book.entries) notVorbis();
    // Cost is the number of words times the dimensions plus one; work is the number of passes plus
    // one.
    cost += words * (std::uint64_t{book.dimensions} + 1);
    if (cost > MAX_LINK_SETUP_COST) {
        refuse("has a set-up that would cost " + std::to_string(cost) + " or more; at most " +
               std::to_string(MAX_LINK_SETUP_COST) + " are built.");
    }
    return static_cast<std::uint32_t>(passes) + 1;
}

// A mapping's work for each frame, all channels together.
std::uint32_t readMapping(Bits& bits, int channels, const std::vector<std::uint32_t>& floors,
                          const std::vector<std::uint32_t>& residues) {
    // Only mapping type 0 exists.
    if (bits.read(16) != 0) notVorbis();
    const std::uint32_t submaps = bits.read(1) ? bits.read(4) + 1 : 1;
    std::uint32_t steps = 0;
    if (bits.read(1)) {
        steps = bits.read(8) + 1;
        // Channel numbers take as many bits as the highest channel index (6 channels use 3 bits).
        // With one channel both numbers read as 0, so any coupling step is refused.
        const int width = bitsFor(static_cast<std::uint32_t>(channels - 1));
        for (std::uint32_t i = 0; i < steps; ++i) {
            const std::uint32_t magnitude = bits.read(width), angle = bits.read(width);
            if (magnitude == angle || magnitude >= static_cast<std::uint32_t>(channels) ||
                angle >= static_cast<std::uint32_t>(channels))
                notVorbis();
        }
    }
    // These reserved bits must be zero.
    if (bits.read(2) != 0) notVorbis();
    // Zeroed so that with one submap every channel uses submap 0; channels was checked against
    // MAX_SOUND_CHANNELS beforehand.
    std::uint32_t mux[MAX_SOUND_CHANNELS] = {};
    if (submaps > 1) {
        for (int c = 0; c < channels; ++c)
            if ((mux[c] = bits.read(4)) >= submaps) notVorbis();
    }
    // submaps is at most 16, so this array holds them all.
    std::uint32_t work[16] = {};
    for (std::uint32_t s = 0; s < submaps; ++s) {
        bits.read(8); // unused time configuration
        const std::uint32_t floor = bits.read(8), residue = bits.read(8);
        if (floor >= floors.size() || residue >= residues.size()) notVorbis();
        work[s] = 1 + floors[floor] + residues[residue]; // with the channel's transform
    }
    whole(bits);
    // The total is one per coupling step plus each channel's submap work; e.g. 2 channels on one
    // submap with floor work 1, residue work 2 and 1 step give 1 + 2*(1+1+2) = 9.
    std::uint32_t total = steps;
    for (int c = 0; c < channels; ++c)
        total += work[mux[c]];
    return total;
}

} // namespace

namespace {

// Reads a little-endian 32-bit value; the caller must ensure four bytes are there.
std::uint32_t u32At(const unsigned char* data) {
    return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
           std::uint32_t{data[3]} << 24;
}

// libvorbis reads a length as a signed 32-bit value and refuses it negative.
constexpr std::uint32_t NEGATIVE = 0x8000'0000u;

} // namespace

// Adds the vendor length stored at byte 7 to the fixed head, giving the offset of the entry count;
// at least COMMENT_HEAD_BYTES must be present.
std::size_t commentCountAt(const unsigned char* head) {
    return COMMENT_HEAD_BYTES + std::size_t{u32At(head + 7)};
}

// The 15 bytes are the type byte, six letters, the vendor length and the count. Each entry needs
// at least a 4-byte length, so a 100-byte packet with a 20-byte vendor allows at most 16 entries.
bool commentLengthsFit(std::size_t bytes, const unsigned char* head, const unsigned char* count) {
    if (bytes < COMMENT_HEAD_BYTES || head[0] != 3 || std::memcmp(head + 1, "vorbis", 6) != 0) return false;
    const std::uint32_t vendor = u32At(head + 7);
    if (vendor >= NEGATIVE || std::size_t{vendor} + 15 > bytes) return false;
    assert(count != nullptr); // the header reaches past its count
    const std::uint32_t entries = u32At(count);
    return entries < NEGATIVE && entries <= (bytes - 15 - vendor) / 4;
}

bool commentLengthsFit(VorbisPacket comment) {
    if (comment.bytes < COMMENT_HEAD_BYTES) return false;
    const std::size_t countAt = commentCountAt(comment.data);
    // A null count is passed when fewer than 4 bytes remain at the count's offset.
    const bool counted = countAt <= comment.bytes && comment.bytes - countAt >= 4;
    return commentLengthsFit(comment.bytes, comment.data, counted ? comment.data + countAt : nullptr);
}

bool isWholeVorbisComment(VorbisPacket comment) {
    if (!commentLengthsFit(comment)) return false;
    std::size_t at = commentCountAt(comment.data);
    const std::uint32_t count = u32At(comment.data + at);
    at += 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each entry needs 4 length bytes and then that many bytes; comparing against the bytes
        // left keeps at from overflowing.
        if (comment.bytes - at < 4) return false;
        const std::uint32_t length = u32At(comment.data + at);
        at += 4;
        if (length >= NEGATIVE || length > comment.bytes - at) return false;
        at += length;
    }
    return at < comment.bytes && (comment.data[at] & 1) != 0; // the framing bit
}

// Returns a minimal comment packet that matches the verdict: empty when the lengths do not fit,
// without its last byte when they fit but the packet is not whole, and complete when whole.
VorbisPacket commentVerdict(bool lengthsFit, bool whole) {
    assert(lengthsFit || !whole);
    // No vendor and no entries; the framing bit set or not.
    static const unsigned char NO_ENTRIES[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (!lengthsFit) return VorbisPacket{NO_ENTRIES, 0};
    return VorbisPacket{NO_ENTRIES, whole ? sizeof NO_ENTRIES : sizeof NO_ENTRIES - 1};
}

bool isVorbisIdentification(VorbisPacket packet) {
    return packet.bytes >= 7 && packet.data[0] == 1 && std::memcmp(packet.data + 1, "vorbis", 6) == 0;
}

// An audio packet begins with a 0 bit and then its mode number, written in as many bits as the
// highest mode index: 2 bits for 4 modes, none for 1 mode, which always gives mode 0.
int VorbisSetup::modeOf(const unsigned char* packet, std::size_t bytes) const {
    Bits bits(VorbisPacket{packet, bytes});
    if (bits.read(1) != 0) return -1;
    const std::uint32_t mode = bits.read(bitsFor(static_cast<std::uint32_t>(modeLong.size() - 1)));
    if (bits.ended() || mode >= modeLong.size()) return -1;
    return static_cast<int>(mode);
}

int VorbisSetup::blockOf(const unsigned char* packet, std::size_t bytes) const {
    const int mode = modeOf(packet, bytes);
    if (mode < 0) return 0;
    // A short-block mode gives the short size with no further check.
    if (!modeLong[static_cast<std::size_t>(mode)]) return blockSizes[0];
    // vorbis_synthesis refuses a long block whose packet ends before its two window flags.
    Bits bits(VorbisPacket{packet, bytes});
    // Skips the type bit, the mode bits and the two window flags; if they are not all there, the
    // block size is 0.
    bits.skip(1 + static_cast<std::uint64_t>(bitsFor(static_cast<std::uint32_t>(modeLong.size() - 1))) + 2);
    return bits.ended() ? 0 : blockSizes[1];
}

std::uint32_t VorbisSetup::workOf(const unsigned char* packet, std::size_t bytes) const {
    const int mode = modeOf(packet, bytes);
    // A packet whose mode cannot be read costs 0.
    return mode < 0 ? 0 : modeWork[static_cast<std::size_t>(mode)];
}

VorbisSetup checkVorbisHeaders(VorbisPacket identification, VorbisPacket comment, VorbisPacket setupPacket) {
    VorbisSetup setup;
    {
        if (!isVorbisIdentification(identification) || identification.bytes < 30) notVorbis();
        Bits bits(identification);
        // 56 bits are the type byte and the six letters.
        bits.skip(56);
        if (bits.read(32) != 0) notVorbis(); // version
        setup.channels = static_cast<int>(bits.read(8));
        setup.rate = static_cast<long>(bits.read(32));
        bits.skip(96); // bit rates
        const int shortBits = static_cast<int>(bits.read(4)), longBits = static_cast<int>(bits.read(4));
        if (setup.channels > MAX_SOUND_CHANNELS) {
            refuse("has " + std::to_string(setup.channels) + " channels; at most " +
                   std::to_string(MAX_SOUND_CHANNELS) + " are played.");
        }
        // Block sizes must be powers of two from 2^6 to 2^13, short not above long, and the last
        // bit read is the framing flag.
        if (setup.channels < 1 || setup.rate < 1 || shortBits < 6 || longBits > 13 || shortBits > longBits ||
            bits.read(1) != 1)
            notVorbis();
        // For example, shortBits 8 gives 256.
        setup.blockSizes[0] = 1 << shortBits;
        setup.blockSizes[1] = 1 << longBits;
    }
    // Only the lengths of the comment packet are checked here, not its framing bit.
    if (!commentLengthsFit(comment)) notVorbis();

    Bits bits(setupPacket);
    if (setupPacket.bytes < 7 || setupPacket.data[0] != 5 ||
        std::memcmp(setupPacket.data + 1, "vorbis", 6) != 0)
        notVorbis();
    bits.skip(56);
    // Counts are stored minus one, so the 8-bit field gives 1 to 256 books.
    std::vector<Book> books(bits.read(8) + 1);
    for (Book& book : books)
        book = readBook(bits, setup.setupCost);
    const std::uint32_t times = bits.read(6) + 1;
    // Every time entry must be zero.
    for (std::uint32_t i = 0; i < times; ++i)
        if (bits.read(16) != 0) notVorbis();
    std::vector<std::uint32_t> floors(bits.read(6) + 1);
    for (std::uint32_t& floor : floors)
        floor = readFloor(bits, books.size());
    std::vector<std::uint32_t> residues(bits.read(6) + 1);
    for (std::uint32_t& residue : residues)
        residue = readResidue(bits, books, setup.setupCost);
    std::vector<std::uint32_t> mappings(bits.read(6) + 1);
    for (std::uint32_t& mapping : mappings)
        mapping = readMapping(bits, setup.channels, floors, residues);
    const std::uint32_t modes = bits.read(6) + 1;
    // Each mode holds a block flag, two 16-bit fields that must be zero, and a mapping index.
    for (std::uint32_t i = 0; i < modes; ++i) {
        const bool longBlocks = bits.read(1) != 0;
        if (bits.read(16) != 0 || bits.read(16) != 0) notVorbis();
        const std::uint32_t mapping = bits.read(8);
        whole(bits);
        if (mapping >= mappings.size()) notVorbis();
        // The per-frame work limit applies only to mappings that some mode uses.
        if (mappings[mapping] > MAX_WORK_PER_FRAME) {
            refuse("would cost " + std::to_string(mappings[mapping]) +
                   " for each frame it decodes; at most " + std::to_string(MAX_WORK_PER_FRAME) +
                   " are decoded.");
        }
        setup.modeLong.push_back(longBlocks);
        setup.modeWork.push_back(mappings[mapping]);
    }
    // The setup packet ends with a framing bit that must be set.
    if (bits.read(1) != 1) notVorbis();
    whole(bits);
    return setup;
}

} // namespace platform
