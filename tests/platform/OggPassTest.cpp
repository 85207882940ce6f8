// The one pass through an OGG file's pages: libvorbis decodes only the packets the pass took out and
// checked, however the headers share pages with other streams; set-ups whose work per frame passes
// the bound are refused; every field of a header is read against the packet's end; and seeking by
// the page index lands on the very frame decoding from the start reaches, whatever the granules say.
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Downmix.h"
#include "platform/OggIndex.h"
#include "platform/Sound.h"

#include "support/SoundBytes.h"
#include "support/SoundRefusal.h"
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

using test::refusalOf;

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
        if (c.refusal.empty()) {
            EXPECT_EQ(decodeSound(c.bytes).size() / 2, c.frames);
        }
    }
}

TEST(OggPass, HostileFilesOfEveryKindAreRefusedOrEndWithinTheBoundsPerByte) {
    // Each once cost seconds and hundreds of MB (bench/hostile_bytes.cpp measures them); a set-up whose
    // work per frame passes the bound is refused, and a file that decodes to more than its bytes may
    // ends where they stop.
    using test::AfterSharedPage;
    using test::SetupCut;
    auto stream = [](const test::VorbisLayout& layout) { return test::vorbisStream(layout); };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string refusal; // empty: decoded, to at most the frames its bytes may hold
    };
    const std::string endsEarly = "The OGG sound has a setup header that ends early.";
    std::vector<Case> cases = {
        {"100 books of 8,388,607 entries", stream(test::hugeBooksLayout(100)),
         "The OGG sound has a codebook of 8388607 entries; at most 65536 are read."},
        {"shared page, then another stream's first page",
         test::sharedHeaderPage(test::hugeBooksLayout(1), AfterSharedPage::OtherStreamsStart),
         "The OGG sound has a codebook of 8388607 entries; at most 65536 are read."},
        {"shared page, then another stream's audio",
         test::sharedHeaderPage(test::hugeBooksLayout(1), AfterSharedPage::OtherStreamsAudio),
         "The OGG sound has a codebook of 8388607 entries; at most 65536 are read."},
        {"shared page, another stream, then audio",
         test::sharedHeaderPage(test::hugeBooksLayout(1), AfterSharedPage::OwnAudioAfterOther),
         "The OGG sound has a codebook of 8388607 entries; at most 65536 are read."},
        {"floor 0 of order 255, 8 channels", stream(test::floor0Layout(255, 8, 9000)),
         "The OGG sound would cost 272 for each frame it decodes; at most 96 are decoded."},
        {"floor 0 of order 32, stereo", stream(test::floor0Layout(32, 2, 400)), ""},
        {"64 residue looks on one classbook", stream(test::residueLooksLayout(64)),
         "The OGG sound has a set-up that would cost 1179652 or more; at most 131072 are built."},
        {"256 coupling steps", stream(test::couplingLayout(256, 2, 9000)),
         "The OGG sound would cost 264 for each frame it decodes; at most 96 are decoded."},
        {"one coupling step", stream(test::couplingLayout(1, 2, 400)), ""},
        {"silent, 8 channels at 8 kHz", stream(test::silentLayout(8, 8000, 400)), ""},
        {"silent, stereo at 8 kHz", stream(test::silentLayout(2, 8000, 400)), ""},
        {"8,000 pages of identification headers", test::identificationPages(8000),
         "The OGG sound is not Vorbis audio."},
        {"1 MB of capture patterns after the headers", test::captureFlood(1 << 20),
         "The OGG sound holds no audio."},
    };
    for (int bits = 17; bits <= 23; ++bits)
        cases.push_back({"cut " + std::to_string(bits) + " bits into a book",
                         test::truncatedSetupStream(SetupCut::IntoBook, bits), endsEarly});
    for (int bits = 0; bits <= 3; ++bits)
        cases.push_back({"cut " + std::to_string(bits) + " bits after the lookup's 64",
                         test::truncatedSetupStream(SetupCut::AfterLookupBits, bits), endsEarly});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string refusal;
        std::vector<float> pcm;
        try {
            checkSound(c.bytes);
            pcm = decodeSound(c.bytes);
        } catch (const std::runtime_error& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal, c.refusal);
        if (!c.refusal.empty()) continue;
        EXPECT_GT(pcm.size(), 0u);
        EXPECT_LE(static_cast<std::int64_t>(pcm.size() / 2),
                  static_cast<std::int64_t>(c.bytes.size()) * MAX_MIX_FRAMES_PER_BYTE);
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

