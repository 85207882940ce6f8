// Sound data for the audio tests: 16-bit PCM WAV files built in memory from sample values, the shipped
// sound files read from the source tree, and the largest step of mixed sound, where a click shows.
#pragma once

#include "support/SourceTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

/// A WAV file of 16-bit samples (interleaved when channels is 2) at rate.
inline std::vector<std::uint8_t> makeWav(const std::vector<std::int16_t>& samples, int channels = 1,
                                         int rate = 44100) {
    std::vector<std::uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(dataBytes);
    for (std::int16_t s : samples)
        u16(static_cast<std::uint16_t>(s));
    return out;
}

/// A mono WAV of frames copies of one sample value.
inline std::vector<std::uint8_t> constantWav(std::int16_t value, int frames) {
    return makeWav(std::vector<std::int16_t>(static_cast<std::size_t>(frames), value));
}

/// A mono WAV whose frame i holds the value i.
inline std::vector<std::uint8_t> rampWav(int frames) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
    return makeWav(samples);
}

/// The largest difference between neighbouring samples of one side of interleaved stereo frames.
inline float largestStep(const std::vector<float>& stereo) {
    float largest = 0;
    for (std::size_t i = 2; i < stereo.size(); ++i)
        largest = std::max(largest, std::fabs(stereo[i] - stereo[i - 2]));
    return largest;
}

} // namespace test
