// The one pass through an OGG file's pages: libvorbis decodes only the packets the pass took out and
// checked, however the headers share pages with other streams; set-ups whose work per frame passes
// the bound are refused; every field of a header is read against the packet's end; and seeking by
// the page index lands on the very frame decoding from the start reaches, whatever the granules say.
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/OggIndex.h"
#include "platform/Sound.h"

#include "support/SoundBytes.h"
#include "support/VorbisBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

// What checking and then decoding the bytes says: the refusal's message, or "" when they decode.
std::string refusalOf(const std::vector<std::uint8_t>& bytes) {
    try {
        checkSound(bytes);
        decodeSound(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// An ordered book of 2^bits entries, all of one length.
test::VorbisBook flatBook(int bits, int dimensions = 1) {
    return test::VorbisBook{.dimensions = dimensions,
                            .entries = std::uint32_t{1} << bits,
                            .runs = {std::uint32_t{1} << bits},
                            .firstLength = bits,
                            .lookup = 0};
}

// Three silent packets of short blocks after the headers: 256 frames.
// A setup header of the layout's books and modes around chosen floors, residues and one mapping:
// floor 0 of an order, or the layout's floor 1; residues classified by a chosen book; coupling steps.
struct Costly {
    int floor0Order = -1; // -1: floor 1
    int residues = 1;
    int classbook = 0;
    int classifications = 1;
    int couplingSteps = 0;
};

std::vector<std::uint8_t> costlySetup(const test::VorbisLayout& layout, const Costly& costly) {
    test::VorbisBits bits;
    bits.put(5, 8);
    bits.text("vorbis");
    bits.put(layout.extraBooks.size(), 8);
    test::putBook(bits, test::residueBook());
    for (const test::VorbisBook& book : layout.extraBooks)
        test::putBook(bits, book);
    bits.put(0, 6);
    bits.put(0, 16);
    bits.put(0, 6); // one floor
    if (costly.floor0Order >= 0) {
        bits.put(0, 16);
        bits.put(static_cast<std::uint32_t>(costly.floor0Order), 8);
        bits.put(8000, 16);
        bits.put(256, 16);
        bits.put(6, 6);
        bits.put(100, 8);
        bits.put(0, 4); // one book:
        bits.put(0, 8); // book 0
    } else {
        bits.put(1, 16);
        bits.put(0, 5);
        bits.put(0, 2);
        bits.put(static_cast<std::uint32_t>(layout.shortBits - 1), 4);
    }
    bits.put(static_cast<std::uint32_t>(costly.residues - 1), 6);
    for (int r = 0; r < costly.residues; ++r) {
        bits.put(1, 16);
        bits.put(0, 24);
        bits.put(32, 24);
        bits.put(31, 24);
        bits.put(static_cast<std::uint32_t>(costly.classifications - 1), 6);
        bits.put(static_cast<std::uint32_t>(costly.classbook), 8);
        for (int c = 0; c < costly.classifications; ++c) {
            bits.put(1, 3);
            bits.put(0, 1);
        }
        for (int c = 0; c < costly.classifications; ++c)
            bits.put(0, 8);
    }
    bits.put(0, 6); // one mapping
    bits.put(0, 16);
    bits.put(0, 1);
    bits.put(costly.couplingSteps > 0 ? 1 : 0, 1);
    if (costly.couplingSteps > 0) {
        bits.put(static_cast<std::uint32_t>(costly.couplingSteps - 1), 8);
        for (int i = 0; i < costly.couplingSteps; ++i) {
            bits.put(0, 1); // channel 0 with 1, of a stereo link
            bits.put(1, 1);
        }
    }
    bits.put(0, 2);
    bits.put(0, 8);
    bits.put(0, 8);
    bits.put(0, 8);
    bits.put(0, 6); // one mode, of short blocks
    bits.put(0, 1);
    bits.put(0, 16);
    bits.put(0, 16);
    bits.put(0, 8);
    bits.put(1, 1);
    return bits.bytes();
}

std::vector<std::uint8_t> withSetup(const test::VorbisLayout& layout,
                                    const std::vector<std::uint8_t>& setup) {
    return test::chainedOgg({test::oggPage(1, 0, 0, 2, {test::vorbisIdHeader(layout)}),
                             test::oggPage(1, 1, 0, 0, {test::vorbisCommentHeader(), setup}),
                             test::oggPage(1, 2, 256, 4, std::vector(3, std::vector<std::uint8_t>(4, 0)))});
}

test::VorbisLayout plainLayout(int channels = 1) {
    test::VorbisLayout layout;
    layout.channels = channels;
    layout.packets = test::onlyChannel(channels, 0, 3);
    return layout;
}

} // namespace

TEST(OggPass, HeadersSharingPagesWithOtherStreamsAreCheckedAsTheVeryPacketsLibvorbisDecodes) {
    // All three headers on the stream's first page, then a page of another stream: a check that took
    // packets out only after a later page of the same stream let libvorbis build 8,388,607 entries
    // (a crash in its codebook set-up, or 22 s and 822 MB for 100 such books).
    test::VorbisLayout huge = plainLayout();
    huge.extraBooks = {test::VorbisBook{
        .dimensions = 1, .entries = 8'388'607, .runs = {1, 8'388'606}, .firstLength = 1, .lookup = 0}};
    const test::VorbisLayout plain = plainLayout();
    auto onOnePage = [](const test::VorbisLayout& layout, std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> bytes = test::oggPage(
            1, 0, 0, 2,
            {test::vorbisIdHeader(layout), test::vorbisCommentHeader(), test::vorbisSetupHeader(layout)});
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const std::vector<std::uint8_t> otherStream = test::oggPage(2, 0, 0, 2, {{1, 2, 3, 4, 5, 6, 7, 8}});
    // Three short blocks: the first gives nothing, the others 128 frames each.
    const std::vector<std::uint8_t> audioPage =
        test::oggPage(1, 1, 256, 4,
                      {test::vorbisAudioPacket(plain, {true}), test::vorbisAudioPacket(plain, {true}),
                       test::vorbisAudioPacket(plain, {true})});
    std::vector<std::uint8_t> otherThenAudio = otherStream;
    otherThenAudio.insert(otherThenAudio.end(), audioPage.begin(), audioPage.end());
    // The headers on the page of another stream's first page, the audio after it.
    std::vector<std::uint8_t> interleaved = test::oggPage(2, 0, 0, 2, {{9, 9, 9}});
    {
        const std::vector<std::uint8_t> rest = onOnePage(plain, otherThenAudio);
        interleaved.insert(interleaved.end(), rest.begin(), rest.end());
    }
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string refusal;
        std::size_t frames = 0;
    };
    const Case cases[] = {
        {"a huge book, then another stream", onOnePage(huge, otherStream),
         "The OGG sound has a codebook of 8388607 entries; at most 65536 are read."},
        {"headers on one page, another stream, audio", onOnePage(plain, otherThenAudio), "", 256},
        {"another stream first", interleaved, "", 256},
        {"headers alone", onOnePage(plain, otherStream), "The OGG sound holds no audio."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.bytes), c.refusal);
        if (c.refusal.empty()) EXPECT_EQ(decodeSound(c.bytes).size() / 2, c.frames);
    }
}

TEST(OggPass, SetupsAreReadAgainstThePacketsEndAndHeldToTheirWorkPerFrame) {
    const test::VorbisLayout plain = plainLayout();
    const std::vector<std::uint8_t> setup = test::vorbisSetupHeader(plain);
    test::VorbisLayout twoBooks = plainLayout();
    twoBooks.extraBooks = {test::residueBook()};
    const std::vector<std::uint8_t> twoBookSetup = test::vorbisSetupHeader(twoBooks);
    // The first book takes 151 bits after the 64 of the header's start: 29 bytes end 17 bits into the
    // second book, within its entries; 26 bytes end just after the first book's 64 bits of minimum and
    // step, where the bits of its values were read from nothing.
    auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    test::VorbisLayout stereo = plainLayout(2);
    test::VorbisLayout eight = plainLayout(8);
    test::VorbisLayout bigClassbook = plainLayout();
    bigClassbook.extraBooks = {flatBook(16, 16)};
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string refusal;
    };
    const Case cases[] = {
        {"17 bits into a book", withSetup(twoBooks, cut(twoBookSetup, 29)),
         "The OGG sound has a setup header that ends early."},
        {"after the lookup's 64 bits", withSetup(plain, cut(setup, 26)),
         "The OGG sound has a setup header that ends early."},
        {"one byte short", withSetup(plain, cut(setup, setup.size() - 1)),
         "The OGG sound has a setup header that ends early."},
        {"floor 0 of order 255 in 8 channels", withSetup(eight, costlySetup(eight, {.floor0Order = 255})),
         "The OGG sound would cost 280 for each frame it decodes; at most 96 are decoded."},
        {"floor 0 of order 32 in stereo", withSetup(stereo, costlySetup(stereo, {.floor0Order = 32})), ""},
        {"256 coupling steps on 2 channels", withSetup(stereo, costlySetup(stereo, {.couplingSteps = 256})),
         "The OGG sound would cost 264 for each frame it decodes; at most 96 are decoded."},
        {"1 coupling step on 2 channels", withSetup(stereo, costlySetup(stereo, {.couplingSteps = 1})), ""},
        {"64 residues on a classbook of 65,536 entries of 16 values",
         withSetup(bigClassbook,
                   costlySetup(bigClassbook, {.residues = 64, .classbook = 1, .classifications = 2})),
         "The OGG sound has a set-up that would cost 1179652 or more; at most 131072 are built."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.bytes), c.refusal);
    }
}

