#include "platform/AudioDecoder.h"

#include "platform/Downmix.h"
#include "platform/VorbisHeaders.h"
#include "platform/WorkerThread.h"

#include <SDL.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

constexpr int FRAME_BYTES = 2 * static_cast<int>(sizeof(float));

std::string sdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// Refuses a rate no encoder we read produces, before anything is decoded or resampled at it.
void checkRate(long rate, const char* format) {
    if (rate < MIN_SOUND_RATE || rate > MAX_SOUND_RATE) {
        throw std::runtime_error(std::string("The ") + format + " sound's sample rate, " +
                                 std::to_string(rate) + " Hz, is outside " + std::to_string(MIN_SOUND_RATE) +
                                 " to " + std::to_string(MAX_SOUND_RATE) + " Hz.");
    }
}

// SDL's resampler from another rate to MIX_RATE, for interleaved float stereo fed and read in pieces.
// Our own files are all at MIX_RATE already; this only keeps a file at another rate from playing at
// the wrong speed and pitch.
class Resampler {
public:
    explicit Resampler(int fromRate)
        : _stream(SDL_NewAudioStream(AUDIO_F32SYS, 2, fromRate, AUDIO_F32SYS, 2, MIX_RATE)),
          _fromRate(fromRate), _block(static_cast<std::size_t>(std::max(fromRate / 2, 4096))) {
        if (!_stream) throw std::runtime_error(sdlError("Cannot resample the sound"));
    }
    ~Resampler() { SDL_FreeAudioStream(_stream); }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    void put(const float* frames, std::size_t count) {
        _pending.insert(_pending.end(), frames, frames + count * 2);
        std::size_t whole = _pending.size() / 2 / _block * _block;
        send(whole);
    }
    /// The input has ended: everything up to its last frame comes out. SDL's flush keeps back the
    /// resampler's last few hundred frames, so silence goes in first to push them out; the reader
    /// stops at the sound's own length.
    void finish() {
        _pending.resize(_pending.size() + static_cast<std::size_t>(std::max(4096, _fromRate / 10)) * 2, 0.0f);
        send(_pending.size() / 2);
        SDL_AudioStreamFlush(_stream);
    }
    int get(float* out, int count) {
        int bytes = SDL_AudioStreamGet(_stream, out, count * FRAME_BYTES);
        return bytes > 0 ? bytes / FRAME_BYTES : 0;
    }
    void clear() {
        _pending.clear();
        SDL_AudioStreamClear(_stream);
    }

private:
    // Hands the first frames of _pending to SDL. Its resampler drifts when fed many small pieces
    // (a 48 kHz tone fed 1024 frames at a time comes out 0.1 % short, its phase wandering), but not
    // when fed half a second at a time, so it gets whole blocks of that size until the input ends.
    void send(std::size_t frames) {
        for (std::size_t at = 0; at < frames; at += _block) {
            int bytes = static_cast<int>(std::min(_block, frames - at)) * FRAME_BYTES;
            if (SDL_AudioStreamPut(_stream, _pending.data() + 2 * at, bytes) != 0)
                throw std::runtime_error(sdlError("Cannot resample the sound"));
        }
        _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(frames * 2));
    }

    SDL_AudioStream* _stream;
    int _fromRate;
    std::size_t _block;          // frames SDL is given at a time
    std::vector<float> _pending; // input not yet given to SDL
};

/// Frames at MIX_RATE of a sound of `frames` frames at rate.
std::int64_t framesAtMixRate(std::int64_t frames, long rate) {
    const double atMixRate = static_cast<double>(frames) * MIX_RATE / static_cast<double>(rate);
    // Past what 64 bits hold the conversion is undefined; no sound lasts so long anyway.
    if (atMixRate >= 0x1p62) return std::int64_t{1} << 62;
    return static_cast<std::int64_t>(atMixRate);
}

} // namespace

std::int64_t playedFrames(std::int64_t frames, long rate) {
    return std::min(frames, MAX_SOUND_FRAMES * rate / MIX_RATE);
}

