// One playing of a Sound: where it is, its own volume and pan, and its end. When the sound plays to
// its end the channel dispatches "soundComplete" once, on the main thread, in the frame after the end;
// a channel that was stopped never does. A repeating channel (Sound::playRepeating) dispatches it after
// every pass instead and plays on. The platform keeps a channel alive while it plays.
#pragma once

#include "platform/EventDispatcher.h"
#include "platform/SoundTransform.h"

#include <cstdint>

namespace platform {

class SoundChannel : public EventDispatcher {
public:
    /// Made by Sound::play for the mixer's voice, starting at startMs.
    SoundChannel(std::uint64_t voice, double startMs, const SoundTransform& transform);

    /// Milliseconds into the sound: where it plays now, where it was stopped, or its end once complete.
    double get_position() const;
    /// Stops playing; no "soundComplete" follows. Does nothing once stopped or complete.
    void stop();
    /// A copy of the volume and pan the channel plays with.
    SoundTransform get_soundTransform() const { return _transform; }
    /// Plays on with this volume and pan from now on.
    void set_soundTransform(const SoundTransform& transform);
    /// True until the channel is stopped or complete.
    bool playing() const { return _playing; }

private:
    friend class Audio;
    /// Marks the end of the sound at its final frame, before "soundComplete" is dispatched.
    void markComplete(std::int64_t frame);

    std::uint64_t _voice;
    bool _playing = true;
    double _position;
    SoundTransform _transform;
};

} // namespace platform
