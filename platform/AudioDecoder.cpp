#include "platform/AudioDecoder.h"

#include "platform/OggIndex.h"
#include "platform/Resampler.h"
#include "platform/WorkerThread.h"

#include <SDL.h>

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

std::string sdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

} // namespace

void checkSoundRate(long rate, const char* format) {
    if (rate < MIN_SOUND_RATE || rate > MAX_SOUND_RATE) {
        throw std::runtime_error(std::string("The ") + format + " sound's sample rate, " +
                                 std::to_string(rate) + " Hz, is outside " + std::to_string(MIN_SOUND_RATE) +
                                 " to " + std::to_string(MAX_SOUND_RATE) + " Hz.");
    }
}

std::int64_t framesAtMixRate(std::int64_t frames, long rate) {
    const double atMixRate = static_cast<double>(frames) * MIX_RATE / static_cast<double>(rate);
    // Past what 64 bits hold the conversion is undefined; no sound lasts so long anyway.
    if (atMixRate >= 0x1p62) return std::int64_t{1} << 62;
    return static_cast<std::int64_t>(atMixRate);
}

std::int64_t playedFrames(std::int64_t frames, long rate) {
    return std::min(frames, MAX_SOUND_FRAMES * rate / MIX_RATE);
}

std::vector<float> resampledToMixRate(const std::vector<float>& stereo, long rate) {
    Resampler resampler(static_cast<int>(rate));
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

namespace {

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
    checkSoundRate(wav.freq, "WAV");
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
    return wav.freq == MIX_RATE ? out : resampledToMixRate(out, wav.freq);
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
    // Room for the frames the pass through the file counted, which decoding gives at most.
    out.reserve(static_cast<std::size_t>(stream.frames()) * 2);
    readToEnd(stream,
              [&out](const float* frames, int count) { out.insert(out.end(), frames, frames + 2 * count); });
    // Room made for frames a broken packet did not give is given back.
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

std::int64_t measureStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    return OggStream(std::move(bytes)).frames();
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
    return nullptr;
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

std::shared_ptr<SoundSource> decodeLater(std::vector<std::uint8_t> bytes, bool streamed, std::string url) {
    auto source = std::make_shared<SoundSource>();
    source->url = std::move(url);
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    if (streamed) source->compressed = kept;
    auto done = std::make_shared<std::promise<void>>();
    source->decoded = done->get_future().share();
    // The job holds the source weakly: a sound let go of before its turn is never decoded, so that it
    // holds back neither the sounds loaded after it nor the program's end. A streamed sound is only
    // measured, by the one pass through its pages that every playing then reads by.
    soundDecoder().post([weak = std::weak_ptr<SoundSource>(source), done, kept, streamed] {
        std::shared_ptr<SoundSource> source = weak.lock();
        if (!source) return;
        ++g_soundsDecoded;
        try {
            if (streamed) {
                // The first playing's decoder is readied here too, off the caller's thread.
                source->index = indexOgg(*kept);
                auto stream = std::make_unique<OggStream>(kept, source->index);
                source->frames = stream->frames();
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
        checkOggStart(bytes);
        return;
    case SoundFormat::WAV:
        loadWav(bytes);
        return;
    case SoundFormat::UNKNOWN:
        break;
    }
    throw std::runtime_error("The sound is neither OGG Vorbis nor WAV data.");
}

} // namespace platform