namespace {

std::vector<float> resampled(const std::vector<float>& stereo, int rate) {
    Resampler resampler(rate);
    resampler.put(stereo.data(), stereo.size() / 2);
    resampler.finish();
    const auto frames =
        static_cast<std::size_t>(framesAtMixRate(static_cast<std::int64_t>(stereo.size() / 2), rate));
    std::vector<float> out(frames * 2);
    std::size_t got = 0;
    while (got < frames) {
        int n = resampler.get(out.data() + got * 2,
                              static_cast<int>(std::min<std::size_t>(frames - got, 1 << 16)));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got * 2);
    return out;
}

/// The samples of a WAV file as SDL's loader gives them, checked to be a kind decodeWav converts.
struct WavSamples {
    SDL_AudioSpec format{};
    std::unique_ptr<Uint8, void (*)(Uint8*)> buffer{nullptr, SDL_FreeWAV};
    Uint32 length = 0;
};

/// SDL's WAV loader makes room for what a chunk states before it reads it, so a few hundred bytes
/// claiming gigabytes would cost gigabytes. A chunk is cut to the bytes that follow it, which the loader
/// then reads as the truncated file it is; a file whose chunks fit is used as it stands.
const std::vector<std::uint8_t>& chunksCutToTheFile(const std::vector<std::uint8_t>& bytes,
                                                    std::vector<std::uint8_t>& cut) {
    constexpr std::size_t FIRST_CHUNK = 12; // after "RIFF", its length and "WAVE"
    for (std::size_t at = FIRST_CHUNK; at + 8 <= bytes.size();) {
        std::uint32_t stated = 0;
        for (int i = 3; i >= 0; --i)
            stated = (stated << 8) | bytes[at + 4 + static_cast<std::size_t>(i)];
        const std::size_t held = bytes.size() - at - 8;
        if (stated > held) {
            cut = bytes;
            for (int i = 0; i < 4; ++i)
                cut[at + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(held >> (8 * i));
            return cut;
        }
        at += 8 + stated + (stated & 1); // a chunk of odd length is followed by a pad byte
    }
    return bytes;
}

WavSamples loadWav(const std::vector<std::uint8_t>& file) {
    if (file.size() > static_cast<std::size_t>(INT_MAX))
        throw std::runtime_error("The WAV sound is too large.");
    std::vector<std::uint8_t> cut;
    const std::vector<std::uint8_t>& bytes = chunksCutToTheFile(file, cut);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) throw std::runtime_error(sdlError("Cannot read the WAV sound"));
    WavSamples loaded;
    Uint8* buffer = nullptr;
    if (!SDL_LoadWAV_RW(rw, 1, &loaded.format, &buffer, &loaded.length))
        throw std::runtime_error(sdlError("Cannot decode the WAV sound"));
    loaded.buffer.reset(buffer);
    const SDL_AudioSpec& wav = loaded.format;
    if (wav.format != AUDIO_S16LSB || wav.channels < 1 || wav.channels > 2) {
        throw std::runtime_error("The WAV sound is not 16-bit PCM in mono or stereo.");
    }
    checkRate(wav.freq, "WAV");
    return loaded;
}

std::vector<float> decodeWav(const std::vector<std::uint8_t>& bytes) {
    WavSamples loaded = loadWav(bytes);
    const SDL_AudioSpec& wav = loaded.format;
    const Uint8* buffer = loaded.buffer.get();
    const Uint32 length = loaded.length;
    // Converted here so that a sample's value is exactly its 16-bit value / 32768.
    const auto channels = static_cast<std::size_t>(wav.channels);
    const auto frames =
        static_cast<std::size_t>(playedFrames(static_cast<std::int64_t>(length / (2 * channels)), wav.freq));
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t side = 0; side < 2; ++side) {
            std::size_t at = (i * channels + side % channels) * 2;
            auto sample =
                static_cast<std::int16_t>(static_cast<std::uint16_t>(buffer[at] | (buffer[at + 1] << 8)));
            out[i * 2 + side] = static_cast<float>(sample) / 32768.0f;
        }
    }
    return wav.freq == MIX_RATE ? out : resampled(out, wav.freq);
}

