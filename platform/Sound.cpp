/*
 * Turns sound bytes into a Sound and starts playings of it. fromBytes refuses non-sound bytes at
 * once and hands the rest to decodeLater, which gives back a shared source. Lengths and plays go
 * through decoded(), which waits for that decoding. Plays then clamp the start, convert it to a
 * frame, start a voice in Audio and wrap it in a SoundChannel.
 */
#include "platform/Sound.h"

#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/Lib.h"
#include "platform/SoundChannel.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<Sound> Sound::fromBytes(std::vector<std::uint8_t> bytes, std::string url, bool stream) {
    checkSound(bytes); // what is no sound is refused now, as if decoded here
    // Streaming needs both the flag and OGG bytes, so WAV bytes are decoded whole even when stream
    // is set.
    const bool streamed = stream && sniffSoundFormat(bytes) == SoundFormat::OGG;
    std::shared_ptr<const SoundSource> source = decodeLater(std::move(bytes), streamed, url);
    return std::make_shared<Sound>(Key(), std::move(source), std::move(url));
}

Sound::Sound(Key, std::shared_ptr<const SoundSource> source, std::string url)
    : _source(std::move(source)), _url(std::move(url)) {}

Sound::~Sound() = default;

const SoundSource& Sound::decoded() const {
    _source->waitDecoded();
    // The flag is per Sound, so later plays or lengths of this sound meet the same error silently.
    if (!_source->decodeError.empty() && !_failureTraced) {
        _failureTraced = true;
        PLATFORM_TRACE("Cannot decode the sound " + (_url.empty() ? std::string("without a name") : _url) +
                       ", which stays silent: " + _source->decodeError);
    }
    return *_source;
}

double Sound::get_length() const {
    // Calls decoded() first, so asking the length blocks until decoding finishes, and a failed
    // sound reports whatever frames its source holds.
    return static_cast<double>(decoded().frames) * 1000.0 / Audio::SAMPLE_RATE;
}

bool Sound::streamed() const {
    // Reads only whether compressed bytes are kept, so unlike get_length it never waits for
    // decoding.
    return _source->compressed != nullptr;
}

namespace {

double clampedStart(double startTime, double length) {
    // NaN or infinite starts become 0, the rest are held within the sound: with a 3000 ms sound,
    // -5 gives 0 and 5000 gives 3000.
    return std::isfinite(startTime) ? std::clamp(startTime, 0.0, length) : 0.0;
}

std::int64_t frameAt(double ms) {
    // Rounded to the nearest frame, not truncated.
    return static_cast<std::int64_t>(std::llround(ms * Audio::SAMPLE_RATE / 1000.0));
}

} // namespace

std::shared_ptr<SoundChannel> Sound::channelOf(std::uint64_t voice, double startMs,
                                               const SoundTransform& transform) {
    // A voice of 0 means the mixer started nothing.
    if (voice == 0) return nullptr;
    auto channel = std::make_shared<SoundChannel>(voice, startMs, transform);
    Audio::adopt(voice, channel);
    return channel;
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops,
                                          const SoundTransform& transform) const {
    // Checked before any voice is asked for, so a failed sound never takes a mixer voice.
    if (!decoded().decodeError.empty()) return nullptr;
    double startMs = clampedStart(startTime, get_length());
    return channelOf(Audio::startVoice(_source, frameAt(startMs), loops, transform), startMs, transform);
}

std::shared_ptr<SoundChannel> Sound::playRepeating(double startTime, const SoundTransform& transform) const {
    if (!decoded().decodeError.empty()) return nullptr;
    double startMs = clampedStart(startTime, get_length());
    return channelOf(Audio::startRepeatingVoice(_source, frameAt(startMs), transform), startMs, transform);
}

} // namespace platform
