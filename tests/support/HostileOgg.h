// OGG files on which what the pass through the pages counts, what playing decodes and what seeking
// finds once differed: granules that lie, packets libvorbis refuses, links libvorbis refuses after a
// sound one, links without audio by the thousand, comments of millions of empty entries and bytes
// that start no page. Most are built around tests/data/audio/tone441_3s.ogg, a real encoder's file:
// 3 s of a 441 Hz sine in mono at 44.1 kHz from oggenc -q -1 --serial 441, paged by ffmpeg (-c copy
// -page_duration 100000) into 24 pages of 0.1 s, every granule then written anew as the frames its
// packets decode to (ffmpeg's were off), but the last one's, 132,300, as oggenc wrote it.
#pragma once

#include "support/SoundBytes.h"
#include "support/VorbisBytes.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace test {

/// The real 3 s sound described above: 134,272 frames over 24 pages (libvorbis trims none of them: its last
/// page states 132,300, outside its last packet).
inline std::vector<std::uint8_t> realThreeSeconds() {
    return sourceFile("tests/data/audio/tone441_3s.ogg");
}

/// The granule an OGG page states.
inline std::int64_t pageGranule(const std::vector<std::uint8_t>& ogg, std::size_t page) {
    std::uint64_t granule = 0;
    for (std::size_t i = 0; i < 8; ++i)
        granule |= std::uint64_t{ogg[page + 6 + i]} << (8 * i);
    return static_cast<std::int64_t>(granule);
}

/// The file with the granule of each page replaced by change(page number, granule), pages resealed.
template <typename Change>
std::vector<std::uint8_t> withGranules(std::vector<std::uint8_t> ogg, Change change) {
    const std::vector<std::size_t> pages = oggPages(ogg);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const auto granule = static_cast<std::uint64_t>(change(n, pageGranule(ogg, pages[n])));
        for (std::size_t i = 0; i < 8; ++i)
            ogg[pages[n] + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
        resealOggPage(ogg, pages[n]);
    }
    return ogg;
}

/// The real 3 s sound with every page's granule INT64_MIN.
inline std::vector<std::uint8_t> realWithLowestGranules() {
    return withGranules(realThreeSeconds(),
                        [](std::size_t, std::int64_t) { return std::numeric_limits<std::int64_t>::min(); });
}

/// The real 3 s sound with the granules of its pages after page 8 low by 30,000.
inline std::vector<std::uint8_t> realWithGranulesLowAfterPage8() {
    return withGranules(realThreeSeconds(), [](std::size_t page, std::int64_t granule) {
        return page > 8 ? granule - 30'000 : granule;
    });
}

/// The real 3 s sound with every page's granule low by `frames`: its first audio page states fewer
/// frames than its packets give, so the excess comes before the sound's start.
inline std::vector<std::uint8_t> realWithGranulesLowBy(std::int64_t frames) {
    return withGranules(realThreeSeconds(),
                        [frames](std::size_t, std::int64_t granule) { return granule - frames; });
}

/// The real 3 s sound whose first audio page (page 2) states the granule -2.
inline std::vector<std::uint8_t> realWithFirstGranuleMinus2() {
    return withGranules(realThreeSeconds(),
                        [](std::size_t page, std::int64_t granule) { return page == 2 ? -2 : granule; });
}

