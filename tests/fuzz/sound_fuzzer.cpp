// Fuzz target of the sound decoders: any bytes must either be refused with std::runtime_error or decode
// to at most ten minutes of sound, never crash, hang, trip a sanitizer or ask for room their frames
// could not fill (the run's malloc limit fails on that); a streamed OGG is measured too.
#include "platform/AudioDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    try {
        platform::checkSound(*bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    try {
        const std::vector<float> pcm = platform::decodeSound(*bytes);
        if (pcm.size() / 2 > static_cast<std::size_t>(platform::MAX_SOUND_FRAMES)) {
            std::fprintf(stderr, "decoded %zu frames\n", pcm.size() / 2);
            std::abort();
        }
    } catch (const std::runtime_error&) {
    }
    if (platform::sniffSoundFormat(*bytes) != platform::SoundFormat::OGG) return 0;
    try {
        const std::int64_t frames = platform::measureStream(bytes);
        if (frames < 0 || frames > platform::MAX_SOUND_FRAMES) {
            std::fprintf(stderr, "measured %lld frames\n", static_cast<long long>(frames));
            std::abort();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