// Bytes lent to a stream that is gone before the caller lets them go.
std::shared_ptr<const std::vector<std::uint8_t>> borrowed(const std::vector<std::uint8_t>& bytes) {
    return std::shared_ptr<const std::vector<std::uint8_t>>(&bytes, [](const std::vector<std::uint8_t>*) {});
}

// Reads the stream from where it is to its end, or to MAX_SOUND_FRAMES, handing take each piece.
template <typename Take> void readToEnd(OggStream& stream, const Take& take) {
    constexpr int CHUNK = 8192;
    std::vector<float> chunk(CHUNK * 2);
    for (std::int64_t frames = 0; frames < MAX_SOUND_FRAMES;) {
        const int got = stream.read(chunk.data(), CHUNK);
        const auto kept = static_cast<int>(std::min<std::int64_t>(got, MAX_SOUND_FRAMES - frames));
        take(chunk.data(), kept);
        frames += kept;
        if (got < CHUNK) break;
    }
}

std::vector<float> decodeOgg(const std::vector<std::uint8_t>& bytes) {
    OggStream stream(borrowed(bytes));
    std::vector<float> out;
    // Room for the frames the file states it has, if its bytes could hold them; else it grows with them.
    if (stream.lengthStated()) out.reserve(static_cast<std::size_t>(stream.frames()) * 2 + 64);
    readToEnd(stream,
              [&out](const float* frames, int count) { out.insert(out.end(), frames, frames + 2 * count); });
    // Room made for frames the file stated but did not hold, or grown past them, is given back.
    if (out.capacity() > out.size() + 64) out.shrink_to_fit();
    return out;
}

} // namespace

SoundFormat sniffSoundFormat(const std::vector<std::uint8_t>& bytes) {
    auto startsWith = [&](const char* tag, std::size_t at = 0) {
        std::size_t n = std::strlen(tag);
        return bytes.size() >= at + n && std::memcmp(bytes.data() + at, tag, n) == 0;
    };
    if (startsWith("OggS")) return SoundFormat::OGG;
    if (startsWith("RIFF") && startsWith("WAVE", 8)) return SoundFormat::WAV;
    return SoundFormat::UNKNOWN;
}

std::vector<float> decodeSound(const std::vector<std::uint8_t>& bytes) {
    switch (sniffSoundFormat(bytes)) {
    case SoundFormat::OGG:
        return decodeOgg(bytes);
    case SoundFormat::WAV:
        return decodeWav(bytes);
    case SoundFormat::UNKNOWN:
        break;
    }
    throw std::runtime_error("The sound is neither OGG Vorbis nor WAV data.");
}

namespace {

std::int64_t measured(OggStream& stream) {
    if (stream.lengthStated()) return stream.frames();
    std::int64_t frames = 0;
    readToEnd(stream, [&frames](const float*, int count) { frames += count; });
    return frames;
}

} // namespace

std::int64_t measureStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    OggStream stream(std::move(bytes));
    return measured(stream);
}

std::unique_ptr<OggStream> SoundSource::takeStream() const {
    {
        std::lock_guard lock(_idleLock);
        if (!_idle.empty()) {
            std::unique_ptr<OggStream> stream = std::move(_idle.back());
            _idle.pop_back();
            return stream;
        }
    }
    return std::make_unique<OggStream>(compressed);
}

void SoundSource::keepStream(std::unique_ptr<OggStream> stream) const {
    // Two cover a sound that starts again while its last playing fades out; more are rarely wanted at
    // once, and each holds a decoder's buffers.
    constexpr std::size_t KEPT = 2;
    std::lock_guard lock(_idleLock);
    if (_idle.size() < KEPT) _idle.push_back(std::move(stream));
}

namespace {

std::atomic<std::uint64_t> g_soundsDecoded{0};

} // namespace