/// A stream's pages: its identification header on a page of its own, then the comment and setup
/// headers on the next, as encoders write them.
inline std::vector<std::uint8_t> headerPages(const VorbisLayout& layout, bool last = false) {
    std::vector<std::uint8_t> out = oggPage(layout.serial, 0, 0, 2, {vorbisIdHeader(layout)});
    const std::vector<std::uint8_t> rest =
        oggPage(layout.serial, 1, 0, last ? 4 : 0, {vorbisCommentHeader(), vorbisSetupHeader(layout)});
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

/// `seconds` of silence in mono at 44.1 kHz, 2,048-sample blocks of a byte each (1,024 frames), 200
/// to a page; every page's granule (which counts them exactly) rides on a zero-length packet that
/// ends the page, and so on no packet libvorbis decodes. Ten minutes are 52 KB.
inline std::vector<std::uint8_t> silenceWithGranulesOnEmptyPackets(int seconds) {
    VorbisLayout layout;
    layout.longBits = 11;
    std::vector<std::uint8_t> out = headerPages(layout);
    const std::vector<std::uint8_t> silent = vorbisAudioPacket(layout, {false});
    const std::int64_t packets = std::int64_t{seconds} * 44100 / 1024 + 1;
    std::uint32_t sequence = 2;
    for (std::int64_t done = 0; done < packets; ++sequence) {
        std::vector<std::vector<std::uint8_t>> page;
        for (; done < packets && page.size() < 200; ++done)
            page.push_back(silent);
        page.emplace_back(); // the zero-length packet the granule rides on
        const std::vector<std::uint8_t> bytes =
            oggPage(layout.serial, sequence, (done - 1) * 1024, done == packets ? 4 : 0, page);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

/// A link of `packets` one-byte packets in long blocks that end before their two window flags (audio,
/// then mode 63 of 64: bits 0 to 6, the first flag bit 7), which libvorbis refuses, before the real
/// 3 s sound. Its granules count each packet as 1,024 frames, as if it were decoded.
inline std::vector<std::uint8_t> refusedLongPacketsThenReal(int packets) {
    VorbisLayout layout;
    layout.serial = 7;
    layout.longBits = 11;
    layout.modes = 64;
    std::vector<std::uint8_t> out = headerPages(layout);
    std::uint32_t sequence = 2;
    for (int done = 0; done < packets; ++sequence) {
        std::vector<std::vector<std::uint8_t>> page;
        for (; done < packets && page.size() < 250; ++done)
            page.push_back({0x7e});
        const std::vector<std::uint8_t> bytes =
            oggPage(layout.serial, sequence, std::int64_t{done - 1} * 1024, done == packets ? 4 : 0, page);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t> real = realThreeSeconds();
    out.insert(out.end(), real.begin(), real.end());
    return out;
}

/// Links of a short-block mono stream (serials from `firstSerial` up), each `audioPackets` silent
/// packets long after its two header pages, as many as make `bytes` at least: with no audio packet a
/// link is its headers alone (about 150 bytes), with one it decodes to no frame either.
inline std::vector<std::uint8_t> tinyLinks(std::size_t bytes, int audioPackets,
                                           std::uint32_t firstSerial = 1000) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t serial = firstSerial; out.size() < bytes; ++serial) {
        VorbisLayout layout;
        layout.serial = serial;
        const std::vector<std::uint8_t> headers = headerPages(layout, audioPackets == 0);
        out.insert(out.end(), headers.begin(), headers.end());
        if (audioPackets == 0) continue;
        const std::vector<std::vector<std::uint8_t>> audio(static_cast<std::size_t>(audioPackets),
                                                           vorbisAudioPacket(layout, {false}));
        const std::vector<std::uint8_t> page =
            oggPage(serial, 2, std::int64_t{audioPackets - 1} * 128, 4, audio);
        out.insert(out.end(), page.begin(), page.end());
    }
    return out;
}

/// `links` links, each building codebooks of 131,072 entries in all (MAX_LINK_SETUP_COST exactly: two
/// of 65,536 and 65,530 entries beside the residue's), each three short packets (256 frames).
inline std::vector<std::uint8_t> linksAtTheSetupBound(int links) {
    std::vector<std::vector<std::uint8_t>> chain;
    for (int i = 0; i < links; ++i) {
        VorbisLayout layout;
        layout.serial = static_cast<std::uint32_t>(i + 1);
        layout.extraBooks = {completeOrderedBook(65'536), completeOrderedBook(65'530)};
        layout.packets = onlyChannel(1, 0, 3);
        chain.push_back(vorbisStream(layout));
    }
    return chainedOgg(chain);
}

/// A packet as pages of one stream, 255 segments at most a page (the last page also ends it); the
/// granule goes on the page that ends it, -1 on the others.
inline std::vector<std::uint8_t> packetOnPages(std::uint32_t serial, std::uint32_t& sequence,
                                               const std::vector<std::uint8_t>& packet,
                                               std::int64_t granule) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    bool continued = false;
    for (;;) {
        const std::size_t left = packet.size() - at;
        const bool ends = left < 255 * 255;
        const std::size_t take = ends ? left : 255 * 255;
        std::vector<std::uint8_t> lacing;
        for (std::size_t n = take;; n -= 255) {
            lacing.push_back(static_cast<std::uint8_t>(n < 255 ? n : 255));
            if (n < 255 || lacing.size() == 255) break;
        }
        std::vector<std::uint8_t> page = {'O', 'g', 'g',
                                          'S', 0,   static_cast<std::uint8_t>(continued ? 1 : 0)};
        const std::int64_t stated = ends ? granule : -1;
        for (int i = 0; i < 8; ++i)
            page.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(stated) >> (8 * i)));
        for (std::uint32_t field : {serial, sequence++, 0u})
            for (int i = 0; i < 4; ++i)
                page.push_back(static_cast<std::uint8_t>(field >> (8 * i)));
        page.push_back(static_cast<std::uint8_t>(lacing.size()));
        page.insert(page.end(), lacing.begin(), lacing.end());
        page.insert(page.end(), packet.begin() + static_cast<std::ptrdiff_t>(at),
                    packet.begin() + static_cast<std::ptrdiff_t>(at + take));
        resealOggPage(page, 0);
        out.insert(out.end(), page.begin(), page.end());
        at += take;
        continued = true;
        if (ends) return out;
    }
}

/// A comment header of `entries` empty comments (4 bytes each) and no vendor.
inline std::vector<std::uint8_t> emptyEntriesComment(std::uint32_t entries) {
    VorbisBits bits;
    bits.put(3, 8);
    bits.text("vorbis");
    bits.put(0, 32); // no vendor
    bits.put(entries, 32);
    std::vector<std::uint8_t> out = bits.bytes();
    out.resize(out.size() + std::size_t{entries} * 4, 0);
    out.push_back(1); // the framing bit
    return out;
}

