// OGG files whose Vorbis headers declare more than libvorbis can afford: codebooks of millions of
// entries, thousands of links, hundreds of channels. Each is refused with its reason before libvorbis
// reads it, or read within its bounds, while every file our encoder makes still loads.
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Lib.h"
#include "platform/OggIndex.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"

#include "support/AllocationCount.h"
#include "support/SoundRefusal.h"
#include "support/VorbisBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

test::VorbisLayout withBooks(std::vector<test::VorbisBook> books, int channels = 1) {
    test::VorbisLayout layout;
    layout.channels = channels;
    layout.extraBooks = std::move(books);
    layout.packets = test::onlyChannel(channels, 0, 3);
    return layout;
}

using test::refusalOf;

} // namespace

TEST(VorbisHeaders, CodebooksBeyondTheirBoundsAreRefusedBeforeLibvorbisBuildsThem) {
    // A book of 8,388,607 entries takes a few bytes of a 230-byte file; read by libvorbis, it reserves
    // 8 MB for its lengths, then 64 MB of the stack, which overflows.
    const std::vector<std::uint8_t> huge =
        test::vorbisStream(withBooks({test::completeOrderedBook(8'388'607)}));
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string refusal; // empty: decoded
    };
    const Case cases[] = {
        {"8,388,607 entries", huge,
         "The OGG sound has a codebook of 8388607 entries; at most 65536 are read."},
        {"16 books of them",
         test::vorbisStream(withBooks(std::vector(16, test::completeOrderedBook(8'388'607)))),
         "The OGG sound has a codebook of 8388607 entries; at most 65536 are read."},
        {"65,537 entries", test::vorbisStream(withBooks({test::completeOrderedBook(65'537)})),
         "The OGG sound has a codebook of 65537 entries; at most 65536 are read."},
        {"65,537 entries unordered",
         test::vorbisStream(withBooks({test::VorbisBook{
             .dimensions = 1, .entries = 65'537, .runs = {}, .firstLength = 17, .lookup = 0}})),
         "The OGG sound has a codebook of 65537 entries; at most 65536 are read."},
        {"65,536 entries", test::vorbisStream(withBooks({test::completeOrderedBook(65'536)})), ""},
        // Beside the residue's book of 4, one book of 65,536 entries is within what a link builds; a second
        // passes it.
        {"two books of 65,536 entries",
         test::vorbisStream(withBooks(std::vector(2, test::completeOrderedBook(65'536)))),
         "The OGG sound has a set-up that would cost 131076 or more; at most 131072 are built."},
        // One value read from the file, and 255 built for each of 4,096 entries.
        {"vectors of 255 values", test::vorbisStream(withBooks({test::completeOrderedBook(4096, 255, 1)})),
         "The OGG sound has a set-up that would cost 1048580 or more; at most 131072 are built."},
        {"vectors of 8 values", test::vorbisStream(withBooks({test::completeOrderedBook(4096, 8, 1)})), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::takeLargestAllocationOnThisThread();
        EXPECT_EQ(refusalOf(c.bytes), c.refusal);
        if (!c.refusal.empty()) {
            EXPECT_LT(test::takeLargestAllocationOnThisThread(), 64u << 10);
        }
    }
}

TEST(VorbisHeaders, EveryLinksHeadersAreHeldToTheBoundsOfOneLinkWhenThePassReachesIt) {
    // The first link is checked as the sound is made; the others when the pass reaches them, one refused
    // ending the sound where it starts: the links before it play. Each link is held to what one link may
    // cost, whatever the links before it cost: only one link's set-up is held at a time.
    test::VorbisLayout plain = withBooks({});
    test::VorbisLayout costly = withBooks({test::completeOrderedBook(65'536)}); // 65,540 a link
    auto linked = [](std::vector<test::VorbisLayout> links) {
        std::vector<std::vector<std::uint8_t>> streams;
        for (std::size_t i = 0; i < links.size(); ++i) {
            links[i].serial = static_cast<std::uint32_t>(i + 1);
            streams.push_back(test::vorbisStream(links[i]));
        }
        return test::chainedOgg(streams);
    };
    // A link hidden in the only packet of another: no page of the file, since pages follow each other,
    // and the packet is no audio.
    std::vector<std::uint8_t> hidden = test::vorbisStream(plain);
    {
        test::VorbisLayout inner = withBooks({test::completeOrderedBook(8'388'607)});
        inner.serial = 9;
        const std::vector<std::uint8_t> innerBytes = test::vorbisStream(inner);
        test::VorbisLayout outer = plain;
        outer.packets.clear();
        std::vector<std::uint8_t> carrier = test::oggPage(1, 2, 0, 4, {innerBytes});
        hidden = test::chainedOgg(
            {test::oggPage(1, 0, 0, 2, {test::vorbisIdHeader(outer)}),
             test::oggPage(1, 1, 0, 0, {test::vorbisCommentHeader(), test::vorbisSetupHeader(outer)}),
             carrier});
    }
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string refusal; // empty: decoded
    };
    const Case cases[] = {
        {"a second link of 9 channels", linked({plain, withBooks({}, 9)}), ""},
        {"a second link's huge book", linked({plain, withBooks({test::completeOrderedBook(8'388'607)})}), ""},
        {"three costly links", linked({costly, costly, costly}), ""},
        {"four costly links", linked({costly, costly, costly, costly}), ""},
        {"a link within a page", hidden, "The OGG sound holds no audio."},
        {"a second link's huge book after 100 links", linked([&] {
             std::vector<test::VorbisLayout> links(100, plain);
             links.push_back(withBooks({test::completeOrderedBook(8'388'607)}));
             return links;
         }()),
         ""},
        {"100 links", linked(std::vector(100, plain)), ""},
    };
    Audio::useManualBackend();
    std::vector<std::string> traced;
    setTraceSink([&traced](const char*, int, const std::string& message) { traced.push_back(message); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traced.clear();
        EXPECT_EQ(refusalOf(c.bytes), c.refusal);
        for (bool stream : {false, true}) {
            std::shared_ptr<Sound> sound = Sound::fromBytes(c.bytes, "links.ogg", stream);
            if (c.refusal.empty()) {
                EXPECT_GT(sound->get_length(), 0);
                EXPECT_NE(sound->play(), nullptr);
            } else {
                EXPECT_EQ(sound->play(), nullptr);
                EXPECT_DOUBLE_EQ(sound->get_length(), 0);
            }
        }
        const std::string said = "Cannot decode the sound links.ogg, which stays silent: " + c.refusal;
        const std::vector<std::string> expected =
            c.refusal.empty() ? std::vector<std::string>() : std::vector<std::string>{said, said};
        EXPECT_EQ(traced, expected);
    }
}

TEST(VorbisHeaders, ChannelsCostNoMoreThanTheWorkEachByteMayBring) {
    // 255 channels of 8192-sample blocks take seconds to decode from 8 KB: Vorbis places no more than
    // eight channels, and those decode at most MAX_WORK_PER_BYTE for each byte of the file, the sound
    // ending there. 100 silent packets of long blocks, 99 × 4,096 frames: a byte for each stereo
    // packet, two for each of eight channels, whose work (32 a frame) ends the sound after 92; the stereo
    // one ends after 83, at the frames each byte may decode to.
    struct Case {
        int channels;
        std::string refusal;
        std::size_t frames = 0;
    };
    const Case cases[] = {
        {2, "", 83 * 4096}, // 397 bytes, at most 864 frames each
        {8, "", 92 * 4096}, // 497 bytes, at most 24,576 units of work each
        {9, "The OGG sound has 9 channels; at most 8 are played."},
        {255, "The OGG sound has 255 channels; at most 8 are played."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        test::VorbisLayout layout = withBooks({}, c.channels);
        layout.longBits = 13;
        layout.packets = test::onlyChannel(c.channels, -1, 100);
        const std::vector<std::uint8_t> bytes = test::vorbisStream(layout);
        std::string refusal;
        try {
            Sound::fromBytes(bytes, "channels.ogg", true);
        } catch (const std::runtime_error& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal, c.refusal);
        if (!c.refusal.empty()) continue;
        EXPECT_EQ(decodeSound(bytes).size() / 2, c.frames);
        EXPECT_DOUBLE_EQ(Sound::fromBytes(bytes, "channels.ogg", true)->get_length(),
                         static_cast<double>(c.frames) / 44.1);
    }
}

TEST(VorbisHeaders, EveryShippedOggPassesTheBounds) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::sourcePath("assets/audio"))) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(indexOgg(test::sourceFile("assets/audio/" + entry.path().filename().string())));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
