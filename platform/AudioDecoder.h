// Decoding of sound files into the mixer's one format: interleaved float stereo frames at 44.1 kHz.
// OGG Vorbis is read from memory by one pass through its pages (OggIndex.h), whose checked packets
// alone libvorbis decodes; WAV through SDL's loader; mono is doubled to both sides, more than two channels
// are mixed down (Downmix.h) and other rates are resampled by SDL. Music can stay compressed and be decoded
// piece by piece while it plays (OggStream), ahead of the mixer on the sound decoder's thread
// (StreamFeed). Private to the platform.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

/// The rate every sound is converted to and the mixer runs at.
constexpr int MIX_RATE = 44100;

/// The rates a sound may have: those SDL and Vorbis produce. Below them a few kilobytes would claim
/// hours of sound; above them, seconds of resampling for each second heard.
constexpr int MIN_SOUND_RATE = 8000;
constexpr int MAX_SOUND_RATE = 192000;

/// The longest a sound plays, ten minutes, in frames at MIX_RATE (212 MB once decoded): whatever a
/// file holds beyond it is neither decoded nor played.
constexpr std::int64_t MAX_SOUND_FRAMES = std::int64_t{10} * 60 * MIX_RATE;

/// The first of a sound's frames at rate that play within MAX_SOUND_FRAMES: all of a shorter sound.
std::int64_t playedFrames(std::int64_t frames, long rate);

/// Frames at MIX_RATE of a sound of `frames` frames at rate.
std::int64_t framesAtMixRate(std::int64_t frames, long rate);

/// Interleaved stereo at rate resampled to MIX_RATE in one go, as a streamed sound's resampler fed
/// all of it gives it: framesAtMixRate of its frames.
std::vector<float> resampledToMixRate(const std::vector<float>& stereo, long rate);

/// Refuses a rate no encoder we read produces, before anything is decoded or resampled at it: throws
/// std::runtime_error naming the format.
void checkSoundRate(long rate, const char* format);

struct OggIndex;

/// What the bytes of a sound hold, read from their first bytes.
enum class SoundFormat { OGG, WAV, UNKNOWN };

/// The format of bytes, from their signature.
SoundFormat sniffSoundFormat(const std::vector<std::uint8_t>& bytes);

/// Decodes OGG Vorbis or WAV bytes completely into stereo frames at MIX_RATE; throws
/// std::runtime_error saying what is wrong with them.
std::vector<float> decodeSound(const std::vector<std::uint8_t>& bytes);

/// Reads only what tells whether decodeSound can decode bytes (an OGG file's Vorbis headers, a WAV
/// file's header and format, their rates), and throws what it would throw about them.
void checkSound(const std::vector<std::uint8_t>& bytes);

/// The length in frames at MIX_RATE of the OGG bytes of a streamed sound, as one pass through their
/// pages counts it. Throws as OggStream does.
std::int64_t measureStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

/// Decodes one playing of an OGG Vorbis sound as it goes, from bytes shared with the Sound.
class OggStream {
public:
    /// Opens the bytes, reading through them once; throws std::runtime_error when they are not Vorbis
    /// audio or a link's headers are refused.
    explicit OggStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
    /// Opens the bytes with what a pass through them found (null: reads through them first); only the
    /// first link's headers are read.
    OggStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::shared_ptr<const OggIndex> index);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    /// True until frames are read, and again after seeking to the first frame.
    bool atStart() const { return _atStart; }
    /// Length in frames at MIX_RATE, at most MAX_SOUND_FRAMES, as the pass through the pages counted
    /// what libvorbis decodes from them.
    std::int64_t frames() const { return _frames; }
    /// Continues from the frame (at MIX_RATE), clamped to the sound.
    void seek(std::int64_t frame);
    /// Writes up to count stereo frames at MIX_RATE into out; fewer only at the end of the sound.
    int read(float* out, int count);

    /// Its decoder and the bytes it reads, defined beside the decoder.
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
    std::int64_t _frames = 0;
    bool _atStart = true;
};

/// One link of an OGG file decoded at its own rate and channels.
struct DecodedLink {
    int channels = 0;
    long rate = 0;
    /// Interleaved in Vorbis's order of channels.
    std::vector<float> samples;
};

/// Every link of OGG bytes as libvorbis decodes them, before downmixing and resampling. Throws as
/// OggStream does.
std::vector<DecodedLink> decodeOggLinks(const std::vector<std::uint8_t>& bytes);

/// How many times an OGG file has been opened for decoding: each opening reads the first link's headers
/// and readies a decoder.
std::uint64_t oggStreamsOpened();
/// How many of those openings were made on the calling thread.
std::uint64_t oggStreamsOpenedOnThisThread();

/// What a Sound plays: decoded frames in memory, or OGG bytes that each playing decodes itself.
struct SoundSource {
    /// Interleaved stereo frames at MIX_RATE; empty for a streamed sound.
    std::vector<float> pcm;
    /// The OGG bytes of a streamed sound; null for a decoded one.
    std::shared_ptr<const std::vector<std::uint8_t>> compressed;
    /// What the one pass through a streamed sound's pages found, which every playing reads by.
    std::shared_ptr<const OggIndex> index;
    /// Length in frames at MIX_RATE.
    std::int64_t frames = 0;
    /// For a sound decoded or measured on another thread: ready once pcm and frames hold it. Nothing
    /// reads them before (waitDecoded).
    std::shared_future<void> decoded;
    /// Why the decoding on another thread failed, leaving the sound empty; empty when it did not.
    std::string decodeError;
    /// Where the bytes came from, for what is reported about them; may be empty.
    std::string url;

    /// Returns once pcm and frames may be read.
    void waitDecoded() const {
        if (decoded.valid()) decoded.wait();
    }

    /// A decoder of a streamed sound's bytes for one playing that an earlier playing (or the measuring)
    /// opened and gave back, wherever it stopped; null when none is idle. Opens nothing.
    std::unique_ptr<OggStream> takeStream() const;
    /// Keeps a decoder that a playing is done with for the next playing; a few at most.
    void keepStream(std::unique_ptr<OggStream> stream) const;

private:
    mutable std::mutex _idleLock;
    mutable std::vector<std::unique_ptr<OggStream>> _idle;
};

class WorkerThread;

/// The thread that decodes (or, for music, measures) the sounds Sound::fromBytes makes, one after
/// another, while the program goes on, and decodes streamed playings ahead of the mixer (StreamFeed).
WorkerThread& soundDecoder();

/// How many sounds the sound decoder has decoded or measured since the program started.
std::uint64_t soundsDecoded();

/// A source for bytes that checkSound accepted, filled on the sound decoder: decoded whole, or, with
/// streamed (OGG bytes only), kept compressed and only measured. A decoding that fails leaves it empty
/// with decodeError saying why. A source let go of before the decoder reaches it is never decoded. url
/// names where the bytes came from.
std::shared_ptr<SoundSource> decodeLater(std::vector<std::uint8_t> bytes, bool streamed,
                                         std::string url = "");

} // namespace platform
