/*
 * Follows one voice of the mixer for its SoundChannel. While the channel plays, its position comes
 * live from Audio. stop and markComplete (called by Audio) clear the playing flag and freeze the
 * position where the voice ended.
 */
#include "platform/SoundChannel.h"

#include "platform/Audio.h"

namespace platform {

namespace {

double framesToMs(std::int64_t frames) {
    return static_cast<double>(frames) * 1000.0 / Audio::SAMPLE_RATE;
}

} // namespace

SoundChannel::SoundChannel(std::uint64_t voice, double startMs, const SoundTransform& transform)
    : _voice(voice), _position(startMs), _transform(transform) {}

double SoundChannel::get_position() const {
    if (_playing) {
        // When Audio reports no frame for the voice, the stored start or last known position is
        // given instead.
        if (auto frame = Audio::voicePosition(_voice)) return framesToMs(*frame);
    }
    return _position;
}

void SoundChannel::stop() {
    if (!_playing) return;
    // Cleared first, so a repeated stop or a later transform change never reaches the released
    // voice.
    _playing = false;
    if (auto frame = Audio::stopVoice(_voice)) _position = framesToMs(*frame);
    Audio::release(_voice); // last, as it may let go of the platform's reference to this channel
}

void SoundChannel::set_soundTransform(const SoundTransform& transform) {
    _transform = transform;
    // A stopped channel only keeps the new copy.
    if (_playing) Audio::retuneVoice(_voice, transform);
}

void SoundChannel::markComplete(std::int64_t frame) {
    _playing = false;
    _position = framesToMs(frame);
}

} // namespace platform