TEST(OggPass, BytesThatStartNoPageCostNoMoreThanOthersAndTheAudioBeforeThemPlays) {
    // Valid headers and audio, then capture patterns that start no page (the version and flags are
    // wrong), then more that claim a page of 65 KB whose checksum is wrong: each is passed over once.
    const std::vector<std::uint8_t> sound = test::sourceFile("assets/audio/button_press.ogg");
    std::vector<std::uint8_t> patterns = sound;
    for (int i = 0; i < 20000; ++i)
        patterns.insert(patterns.end(), {'O', 'g', 'g', 'S', 0xff, 0xff, 0xff});
    std::vector<std::uint8_t> broken = sound;
    for (int i = 0; i < 20; ++i) {
        std::vector<std::uint8_t> page = {'O', 'g', 'g', 'S', 0, 0};
        page.resize(26, 1);
        page.push_back(255);
        page.resize(page.size() + 255, 255);
        page.resize(page.size() + 255 * 255, 7);
        broken.insert(broken.end(), page.begin(), page.end());
    }
    const std::vector<float> pcm = decodeSound(sound);
    for (const std::vector<std::uint8_t>* bytes : {&patterns, &broken}) {
        const std::vector<float> got = decodeSound(*bytes);
        ASSERT_EQ(got.size(), pcm.size());
        EXPECT_EQ(got, pcm);
        EXPECT_EQ(measureStream(std::make_shared<const std::vector<std::uint8_t>>(*bytes)), 33'957);
    }
}

TEST(OggPass, SeekingByThePageIndexGivesTheFramesDecodingFromTheStartGives) {
    // Pages of about 4,000 frames each; a granule that lies (backwards, negative, huge) only makes the
    // search land elsewhere and never makes the sound longer than its audio.
    const std::vector<std::uint8_t> title = test::sourceFile("assets/audio/title.ogg");
    std::vector<std::uint8_t> lying = title;
    {
        const std::vector<std::size_t> pages = test::oggPages(lying);
        const std::int64_t claims[] = {-5, std::int64_t{1} << 62, 3, 1'000'000'000};
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t page = pages[pages.size() / 2 + 5 * i];
            for (int b = 0; b < 8; ++b)
                lying[page + 6 + static_cast<std::size_t>(b)] =
                    static_cast<std::uint8_t>(static_cast<std::uint64_t>(claims[i]) >> (8 * b));
            test::resealOggPage(lying, page);
        }
    }
    for (const std::vector<std::uint8_t>* bytes :
         std::initializer_list<const std::vector<std::uint8_t>*>{&title, &lying}) {
        SCOPED_TRACE(bytes == &title ? "title" : "lying granules");
        const std::vector<float> pcm = decodeSound(*bytes);
        OggStream stream(std::make_shared<const std::vector<std::uint8_t>>(*bytes));
        EXPECT_EQ(stream.frames(), 899'640);
        for (std::int64_t frame :
             {std::int64_t{0}, std::int64_t{1}, std::int64_t{4095}, std::int64_t{100'000},
              std::int64_t{450'123}, std::int64_t{600'000}, std::int64_t{899'000}, std::int64_t{899'639}}) {
            SCOPED_TRACE(frame);
            stream.seek(frame);
            std::vector<float> out(2 * 600);
            const int got = stream.read(out.data(), 600);
            ASSERT_EQ(got, std::min<std::int64_t>(600, 899'640 - frame));
            for (int i = 0; i < 2 * got; ++i)
                ASSERT_EQ(out[static_cast<std::size_t>(i)], pcm[static_cast<std::size_t>(2 * frame + i)])
                    << i;
        }
    }
}

TEST(OggPass, RealEncodersFilesDecodeToTheReferenceDecodersSamplesLinkByLink) {
    // oggenc, libsndfile and ffmpeg (its own encoder and over libvorbisenc), at q-1 to q10, 8 to 96 kHz,
    // 2 to 8 channels, chains of 4 and 64 links and of links that differ in channels and rate:
    // tests/data/audio/real/README.md says how each reference was made.
    const std::string folder = "tests/data/audio/real/";
    std::ifstream table(test::sourcePath(folder + "references.tsv"));
    ASSERT_TRUE(table);
    std::string line;
    std::getline(table, line); // the column names
    std::string file;
    std::vector<DecodedLink> links;
    int rows = 0;
    while (std::getline(table, line)) {
        std::istringstream row(line);
        std::string name, reference;
        std::size_t link = 0, offset = 0;
        std::uint32_t serial = 0;
        int channels = 0;
        long rate = 0;
        std::size_t frames = 0;
        row >> name >> link >> serial >> channels >> rate >> frames >> reference >> offset;
        SCOPED_TRACE(name + " link " + std::to_string(link));
        if (name != file) {
            file = name;
            const std::vector<std::uint8_t> bytes = test::sourceFile(folder + name);
            EXPECT_NO_THROW(checkSound(bytes));
            links = decodeOggLinks(bytes);
        }
        ASSERT_LT(link, links.size());
        EXPECT_EQ(links[link].channels, channels);
        EXPECT_EQ(links[link].rate, rate);
        const std::vector<std::uint8_t> expected = test::sourceFile(folder + reference);
        ASSERT_GE(expected.size(), offset + frames * static_cast<std::size_t>(channels) * 4);
        ASSERT_EQ(links[link].samples.size(), frames * static_cast<std::size_t>(channels));
        EXPECT_EQ(std::memcmp(links[link].samples.data(), expected.data() + offset, frames * channels * 4),
                  0);
        ++rows;
    }
    EXPECT_EQ(rows, 121);
}
