// The Vorbis headers of an OGG file, read before libvorbis sees them. libvorbis makes room for and
// works through what a header declares (a codebook's entries, a link's channels) before it finds out
// whether the rest of the file could use it, so a few hundred bytes could cost seconds, gigabytes or
// its stack. Each link's identification and setup headers are found as libvorbisfile finds them, at
// any page of the file, and held to the bounds below. Private to the platform.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

/// The most links (Vorbis streams one after another) an OGG sound may have: opening it reads and keeps
/// every link's headers.
constexpr int MAX_OGG_LINKS = 64;

/// The most channels a link may have: Vorbis says where each of up to eight stands, which is what
/// downmixing to stereo needs, and each one costs a transform of every block decoded.
constexpr int MAX_SOUND_CHANNELS = 8;

/// The most entries one codebook may have. The encoders' largest books have 6,561.
constexpr std::uint32_t MAX_BOOK_ENTRIES = 1 << 16;

/// The most a link's codebooks may cost together, counted as each book's entries times one more than
/// the values each entry holds (its dimensions, for a book with values): what libvorbis builds for them
/// when it starts decoding the link, which takes tens of milliseconds at this bound. Our files' books
/// cost 16,000.
constexpr std::uint64_t MAX_LINK_BOOK_COST = 1 << 17;

/// The most the codebooks of all links of a file may cost together: libvorbisfile keeps every link's,
/// and a playing builds each link's in turn. Sixteen links of our encoder's fit.
constexpr std::uint64_t MAX_FILE_BOOK_COST = 1 << 18;

/// Reads the Vorbis headers of OGG bytes, those of the first link or of every link, and throws
/// std::runtime_error saying which bound they pass. Headers that libvorbis would refuse anyway are
/// left to it, except where reading them further would cost what the bounds prevent.
void checkVorbisHeaders(const std::vector<std::uint8_t>& bytes, bool everyLink);

} // namespace platform
