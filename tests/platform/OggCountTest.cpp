// What the pass through an OGG file counts is what libvorbis decodes from it, played whole, streamed
// or sought: a later link libvorbis refuses ends the sound where it starts, packets libvorbis refuses
// count no frame, links that decode to none are dropped, and granules, however they lie, trim a link
// only within the packets that state them (the first at its start, the last at its end) and move no
// seek off the frames decoding from the start gives.
#include "platform/AudioDecoder.h"
#include "platform/OggIndex.h"

#include "support/Failure.h"
#include "support/HostileOgg.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct Decoded {
    std::vector<float> whole;
    std::int64_t measured = 0;
    std::vector<float> streamed;
};

// The sound decoded whole, measured, and streamed to its end.
Decoded decodedEveryWay(const std::vector<std::uint8_t>& bytes) {
    Decoded out;
    out.whole = decodeSound(bytes);
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    out.measured = measureStream(shared);
    OggStream stream(shared);
    std::vector<float> chunk(2 * 4096);
    for (int got; (got = stream.read(chunk.data(), 4096)) > 0;)
        out.streamed.insert(out.streamed.end(), chunk.begin(), chunk.begin() + 2 * got);
    return out;
}

// Seeks to each frame and reads a little: the samples decoding from the start gives there.
void expectSeeksMatch(const std::vector<std::uint8_t>& bytes, const std::vector<float>& whole,
                      const std::vector<std::int64_t>& frames) {
    OggStream stream(std::make_shared<const std::vector<std::uint8_t>>(bytes));
    const auto total = static_cast<std::int64_t>(whole.size() / 2);
    for (std::int64_t frame : frames) {
        SCOPED_TRACE("seek to " + std::to_string(frame));
        stream.seek(frame);
        std::vector<float> out(2 * 700);
        const int got = stream.read(out.data(), 700);
        ASSERT_EQ(got, std::min<std::int64_t>(700, total - frame));
        for (int i = 0; i < 2 * got; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(2 * frame + i)]) << i;
    }
}

// What libvorbisfile decodes from bytes (what its oggdec writes, before rounding to 16 bits), link after
// link: the first channel of each frame.
std::vector<float> referenceFirstChannel(const std::vector<std::uint8_t>& bytes) {
    struct Reader {
        const std::vector<std::uint8_t>& bytes;
        std::size_t at = 0;
    } reader{bytes};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* into, std::size_t size, std::size_t count, void* from) {
        Reader& r = *static_cast<Reader*>(from);
        const std::size_t n = std::min(size * count, r.bytes.size() - r.at);
        std::memcpy(into, r.bytes.data() + r.at, n);
        r.at += n;
        return n / size;
    };
    callbacks.seek_func = [](void* from, ogg_int64_t offset, int whence) {
        Reader& r = *static_cast<Reader*>(from);
        const auto base = static_cast<ogg_int64_t>(whence == SEEK_SET   ? 0
                                                   : whence == SEEK_CUR ? r.at
                                                                        : r.bytes.size());
        r.at = static_cast<std::size_t>(
            std::clamp<ogg_int64_t>(base + offset, 0, static_cast<ogg_int64_t>(r.bytes.size())));
        return 0;
    };
    callbacks.tell_func = [](void* from) { return static_cast<long>(static_cast<Reader*>(from)->at); };
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return {};
    std::vector<float> out;
    float** pcm = nullptr;
    int link = 0;
    for (long got; (got = ov_read_float(&file, &pcm, 4096, &link)) != 0;)
        if (got > 0) out.insert(out.end(), pcm[0], pcm[0] + got);
    ov_clear(&file);
    return out;
}

} // namespace

