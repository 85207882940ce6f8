#include "platform/Sound.h"

#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/SoundChannel.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<Sound> Sound::fromBytes(const std::vector<std::uint8_t>& bytes, std::string url,
                                        bool stream) {
    auto source = std::make_shared<SoundSource>();
    if (stream && sniffSoundFormat(bytes) == SoundFormat::OGG) {
        source->compressed = std::make_shared<const std::vector<std::uint8_t>>(bytes);
        OggStream probe(source->compressed); // checks the bytes now rather than when the music starts
        source->frames = probe.frames();
    } else {
        source->pcm = decodeSound(bytes);
        source->frames = static_cast<std::int64_t>(source->pcm.size() / 2);
    }
    return std::make_shared<Sound>(Key(), std::move(source), std::move(url));
}

Sound::Sound(Key, std::shared_ptr<const SoundSource> source, std::string url)
    : _source(std::move(source)), _url(std::move(url)) {}

Sound::~Sound() = default;

double Sound::get_length() const {
    return static_cast<double>(_source->frames) * 1000.0 / Audio::SAMPLE_RATE;
}

bool Sound::streamed() const {
    return _source->compressed != nullptr;
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops,
                                          const SoundTransform& transform) const {
    double startMs = std::isfinite(startTime) ? std::clamp(startTime, 0.0, get_length()) : 0.0;
    auto startFrame = static_cast<std::int64_t>(std::llround(startMs * Audio::SAMPLE_RATE / 1000.0));
    std::uint64_t voice = Audio::startVoice(_source, startFrame, loops, transform);
    if (voice == 0) return nullptr;
    auto channel = std::make_shared<SoundChannel>(voice, startMs, transform);
    Audio::adopt(voice, channel);
    return channel;
}

} // namespace platform