TEST(OggPass, ChainsOfLinksOfOtherRatesAndChannelsPlayEachLinkResampledOnItsOwn) {
    // Links of 1 to 8 channels at 8 to 96 kHz, one after another: the sound is each link's reference
    // samples downmixed and resampled to the mixer's rate alone, and its length the sum of theirs.
    const std::string folder = "tests/data/audio/real/";
    for (const std::string name : {"oggenc_chain_mixed.ogg", "sndfile_chain_mixed.ogg",
                                   "fflibvorbis_chain_mixed.ogg", "ffvorbis_chain_mixed.ogg"}) {
        SCOPED_TRACE(name);
        std::ifstream table(test::sourcePath(folder + "references.tsv"));
        ASSERT_TRUE(table);
        std::string line;
        std::getline(table, line); // the column names
        std::vector<float> expected;
        std::vector<std::size_t> starts; // each link's first frame at the mixer's rate
        while (std::getline(table, line)) {
            std::istringstream row(line);
            std::string file, reference;
            std::size_t link = 0, offset = 0, frames = 0;
            std::uint32_t serial = 0;
            int channels = 0;
            long rate = 0;
            row >> file >> link >> serial >> channels >> rate >> frames >> reference >> offset;
            if (file != name) continue;
            const std::vector<std::uint8_t> raw = test::sourceFile(folder + reference);
            const auto width = static_cast<std::size_t>(channels);
            ASSERT_GE(raw.size(), offset + frames * width * 4);
            std::vector<std::vector<float>> planes(width, std::vector<float>(frames));
            for (std::size_t i = 0; i < frames; ++i)
                for (std::size_t c = 0; c < width; ++c)
                    std::memcpy(&planes[c][i], raw.data() + offset + (i * width + c) * 4, 4);
            std::vector<const float*> pcm;
            for (const std::vector<float>& plane : planes)
                pcm.push_back(plane.data());
            std::vector<float> stereo(frames * 2);
            downmix(pcm.data(), channels, static_cast<long>(frames), stereo.data());
            if (rate != MIX_RATE) stereo = resampledToMixRate(stereo, rate);
            starts.push_back(expected.size() / 2);
            expected.insert(expected.end(), stereo.begin(), stereo.end());
        }
        ASSERT_GE(starts.size(), 4u);
        const std::vector<std::uint8_t> bytes = test::sourceFile(folder + name);

        const std::vector<float> whole = decodeSound(bytes);
        ASSERT_EQ(whole.size(), expected.size());
        for (std::size_t at = 0; at < whole.size(); ++at)
            ASSERT_EQ(whole[at], expected[at]) << "frame " << at / 2;

        OggStream stream(std::make_shared<const std::vector<std::uint8_t>>(bytes));
        EXPECT_EQ(stream.frames(), static_cast<std::int64_t>(expected.size() / 2));
        // Into the second link, at the mixer's own rate, a seek lands on its very samples; the links
        // after it follow from their starts.
        const std::size_t total = expected.size() / 2;
        for (std::size_t frame : {starts[1], starts[1] + 301, std::size_t{0}}) {
            SCOPED_TRACE(frame);
            stream.seek(static_cast<std::int64_t>(frame));
            std::vector<float> out(2 * (total - frame + 100));
            std::size_t got = 0;
            while (int n = stream.read(out.data() + 2 * got, static_cast<int>(total - frame + 100 - got)))
                got += static_cast<std::size_t>(n);
            ASSERT_EQ(got, total - frame);
            for (std::size_t at = 0; at < 2 * got; ++at)
                ASSERT_EQ(out[at], expected[2 * frame + at]) << "frame " << frame + at / 2;
        }
    }
}