TEST(OggCount, AFirstGranuleBelowItsPagesFramesTrimsEachLinksStartAsTheReferenceDecoderDoes) {
    // Vorbis I (A.2): what the first audio page's packets give beyond its granule comes before the
    // stream's start, and libvorbisfile drops it from each link, from the frames of the packet that
    // states the granule (all of them at most). It played: 134,272 frames for granules low by 1,000.
    const std::vector<std::uint8_t> low = test::realWithGranulesLowBy(1'000);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"granules low by 1,000", low, 133'272},
        {"a first granule of -2: its page's last packet", test::realWithFirstGranuleMinus2(), 132'224},
        {"low by 1,000, the last 133,000: within its packet", test::oggWithLastGranule(low, 133'000),
         133'000},
        {"two such links", test::chainedOgg({low, test::oggWithSerial(low, 442)}), 2 * 133'272},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> reference = referenceFirstChannel(c.bytes);
        ASSERT_EQ(static_cast<std::int64_t>(reference.size()), c.frames);
        const Decoded decoded = decodedEveryWay(c.bytes);
        ASSERT_EQ(static_cast<std::int64_t>(decoded.whole.size() / 2), c.frames);
        EXPECT_EQ(decoded.measured, c.frames);
        EXPECT_EQ(decoded.streamed, decoded.whole);
        for (std::size_t i = 0; i < decoded.whole.size(); ++i)
            ASSERT_NEAR(decoded.whole[i], reference[i / 2], 0.5f / 32768) << "frame " << i / 2;
        // The frames trimmed follow the first 3,200, which its page's first packets give.
        expectSeeksMatch(c.bytes, decoded.whole,
                         {0, 3'199, 3'200, 70'000, c.frames / 2 + 3'200, c.frames - 1});
    }
}

TEST(OggCount, LaterLinksLibvorbisRefusesEndTheSoundWhereTheyStart) {
    // Each second link but the last passes the header check but not libvorbis: streamed, entering it
    // threw on the audio thread (std::terminate); decoded whole, the sound was refused although its
    // first link decodes. The last is refused by the header check, which refused the whole sound.
    std::vector<test::RefusedLink> links = test::refusedSecondLinks();
    test::VorbisLayout nineChannels; // libvorbis takes it, the header check does not
    nineChannels.channels = 9;
    links.push_back({"nine channels", nineChannels});
    for (const test::RefusedLink& refused : links) {
        SCOPED_TRACE(refused.name);
        const std::vector<std::uint8_t> bytes = test::plainThen(refused.layout);
        EXPECT_NO_THROW(checkSound(bytes));
        Decoded decoded;
        ASSERT_NO_THROW(decoded = decodedEveryWay(bytes));
        EXPECT_EQ(decoded.whole.size(), 2u * 256);
        EXPECT_EQ(decoded.measured, 256);
        EXPECT_EQ(decoded.streamed, decoded.whole);
    }
}

TEST(OggCount, LengthsAndSeeksAgreeOnEveryPathWhateverTheGranulesSay) {
    // Granules of INT64_MIN overflowed the count (0 frames whole, -2.1e14 ms streamed); granules low
    // by 30,000 or a first granule of -2 sent seeks elsewhere; granules that ride on zero-length
    // packets never reached the decoder, so no seek past 16,384 frames found any. A first granule
    // below its packet's frames trims the start by what is beyond it, all of that packet's 2,048 at
    // most; one above them trims nothing.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"as encoded", test::realThreeSeconds(), 134'272},
        {"INT64_MIN", test::realWithLowestGranules(), 132'224},
        {"low by 30,000 after page 8", test::realWithGranulesLowAfterPage8(), 134'272},
        {"first granule -2", test::realWithFirstGranuleMinus2(), 132'224},
        {"low by 1,000", test::realWithGranulesLowBy(1'000), 133'272},
        {"INT64_MAX",
         test::withGranules(test::realThreeSeconds(), [](std::size_t, std::int64_t) { return INT64_MAX; }),
         134'272},
        {"two minutes of silence, granules on empty packets", test::silenceWithGranulesOnEmptyPackets(120),
         5'291'008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decodedEveryWay(c.bytes);
        EXPECT_EQ(static_cast<std::int64_t>(decoded.whole.size() / 2), c.frames);
        EXPECT_EQ(decoded.measured, c.frames);
        EXPECT_EQ(decoded.streamed, decoded.whole);
        const std::int64_t last = c.frames - 1;
        expectSeeksMatch(c.bytes, decoded.whole,
                         {0, 1, 2'047, 16'385, 30'000, 50'001, 77'777, 100'000, 131'000, last / 2, last});
    }
}

TEST(OggCount, PacketsLibvorbisRefusesCountNoFrames) {
    // 2,000 one-byte long-block packets that end before their window flags, before a real link: they
    // were counted as 10:00 of sound that never played, and decoded whole the sound was empty.
    const std::vector<std::uint8_t> bytes = test::refusedLongPacketsThenReal(2'000);
    const Decoded decoded = decodedEveryWay(bytes);
    EXPECT_EQ(decoded.whole, decodeSound(test::realThreeSeconds()));
    EXPECT_EQ(decoded.whole.size(), 2u * 134'272);
    EXPECT_EQ(decoded.measured, 134'272);
    EXPECT_EQ(decoded.streamed, decoded.whole);
}

TEST(OggCount, LinksThatDecodeToNoFramesAreDropped) {
    // 1 MB of links of headers alone, or of one packet (which gives no frame), before a real link.
    const std::vector<float> real = decodeSound(test::realThreeSeconds());
    for (int packets : {0, 1}) {
        SCOPED_TRACE(std::to_string(packets) + " packets a link");
        const std::vector<std::uint8_t> bytes =
            test::chainedOgg({test::tinyLinks(1 << 20, packets), test::realThreeSeconds()});
        EXPECT_EQ(indexOgg(bytes)->links.size(), 1u);
        const Decoded decoded = decodedEveryWay(bytes);
        EXPECT_EQ(decoded.whole, real);
        EXPECT_EQ(decoded.measured, 134'272);
        EXPECT_EQ(decoded.streamed, decoded.whole);
    }
}

TEST(OggCount, CommentHeadersAreCheckedByTheirLengthsAndNotKept) {
    // libvorbis refuses a comment header whose vendor or count of entries passes its end, or whose
    // framing bit is missing; the lengths are checked as the sound is made, the entries only by the
    // pass. A million empty entries cost 80 MB held with the sound when libvorbis parsed them.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> comment;
        bool refusedAsMade;
        std::size_t frames; // 0: refused
    };
    auto changed = [](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> comment = test::emptyEntriesComment(3);
        for (std::size_t i = 0; i < 4; ++i)
            comment[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return comment;
    };
    std::vector<std::uint8_t> unframed = test::emptyEntriesComment(3);
    unframed.back() = 0;
    const Case cases[] = {
        {"vendor past the end", changed(7, 20), true, 0},
        {"vendor of 2^31 bytes", changed(7, 0x8000'0000u), true, 0},
        {"entries past the end", changed(11, 4), true, 0},
        {"an entry past the end", changed(19, 1), false, 0},
        {"no framing bit", unframed, false, 0},
        {"three empty entries", test::emptyEntriesComment(3), false, 256},
        {"a million empty entries", test::emptyEntriesComment(1'000'000), false, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = test::streamWithComment(c.comment);
        EXPECT_EQ(test::failureOf([&] { checkSound(bytes); }),
                  c.refusedAsMade ? "The OGG sound is not Vorbis audio." : "");
        EXPECT_EQ(test::failureOf([&] { EXPECT_EQ(decodeSound(bytes).size(), 2 * c.frames); }),
                  c.frames == 0 ? "The OGG sound is not Vorbis audio." : "");
    }
}

TEST(OggCount, CommentHeadersOverPagesAreCheckedAsLiboggJoinsThem) {
    // As a sound is made the comment header is read from the pages' lacing values, never put together;
    // it must come out as libogg's packets do for the pass, which refuses the same. A vendor string of
    // 70,000 bytes puts the count of entries on the comment's second page.
    auto comment = [](std::uint32_t entries) {
        std::vector<std::uint8_t> out = {3, 'v', 'o', 'r', 'b', 'i', 's', 0x70, 0x11, 0x01, 0x00};
        out.resize(out.size() + 70'000, 'x');
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(entries >> (8 * i)));
        out.push_back(1); // the framing bit
        return out;
    };
    // The pages: identification, the comment's first (all of 255-byte segments) and second, the rest.
    auto changed = [&](auto change) {
        std::vector<std::uint8_t> bytes = test::streamWithComment(comment(0));
        const std::vector<std::size_t> pages = test::oggPages(bytes);
        EXPECT_EQ(pages.size(), 4u);
        change(bytes, pages);
        for (std::size_t page : pages)
            test::resealOggPage(bytes, page);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool refused; // as made and by the pass alike
    };
    const Case cases[] = {
        {"its count on the second page", test::streamWithComment(comment(0)), false},
        {"its count past its end", test::streamWithComment(comment(1)), true},
        // libogg drops the packet a gap cuts, then the rest of it: the setup header takes its place.
        {"a gap before its second page", changed([](std::vector<std::uint8_t>& bytes, auto& pages) {
             ++bytes[pages[2] + 18];
             ++bytes[pages[3] + 18];
         }),
         true},
        // A continued page that follows no packet begun is skipped up to its first packet's end.
        {"its first page marked as continued",
         changed([](std::vector<std::uint8_t>& bytes, auto& pages) { bytes[pages[1] + 5] |= 1; }), true},
        // A packet begun goes on onto the next page whatever its flag says.
        {"its second page not marked as continued",
         changed([](std::vector<std::uint8_t>& bytes, auto& pages) {
             bytes[pages[2] + 5] &= static_cast<std::uint8_t>(~1);
         }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refusal = c.refused ? "The OGG sound is not Vorbis audio." : "";
        EXPECT_EQ(test::failureOf([&] { checkSound(c.bytes); }), refusal);
        EXPECT_EQ(test::failureOf([&] { EXPECT_EQ(decodeSound(c.bytes).size(), 2u * 256); }), refusal);
    }
}

TEST(OggCount, PagesAfterAStreamsLastAreReadNeitherAsMadeNorByThePass) {
    // An identification page that also ends its stream: the comment and setup pages that follow it
    // belong to no link, however the headers are read.
    std::vector<std::uint8_t> bytes =
        test::streamWithComment({3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1});
    const std::vector<std::size_t> pages = test::oggPages(bytes);
    bytes[pages[0] + 5] |= 4;
    test::resealOggPage(bytes, pages[0]);
    EXPECT_EQ(test::failureOf([&] { platform::checkSound(bytes); }), "The OGG sound is not Vorbis audio.");
    EXPECT_EQ(test::failureOf([&] { platform::decodeSound(bytes); }), "The OGG sound is not Vorbis audio.");
}
