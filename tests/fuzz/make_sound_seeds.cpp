// Writes the sound fuzzer's seeds of the OGG files on which the pass's count, the decoders and the
// mixer once parted (support/HostileOgg.h), each made small enough for the fuzzer's 16 KB inputs:
// the hostile files' own layouts, fewer of their repeated parts. Run by `tools/fuzz seeds`, which
// writes them into tests/fuzz/sound_corpus.
#include "support/HostileOgg.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t MAX_SEED = 16384;

std::string seedName(std::string text) {
    for (char& c : text)
        if (c == ' ' || c == '-') c = '_';
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds = {
        {"ogg_real_3s_granules_int64_min", test::realWithLowestGranules()},
        {"ogg_real_3s_granules_low_after_page_8", test::realWithGranulesLowAfterPage8()},
        {"ogg_real_3s_first_granule_minus_2", test::realWithFirstGranuleMinus2()},
        {"ogg_silence_granules_on_empty_packets", test::silenceWithGranulesOnEmptyPackets(20)},
        {"ogg_refused_long_packets_then_real", test::refusedLongPacketsThenReal(2000)},
        {"ogg_header_only_links_then_real",
         test::chainedOgg({test::tinyLinks(4096, 0), test::realThreeSeconds()})},
        {"ogg_one_packet_links_then_real", test::chainedOgg({test::tinyLinks(4096, 1), test::realThreeSeconds()})},
        {"ogg_links_at_the_setup_bound", test::linksAtTheSetupBound(4)},
        {"ogg_empty_comment_entries", test::emptyCommentEntries(12000)},
        {"ogg_o_bytes_between_header_pages", test::oBytesBetweenHeaderPages(12000)},
    };
    for (const test::RefusedLink& link : test::refusedSecondLinks())
        seeds.emplace_back("ogg_second_link_" + seedName(link.name), test::plainThen(link.layout));
    for (const auto& [name, bytes] : seeds) {
        if (bytes.size() > MAX_SEED) {
            std::fprintf(stderr, "%s is %zu bytes, more than the fuzzer reads\n", name.c_str(), bytes.size());
            return 1;
        }
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
