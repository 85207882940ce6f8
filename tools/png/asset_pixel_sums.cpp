// Prints the CRC-32 of the pixels every shipped picture decodes to (assets/**/*.png, in path order),
// as "path<TAB>width<TAB>height<TAB>crc" lines: the table tests/data/asset_pixel_sums.tsv that
// PngSuiteTest compares the decoder with. Built against the platform library of the commit whose
// pixels are kept (see tools/README.md), and run from the repository root.
#include "platform/BitmapData.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("assets"))
        if (entry.path().extension() == ".png") files.push_back(entry.path().generic_string());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        const auto picture = platform::BitmapData::loadPNG(file);
        const std::vector<std::uint32_t>& pixels = picture->pixels();
        const uLong sum = crc32(0, reinterpret_cast<const Bytef*>(pixels.data()),
                                static_cast<uInt>(pixels.size() * sizeof pixels[0]));
        std::printf("%s\t%d\t%d\t%08lx\n", file.c_str(), picture->width(), picture->height(), sum);
    }
    return 0;
}
