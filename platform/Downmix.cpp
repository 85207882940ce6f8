#include "platform/Downmix.h"

#include "platform/VorbisHeaders.h"

#include <cassert>

namespace platform {

namespace {

// How much of each channel each side gets, for each channel count, in Vorbis' order of channels:
// 3: L, C, R; 4: FL, FR, RL, RR; 5: FL, C, FR, RL, RR; 6: FL, C, FR, RL, RR, LFE;
// 7: FL, C, FR, SL, SR, RC, LFE; 8: FL, C, FR, SL, SR, RL, RR, LFE. The centres go to both sides and
// the surrounds and rears to their own, all 3 dB down; the low-frequency effects are left out, as the
// other channels already carry what a pair of speakers can play of them.
struct SideGains {
    float left[MAX_SOUND_CHANNELS];
    float right[MAX_SOUND_CHANNELS];
};

constexpr float HALF_POWER = 0.70710678f; // -3 dB

constexpr SideGains DOWNMIX[MAX_SOUND_CHANNELS - 2] = {
    {{1, HALF_POWER, 0}, {0, HALF_POWER, 1}},
    {{1, 0, HALF_POWER, 0}, {0, 1, 0, HALF_POWER}},
    {{1, HALF_POWER, 0, HALF_POWER, 0}, {0, HALF_POWER, 1, 0, HALF_POWER}},
    {{1, HALF_POWER, 0, HALF_POWER, 0, 0}, {0, HALF_POWER, 1, 0, HALF_POWER, 0}},
    {{1, HALF_POWER, 0, HALF_POWER, 0, HALF_POWER, 0}, {0, HALF_POWER, 1, 0, HALF_POWER, HALF_POWER, 0}},
    {{1, HALF_POWER, 0, HALF_POWER, 0, HALF_POWER, 0, 0},
     {0, HALF_POWER, 1, 0, HALF_POWER, 0, HALF_POWER, 0}},
};

} // namespace

void downmix(const float* const* pcm, int channels, long frames, float* out) {
    assert(channels >= 1 && channels <= MAX_SOUND_CHANNELS);
    if (channels <= 2) {
        const float* left = pcm[0];
        const float* right = pcm[channels - 1];
        for (long i = 0; i < frames; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
        return;
    }
    const SideGains& gains = DOWNMIX[channels - 3];
    for (long i = 0; i < frames; ++i) {
        float left = 0, right = 0;
        for (int c = 0; c < channels; ++c) {
            left += pcm[c][i] * gains.left[c];
            right += pcm[c][i] * gains.right[c];
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}

} // namespace platform