/// A plain mono stream (3 short packets: 256 frames) with this comment header, over as many pages as it
/// takes.
inline std::vector<std::uint8_t> streamWithComment(const std::vector<std::uint8_t>& comment) {
    VorbisLayout layout;
    layout.packets = onlyChannel(1, 0, 3);
    std::vector<std::uint8_t> out = oggPage(layout.serial, 0, 0, 2, {vorbisIdHeader(layout)});
    std::uint32_t sequence = 1;
    const std::vector<std::uint8_t> commentPages = packetOnPages(layout.serial, sequence, comment, 0);
    out.insert(out.end(), commentPages.begin(), commentPages.end());
    std::vector<std::vector<std::uint8_t>> rest = {vorbisSetupHeader(layout)};
    for (const std::vector<bool>& sounding : layout.packets)
        rest.push_back(vorbisAudioPacket(layout, sounding));
    const std::vector<std::uint8_t> last = oggPage(layout.serial, sequence, 256, 4, rest);
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

/// The plain stream above whose comment header holds `bytes` of empty comment entries.
inline std::vector<std::uint8_t> emptyCommentEntries(std::size_t bytes) {
    return streamWithComment(emptyEntriesComment(static_cast<std::uint32_t>(bytes / 4)));
}

/// A plain mono stream (256 frames) with `bytes` of 'O' between its identification page and the rest.
inline std::vector<std::uint8_t> oBytesBetweenHeaderPages(std::size_t bytes) {
    VorbisLayout layout;
    layout.packets = onlyChannel(1, 0, 3);
    const std::vector<std::uint8_t> whole = vorbisStream(layout);
    const std::size_t second = oggPages(whole)[1];
    std::vector<std::uint8_t> out(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(second));
    out.resize(out.size() + bytes, 'O');
    out.insert(out.end(), whole.begin() + static_cast<std::ptrdiff_t>(second), whole.end());
    return out;
}

/// A chain of a plain mono link (serial 1, three short packets: 256 frames) and a second link made
/// from `second` (serial 2).
inline std::vector<std::uint8_t> plainThen(VorbisLayout second) {
    VorbisLayout first;
    first.packets = onlyChannel(1, 0, 3);
    second.serial = 2;
    if (second.packets.empty()) second.packets = onlyChannel(second.channels, 0, 3);
    return chainedOgg({vorbisStream(first), vorbisStream(second)});
}

/// Second links whose headers libvorbis refuses, each in one way (its name): a book of three entries
/// of one bit (an over-full code, which libvorbis finds only when it builds the book), floor 0 stating
/// order, rate or bark map 0, floor 0 or a residue decoding with a book that has no values, floor 1 of
/// 64 posts (libvorbis reads 63 at most), ordered books whose run is longer than its length allows or
/// whose lengths pass 32 bits.
struct RefusedLink {
    const char* name;
    VorbisLayout layout;
};

inline std::vector<RefusedLink> refusedSecondLinks() {
    std::vector<RefusedLink> out;
    auto add = [&](const char* name, auto change) {
        VorbisLayout layout;
        change(layout);
        out.push_back({name, layout});
    };
    const VorbisBook noValues{.dimensions = 1, .entries = 2, .runs = {}, .firstLength = 1, .lookup = 0};
    auto floor0 = [](VorbisLayout& l) {
        l.floor0Order = 2;
        l.extraBooks = {VorbisBook{.dimensions = 2, .entries = 2, .runs = {}, .firstLength = 1, .lookup = 1}};
        l.floor0Books = {1};
    };
    add("over-full book", [](VorbisLayout& l) {
        l.extraBooks = {VorbisBook{.dimensions = 1, .entries = 3, .runs = {}, .firstLength = 1, .lookup = 0}};
    });
    add("floor 0 order 0", [&](VorbisLayout& l) { floor0(l), l.floor0StatedOrder = 0; });
    add("floor 0 rate 0", [&](VorbisLayout& l) { floor0(l), l.floor0StatedRate = 0; });
    add("floor 0 bark map 0", [&](VorbisLayout& l) { floor0(l), l.floor0BarkMap = 0; });
    add("floor 0 book without values", [&](VorbisLayout& l) {
        floor0(l);
        l.extraBooks = {noValues};
    });
    add("residue book without values", [&](VorbisLayout& l) {
        l.extraBooks = {noValues};
        l.residues[0].book = 1;
    });
    add("floor 1 of 64 posts", [](VorbisLayout& l) { l.floor1Posts = 64; });
    add("ordered run too long for its length", [](VorbisLayout& l) {
        l.extraBooks = {
            VorbisBook{.dimensions = 1, .entries = 5, .runs = {5}, .firstLength = 1, .lookup = 0}};
    });
    add("ordered lengths past 32", [](VorbisLayout& l) {
        l.extraBooks = {
            VorbisBook{.dimensions = 1, .entries = 2, .runs = {0, 2}, .firstLength = 32, .lookup = 0}};
    });
    return out;
}

} // namespace test
