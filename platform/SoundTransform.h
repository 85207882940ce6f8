// The volume and pan of a playing sound, as Sound::play and SoundChannel take them.
#pragma once

namespace platform {

struct SoundTransform {
    /// A transform with the given volume (1 is the sound as recorded; above 1 is louder) and pan.
    explicit SoundTransform(double volume = 1, double pan = 0) : volume(volume), pan(pan) {}

    /// Loudness factor; negative or non-finite values play silently.
    double volume;
    /// Balance from −1 (left only) through 0 (both sides in full) to 1 (right only).
    double pan;
};

} // namespace platform
