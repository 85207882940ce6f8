// Not a benchmark and not part of CI: reads one OGG file as the engine does, for the corpus checker
// (tools/audio/check_ogg_corpus.py), which compares it with a reference decoder's output.
//   bench_ogg_corpus FILE.ogg LINKS.f32
// prints "check ok" or "check refused: WHY" (the header check a sound's making does), "decode FRAMES"
// or "decode refused: WHY" (the whole decode, stereo at the mixer's rate), then a line
// "link CHANNELS RATE FRAMES" for each link as libvorbis decodes it, whose samples (interleaved float32,
// in Vorbis's order of channels, at the link's own rate) go one link after another into LINKS.f32.
#include "platform/AudioDecoder.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE.ogg LINKS.f32\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        platform::checkSound(bytes);
        std::printf("check ok\n");
    } catch (const std::exception& e) {
        std::printf("check refused: %s\n", e.what());
    }
    try {
        std::printf("decode %zu\n", platform::decodeSound(bytes).size() / 2);
    } catch (const std::exception& e) {
        std::printf("decode refused: %s\n", e.what());
    }
    std::ofstream out(argv[2], std::ios::binary);
    try {
        for (const platform::DecodedLink& link : platform::decodeOggLinks(bytes)) {
            std::printf("link %d %ld %zu\n", link.channels, link.rate,
                        link.samples.size() / static_cast<std::size_t>(link.channels));
            out.write(reinterpret_cast<const char*>(link.samples.data()),
                      static_cast<std::streamsize>(link.samples.size() * sizeof(float)));
        }
    } catch (const std::exception& e) {
        std::printf("links refused: %s\n", e.what());
    }
    return 0;
}
