// Stereo from the channels of a Vorbis link, placed by Vorbis' order of channels. Private to the platform.
#pragma once

namespace platform {

/// Writes frames of interleaved stereo to out from the planes of 1 to MAX_SOUND_CHANNELS channels in
/// pcm: mono to both sides, stereo as it is, more by where Vorbis places each channel (the centres to
/// both sides 3 dB down, the surrounds and rears to their own side 3 dB down, the low frequencies to
/// neither).
void downmix(const float* const* pcm, int channels, long frames, float* out);

} // namespace platform