std::uint64_t soundsDecoded() {
    return g_soundsDecoded;
}

WorkerThread& soundDecoder() {
    // A program loads its sounds as it starts; decoded (or, for music, measured) there, they would hold
    // back its first frame by tens of milliseconds.
    static WorkerThread worker;
    return worker;
}

std::shared_ptr<SoundSource> decodeLater(std::vector<std::uint8_t> bytes, bool streamed) {
    auto source = std::make_shared<SoundSource>();
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    if (streamed) source->compressed = kept;
    auto done = std::make_shared<std::promise<void>>();
    source->decoded = done->get_future().share();
    // The job holds the source weakly: a sound let go of before its turn is never decoded, so that it
    // holds back neither the sounds loaded after it nor the program's end. A streamed sound is only
    // measured: opening it for that readies a decoder and scans the file.
    soundDecoder().post([weak = std::weak_ptr<SoundSource>(source), done, kept, streamed] {
        std::shared_ptr<SoundSource> source = weak.lock();
        if (!source) return;
        ++g_soundsDecoded;
        try {
            if (streamed) {
                // The decoder opened to measure the sound is the first playing's.
                auto stream = std::make_unique<OggStream>(kept);
                source->frames = measured(*stream);
                source->keepStream(std::move(stream));
            } else {
                source->pcm = decodeSound(*kept);
                source->frames = static_cast<std::int64_t>(source->pcm.size() / 2);
            }
        } catch (const std::exception& e) {
            source->pcm.clear();
            source->frames = 0;
            source->decodeError = e.what();
        }
        done->set_value();
    });
    return source;
}

void checkSound(const std::vector<std::uint8_t>& bytes) {
    switch (sniffSoundFormat(bytes)) {
    case SoundFormat::OGG:
        OggStream::checkHeaders(bytes);
        return;
    case SoundFormat::WAV:
        loadWav(bytes);
        return;
    case SoundFormat::UNKNOWN:
        break;
    }
    throw std::runtime_error("The sound is neither OGG Vorbis nor WAV data.");
}

// ---- OggStream ----

namespace {

std::atomic<std::uint64_t> g_streamsOpened{0};

} // namespace

std::uint64_t oggStreamsOpened() {
    return g_streamsOpened;
}

namespace {

// A Vorbis packet makes at most 4096 frames (half of each of two blocks of 8192) and takes at least
// two bytes of an OGG file: one of data and one of the page's table of packet sizes.
constexpr std::int64_t MAX_FRAMES_PER_BYTE = 2048;

// Samples of all channels decoded for each byte of the file, at most: as many as stereo's frames can
// have. Each channel costs a transform of every block, so a link of more channels ends where its
// samples reach this, and its channels cost no more than stereo's.
constexpr std::int64_t MAX_SAMPLES_PER_BYTE = 2 * MAX_FRAMES_PER_BYTE;

} // namespace

struct OggStream::Impl {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t readAt = 0;
    OggVorbis_File file{};
    bool open = false;
    long rate = 0;                        // of the first link, which the sound keeps to
    std::unique_ptr<Resampler> resampler; // only when the file's rate is not MIX_RATE
    bool ended = false;                   // the decoder gave all it has
    bool flushed = false;                 // and the resampler was told so
    std::vector<float> decoded;           // the last packet, stereo at the file's rate
    std::size_t readyAt = 0;              // frames of decoded already handed out (without resampler)
    std::size_t readyFrames = 0;
    std::int64_t resampledAt = 0; // the frame at MIX_RATE the resampler's next output is
    std::int64_t decodedTo = 0;   // the frame at the file's rate the decoder's next packet starts at

    ~Impl() {
        if (open) ov_clear(&file);
    }

