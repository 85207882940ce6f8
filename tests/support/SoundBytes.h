// Sound data for the audio tests: 16-bit PCM WAV files built in memory from sample values, OGG files
// whose header fields are changed in place, the shipped sound files read from the source tree, and the
// largest step of mixed sound, where a click shows.
#pragma once

#include "support/SourceTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

/// A WAV file of 16-bit samples (interleaved when channels is 2) at rate.
inline std::vector<std::uint8_t> makeWav(const std::vector<std::int16_t>& samples, int channels = 1,
                                         std::uint32_t rate = 44100) {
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
    u32(rate);
    u32(rate * static_cast<std::uint32_t>(channels * 2));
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

/// The offsets of the pages of an OGG file, first to last.
inline std::vector<std::size_t> oggPages(const std::vector<std::uint8_t>& ogg) {
    std::vector<std::size_t> pages;
    for (std::size_t at = 0; at + 27 <= ogg.size();) {
        if (std::memcmp(ogg.data() + at, "OggS", 4) != 0) throw std::runtime_error("not an OGG page");
        const std::size_t segments = ogg[at + 26];
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            size += ogg[at + 27 + i];
        pages.push_back(at);
        at += size;
    }
    return pages;
}

/// Writes the checksum of the OGG page at `page` anew, after a change to its bytes.
inline void resealOggPage(std::vector<std::uint8_t>& ogg, std::size_t page) {
    const std::size_t segments = ogg[page + 26];
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i)
        size += ogg[page + 27 + i];
    for (std::size_t i = 22; i < 26; ++i)
        ogg[page + i] = 0;
    std::uint32_t crc = 0; // CRC-32 of polynomial 0x04C11DB7, not reflected, from 0
    for (std::size_t i = page; i < page + size; ++i) {
        crc ^= std::uint32_t{ogg[i]} << 24;
        for (int k = 0; k < 8; ++k)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    for (std::size_t i = 0; i < 4; ++i)
        ogg[page + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

/// The OGG Vorbis file with the sample rate of its identification header set to rate.
inline std::vector<std::uint8_t> oggWithRate(std::vector<std::uint8_t> ogg, std::uint32_t rate) {
    // The header is the first page's only packet: type, "vorbis", version, channels, then the rate.
    const std::size_t at = 27 + std::size_t{ogg[26]} + 1 + 6 + 4 + 1;
    for (std::size_t i = 0; i < 4; ++i)
        ogg[at + i] = static_cast<std::uint8_t>(rate >> (8 * i));
    resealOggPage(ogg, 0);
    return ogg;
}

/// The OGG file with the granule position, the frame count at its end, of its last page set to granule.
inline std::vector<std::uint8_t> oggWithLastGranule(std::vector<std::uint8_t> ogg, std::int64_t granule) {
    const std::size_t last = oggPages(ogg).back();
    for (std::size_t i = 0; i < 8; ++i)
        ogg[last + 6 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(granule) >> (8 * i));
    resealOggPage(ogg, last);
    return ogg;
}

/// The OGG file with every page's stream serial number set to serial, so that it can follow another
/// file of the same encoder as the next link of a chained file.
inline std::vector<std::uint8_t> oggWithSerial(std::vector<std::uint8_t> ogg, std::uint32_t serial) {
    for (std::size_t page : oggPages(ogg)) {
        for (std::size_t i = 0; i < 4; ++i)
            ogg[page + 14 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
        resealOggPage(ogg, page);
    }
    return ogg;
}

/// The links of a chained OGG file, one after another.
inline std::vector<std::uint8_t> chainedOgg(const std::vector<std::vector<std::uint8_t>>& links) {
    std::vector<std::uint8_t> out;
    for (const std::vector<std::uint8_t>& link : links)
        out.insert(out.end(), link.begin(), link.end());
    return out;
}

} // namespace test
