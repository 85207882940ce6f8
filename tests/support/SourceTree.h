// Files of the source tree for tests that read shipped assets (fonts, sounds).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

/// A path of the source tree, e.g. "assets/font/cozy.ttf": beside the tests' data folder when the
/// environment names it, else found from where this header lies (tests/support/).
inline std::string sourcePath(const std::string& relative) {
    const char* data = std::getenv("TESSOLIN_TEST_DATA");
    std::filesystem::path root =
        data && *data ? std::filesystem::path(data).parent_path().parent_path()
                      : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return (root / relative).string();
}

/// The bytes of a file of the source tree, e.g. "assets/audio/flip.ogg".
inline std::vector<std::uint8_t> sourceFile(const std::string& relative) {
    const std::string path = sourcePath(relative);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace test