    static size_t readBytes(void* out, size_t size, size_t count, void* source) {
        auto* s = static_cast<Impl*>(source);
        if (size == 0) return 0;
        size_t n = std::min(count, (s->bytes->size() - s->readAt) / size);
        if (n > 0) std::memcpy(out, s->bytes->data() + s->readAt, n * size);
        s->readAt += n * size;
        return n;
    }
    static int seekBytes(void* source, ogg_int64_t offset, int whence) {
        auto* s = static_cast<Impl*>(source);
        auto size = static_cast<ogg_int64_t>(s->bytes->size());
        ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->readAt)
                                                : size;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
        ogg_int64_t to = base + offset;
        if (to < 0 || to > size) return -1;
        s->readAt = static_cast<std::size_t>(to);
        return 0;
    }
    static long tellBytes(void* source) { return static_cast<long>(static_cast<Impl*>(source)->readAt); }

    // Where the decoder is, at the file's rate, after opening or seeking. A position no played frame
    // reaches (a hostile page can claim any) counts as that bound, which keeps sums of it in range.
    void placeDecoder() { decodedTo = std::clamp<std::int64_t>(ov_pcm_tell(&file), 0, lastPlayed()); }
    std::int64_t lastPlayed() const { return playedFrames(std::numeric_limits<std::int64_t>::max(), rate); }
    std::int64_t mostSamples() const {
        return static_cast<std::int64_t>(bytes->size()) * MAX_SAMPLES_PER_BYTE;
    }

    // Decodes the next packet into decoded; returns its frames, 0 at the end (or on a broken stream).
    int decodeMore() {
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            long n = ov_read_float(&file, &pcm, 2048, &section);
            if (n == OV_HOLE) continue; // a gap in the data: go on with what follows it
            // A chained file's next link has its own header: its channels are its own, and a rate other
            // than the first link's, which the resampler and the stated length keep to, ends the sound.
            const vorbis_info* link = n > 0 ? ov_info(&file, -1) : nullptr;
            if (!link || link->rate != rate || link->channels < 1 || link->channels > MAX_SOUND_CHANNELS) {
                ended = true;
                return 0;
            }
            const std::int64_t room = mostSamples() / link->channels - decodedTo;
            if (room <= 0) {
                ended = true;
                return 0;
            }
            n = static_cast<long>(std::min<std::int64_t>(n, room));
            decodedTo = std::min(decodedTo + n, lastPlayed());
            decoded.resize(static_cast<std::size_t>(n) * 2);
            downmix(pcm, link->channels, n, decoded.data());
            return static_cast<int>(n);
        }
    }
};

namespace {

const ov_callbacks& fromMemory() {
    static const ov_callbacks callbacks{&OggStream::Impl::readBytes, &OggStream::Impl::seekBytes, nullptr,
                                        &OggStream::Impl::tellBytes};
    return callbacks;
}

// The frames the links of the first one's rate state, up to the first link of another rate; -1 when
// they state more than most (or a link states nothing).
std::int64_t statedFrames(OggVorbis_File& file, long rate, std::int64_t most) {
    std::int64_t total = 0;
    for (long link = 0; link < ov_streams(&file); ++link) {
        const vorbis_info* info = ov_info(&file, static_cast<int>(link));
        if (!info || info->rate != rate) break;
        const ogg_int64_t frames = ov_pcm_total(&file, static_cast<int>(link));
        if (frames < 0 || frames > most - total) return -1;
        total += frames;
    }
    return total;
}

// A chained file's links each have a header; the first link's is the sound's.
void checkFormat(OggVorbis_File& file) {
    vorbis_info* info = ov_info(&file, 0);
    if (!info || info->channels < 1) throw std::runtime_error("The OGG sound has no valid format.");
    checkRate(info->rate, "OGG");
}

} // namespace

