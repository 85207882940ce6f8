// One pass through the pages of an OGG file, made once for each sound: the pages found (checksums
// checked by libogg), the streams they carry, the links of a chained file and the packets of each
// link's Vorbis stream, taken out by libogg as soon as a page completes them. Each link's headers are
// checked (VorbisHeaders.h) when the pass reaches it, and handed to libvorbis once the link has audio,
// whose verdict ends the sound there or not; its audio packets are counted, exactly as vorbis_synthesis
// reads them, into the frames the link decodes to and the work that costs (entering the link
// included), within bounds per byte of the file. Links that decode to no frame are dropped. What is
// kept is a page index for each link, with the frame counted at each page: the decoder feeds libvorbis
// the same packets from the same pages, without their granules, and seeks and measures with the index,
// so stated granules move neither, but for the trims libvorbis makes with them: the first granule's at
// the link's start and the last page's at its end, each within its packet's frames. The pass costs
// the same for any byte: one that starts no valid page is skipped, and failed checksums cost at most
// the file's size. Private to the platform.
#pragma once

#include "platform/VorbisHeaders.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

/// Frames at MIX_RATE that each byte of an OGG file may decode to, at most; a sound ends there. Each
/// costs libvorbis a transform whatever it holds (about 0.13 µs a frame here), the resampler its filter
/// when the file is at another rate, and a decoded sound 8 bytes, whose first touch is most of that
/// decode's time. Measured: digital silence from oggenc q-1 decodes to 753 frames a byte over five
/// minutes and 843 over ten, the longest a sound plays (MAX_SOUND_FRAMES); at 8 kHz 599 (mono) and 420
/// (8 channels); music 0.3 to 22 (oggenc q-1 to q10 at 8 to 96 kHz, ffmpeg), our own files at most
/// 5.7. At 864, 9.5 KB of silent 8-channel packets at 8 kHz decode whole to 63.5 MiB at their peak
/// (1,024 a byte took 75 MiB).
constexpr std::int64_t MAX_MIX_FRAMES_PER_BYTE = 864;

/// Work (see MAX_WORK_PER_FRAME) that each byte of an OGG file may cost, at most; a sound ends there.
/// Measured: 9,793 a byte for five minutes of silence in stereo from oggenc q-1 (12,600 for its audio
/// pages alone), 3,660 in 8 channels at 8 kHz; music 6 to 191 (oggenc q-1 to q10, 1 to 8 channels,
/// 8 to 96 kHz, ffmpeg).
constexpr std::int64_t MAX_WORK_PER_BYTE = 24576;

/// A link's headers as libvorbis holds them, its codebooks already built: libvorbis only reads them from
/// then on, so every decoder of the link shares one, and readying a playing costs no parse. No comment
/// is kept: libvorbis needs none to decode.
struct ParsedVorbisHeaders {
    vorbis_info info{};

    ParsedVorbisHeaders();
    ~ParsedVorbisHeaders();
    ParsedVorbisHeaders(const ParsedVorbisHeaders&) = delete;
    ParsedVorbisHeaders& operator=(const ParsedVorbisHeaders&) = delete;
};

/// Hands libvorbis a link's three headers, already checked (checkVorbisHeaders), and builds its
/// codebooks; null when libvorbis refuses them.
std::shared_ptr<const ParsedVorbisHeaders> parseVorbisHeaders(VorbisPacket identification,
                                                              VorbisPacket comment, VorbisPacket setup);

/// Where decoding a link may resume: from the first packet that begins on the page (the first libvorbis
/// decodes gives no frames then), the frame of the link decoding from the start has reached once that
/// packet is decoded, as the pass counted it (the frames the link's first granule trims included).
struct OggSeekPoint {
    std::size_t page = 0;
    std::int64_t frame = 0;
};

/// One link of a chained file, as the pass found it.
struct OggLink {
    std::uint32_t serial = 0;
    /// Where the pages of its Vorbis stream are, in file order, the first one holding its identification
    /// header.
    std::vector<std::size_t> pages;
    /// In order of page and frame alike.
    std::vector<OggSeekPoint> seekPoints;
    int channels = 0;
    long rate = 0;
    /// What its first granule says comes before its start, dropped as libvorbis drops it when given
    /// that granule: `trimmed` frames of those decoding gives, from `trimAt` on (where the granule's
    /// packet begins). The frames before them play: libvorbis has handed them out before it sees it.
    std::int64_t trimAt = 0;
    std::int64_t trimmed = 0;
    /// The frames it plays, after the trims and the bounds per byte; more than 0.
    std::int64_t frames = 0;
    /// The first link's headers, parsed by the pass: every playing starts there. Later links are
    /// parsed again when decoding reaches them, so that a long chain holds one link's set-up at a time;
    /// the pass saw libvorbis accept each.
    std::shared_ptr<const ParsedVorbisHeaders> parsed;

    /// Where decoding gives the frame `played` of those played.
    std::int64_t decodedFrame(std::int64_t played) const {
        return played < trimAt ? played : played + trimmed;
    }
    /// How many of the frames decoding gives before the frame `decoded` are played.
    std::int64_t playedBefore(std::int64_t decoded) const {
        return decoded <= trimAt ? decoded : std::max(trimAt, decoded - trimmed);
    }
};

/// What the pass through a file found.
struct OggIndex {
    std::vector<OggLink> links;
};

/// Reads the whole file; throws std::runtime_error when its first link is no Vorbis audio, or no link
/// decodes to a frame. A later link whose headers are refused, or which libvorbis refuses, ends the
/// sound where it starts.
std::shared_ptr<const OggIndex> indexOgg(const std::vector<std::uint8_t>& bytes);

/// Reads only as far as the first link's headers, and throws what indexOgg would throw about them
/// (but for the comment header's entries, which only the pass reads). Returns them. The headers are read
/// from the pages' lacing values (OggHeaderPackets.h): the comment header is never put together.
VorbisSetup checkOggStart(const std::vector<std::uint8_t>& bytes);

/// The packets of one link's Vorbis stream, taken out by libogg from the link's pages in turn.
class OggLinkPackets {
public:
    OggLinkPackets(const std::vector<std::uint8_t>& bytes, const OggLink& link);
    ~OggLinkPackets();
    OggLinkPackets(const OggLinkPackets&) = delete;
    OggLinkPackets& operator=(const OggLinkPackets&) = delete;

    /// The next packet, valid until the next call; false after the last. Its granule is -1 but on the
    /// last packet a page completes.
    bool next(ogg_packet& packet);
    /// Goes on from the first packet that begins on the page.
    void restartAt(std::size_t page);

private:
    struct State;
    const std::vector<std::uint8_t>& _bytes;
    const OggLink& _link;
    std::unique_ptr<State> _state;
    std::size_t _nextPage = 0;
};

} // namespace platform
