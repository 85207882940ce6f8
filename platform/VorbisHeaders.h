// The three Vorbis headers of one link of an OGG file, read in full before libvorbis is handed the very
// same packets. libvorbis makes room for and works through what a header declares (a codebook's
// entries, a residue's classifications, a floor's order, a link's channels) before it finds out whether
// the rest of the file could use it, so a few hundred bytes could cost seconds, gigabytes or its stack.
// Every field is read against the end of its packet, and the header's costs are held to the bounds
// below, each taken from real encoders' output with margin. Private to the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

/// The most channels a link may have: Vorbis says where each of up to eight stands, which is what
/// downmixing to stereo needs, and each one costs a transform of every block decoded.
constexpr int MAX_SOUND_CHANNELS = 8;

/// The most entries one codebook may have. The encoders' largest books have 6,561 (oggenc at every
/// quality, libsndfile and ffmpeg's own encoder alike).
constexpr std::uint32_t MAX_BOOK_ENTRIES = 1 << 16;

/// The most a link's set-up may cost libvorbis when decoding starts: each codebook's entries times one
/// more than the values each entry holds (its dimensions, for a book with values), and each residue's
/// table of classifications (as many as its classbook's entries at most) times one more than the
/// classbook's dimensions. Measured: 68,000 to 73,700 for one link of stereo from oggenc q-1 to q5,
/// libsndfile and ffmpeg, 12,000 to 14,000 above; 105,385 at most (oggenc q10, 6 channels).
constexpr std::uint64_t MAX_LINK_SETUP_COST = 1 << 17;

/// The most work one decoded frame of a link may cost, in units of one channel's transform of one
/// sample: for each channel its transform, its floor (floor 1: one; floor 0: a unit for every eight
/// coefficients of its order) and its residue (one for each pass its residue decodes, and one for the
/// classification), then one for each coupling step. Measured on real output, the costliest mode: 6 for
/// mono, 13 for stereo, 40 to 45 for 6 channels, 48 for 8 (oggenc q-1 to q10, ffmpeg).
constexpr std::uint32_t MAX_WORK_PER_FRAME = 96;

/// What one link's headers say, as the decoder and the pass through the file need it.
struct VorbisSetup {
    int channels = 0;
    long rate = 0;
    /// Frames in a short and a long block.
    int blockSizes[2] = {0, 0};
    /// For each mode: long blocks, and the work each frame of it costs (see MAX_WORK_PER_FRAME).
    std::vector<bool> modeLong;
    std::vector<std::uint32_t> modeWork;
    /// What the set-up costs (see MAX_LINK_SETUP_COST).
    std::uint64_t setupCost = 0;

    /// The frames an audio packet's block spans, or 0 for a packet vorbis_synthesis refuses (not audio, a
    /// mode it lacks, or a long block without its two window flags).
    int blockOf(const unsigned char* packet, std::size_t bytes) const;
    /// The work one frame of that packet's mode costs.
    std::uint32_t workOf(const unsigned char* packet, std::size_t bytes) const;

private:
    int modeOf(const unsigned char* packet, std::size_t bytes) const;
};

/// A packet of bytes as libogg hands it out.
struct VorbisPacket {
    const unsigned char* data = nullptr;
    std::size_t bytes = 0;
};

/// True when the packet is a Vorbis identification header (the first packet of a Vorbis stream).
bool isVorbisIdentification(VorbisPacket packet);

/// True when a comment header's vendor string and count of entries fit in it, as libvorbis first checks
/// them; its entries are not read.
bool commentLengthsFit(VorbisPacket comment);

/// The first bytes of a comment header that its length check reads: its type, "vorbis" and the length
/// of its vendor string.
constexpr std::size_t COMMENT_HEAD_BYTES = 11;

/// Where a comment header's count of entries starts, from its first COMMENT_HEAD_BYTES.
std::size_t commentCountAt(const unsigned char* head);

/// commentLengthsFit for a comment header of `bytes` bytes of which only these are at hand: its first
/// COMMENT_HEAD_BYTES (when it has as many) and the 4 at commentCountAt (null when it ends before
/// them). A header read a page at a time is checked without being put together.
bool commentLengthsFit(std::size_t bytes, const unsigned char* head, const unsigned char* count);

/// True when libvorbis reads the comment header whole: every entry within it, then its framing bit.
bool isWholeVorbisComment(VorbisPacket comment);

/// A comment header of no vendor and no entries that the two checks above judge as they judged another
/// (whole only when its lengths fit): what is kept of a file's comment header, which may be megabytes,
/// once it is checked.
VorbisPacket commentVerdict(bool lengthsFit, bool whole);

/// Reads a link's identification and setup headers in full, and the comment header's lengths
/// (commentLengthsFit); throws std::runtime_error saying which bound they pass or
/// which header is not what Vorbis says it is.
VorbisSetup checkVorbisHeaders(VorbisPacket identification, VorbisPacket comment, VorbisPacket setup);

} // namespace platform