OggStream::OggStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
    : _impl(std::make_unique<Impl>()) {
    Impl& s = *_impl;
    s.bytes = std::move(bytes);
    if (!s.bytes) throw std::runtime_error("The OGG sound has no data.");
    checkVorbisHeaders(*s.bytes, true);
    ++g_streamsOpened;
    if (ov_open_callbacks(&s, &s.file, nullptr, 0, fromMemory()) != 0) {
        throw std::runtime_error("The OGG sound is not Vorbis audio.");
    }
    s.open = true;
    checkFormat(s.file);
    s.rate = ov_info(&s.file, 0)->rate;
    if (s.rate != MIX_RATE) s.resampler = std::make_unique<Resampler>(static_cast<int>(s.rate));
    // Opening a chained file leaves the decoder at the start of its last link; the sound starts at the
    // start of its first.
    if (ov_seekable(&s.file) && ov_pcm_tell(&s.file) != 0 && ov_raw_seek(&s.file, 0) != 0)
        throw std::runtime_error("The OGG sound cannot be read from its start.");
    s.placeDecoder();
    // The length is the last pages' frame counts of the links that play, believed only as far as the
    // bytes could hold it.
    const std::int64_t most = std::min(static_cast<std::int64_t>(s.bytes->size()) * MAX_FRAMES_PER_BYTE,
                                       s.mostSamples() / ov_info(&s.file, 0)->channels);
    const std::int64_t total = statedFrames(s.file, s.rate, most);
    _lengthStated = total > 0;
    _frames = framesAtMixRate(playedFrames(_lengthStated ? total : most, s.rate), s.rate);
}

OggStream::~OggStream() = default;

void OggStream::checkHeaders(const std::vector<std::uint8_t>& bytes) {
    // Testing reads the headers without readying the decoder, the costly part of opening.
    checkVorbisHeaders(bytes, false);
    Impl s;
    s.bytes = borrowed(bytes);
    if (ov_test_callbacks(&s, &s.file, nullptr, 0, fromMemory()) != 0) {
        throw std::runtime_error("The OGG sound is not Vorbis audio.");
    }
    s.open = true;
    checkFormat(s.file);
}

void OggStream::seek(std::int64_t frame) {
    Impl& s = *_impl;
    frame = std::clamp<std::int64_t>(frame, 0, _frames);
    auto at = static_cast<ogg_int64_t>(static_cast<double>(frame) * static_cast<double>(s.rate) / MIX_RATE);
    ov_pcm_seek(&s.file, at);
    s.placeDecoder();
    _atStart = frame == 0;
    s.ended = false;
    s.flushed = false;
    s.readyAt = s.readyFrames = 0;
    s.resampledAt = frame;
    if (s.resampler) s.resampler->clear();
}

int OggStream::read(float* out, int count) {
    Impl& s = *_impl;
    int done = 0;
    while (done < count) {
        if (s.readyAt < s.readyFrames) {
            int n = static_cast<int>(
                std::min<std::size_t>(s.readyFrames - s.readyAt, static_cast<std::size_t>(count - done)));
            std::memcpy(out + done * 2, s.decoded.data() + s.readyAt * 2,
                        static_cast<std::size_t>(n) * FRAME_BYTES);
            s.readyAt += static_cast<std::size_t>(n);
            done += n;
            continue;
        }
        if (s.resampler) {
            // The silence that pushed the last frames out is not part of the sound, which ends with the
            // decoder's frames when the file stated more.
            const std::int64_t end =
                s.flushed ? std::min(_frames, framesAtMixRate(s.decodedTo, s.rate)) : _frames;
            auto wanted = std::min<std::int64_t>(count - done, end - s.resampledAt);
            if (wanted <= 0) break;
            int got = s.resampler->get(out + done * 2, static_cast<int>(wanted));
            done += got;
            s.resampledAt += got;
            if (got > 0) continue;
        }
        if (s.ended) {
            if (!s.resampler || s.flushed) break;
            s.resampler->finish();
            s.flushed = true;
            continue;
        }
        int n = s.decodeMore();
        if (n == 0) continue;
        if (s.resampler) {
            s.resampler->put(s.decoded.data(), static_cast<std::size_t>(n));
        } else {
            s.readyAt = 0;
            s.readyFrames = static_cast<std::size_t>(n);
        }
    }
    if (done > 0) _atStart = false;
    return done;
}

} // namespace platform
