#include "platform/PngOutline.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform::png {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

bool isChunk(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// The letters libpng allows in a chunk's name.
bool isLetter(std::uint8_t c) {
    return static_cast<std::uint8_t>((c | 0x20) - 'a') < 26;
}

bool validName(const std::uint8_t* type) {
    return isLetter(type[0]) && isLetter(type[1]) && isLetter(type[2]) && isLetter(type[3]);
}

// Our own messages name a chunk in letters alone.
std::string chunkName(const std::uint8_t* type) {
    std::string name(type, type + 4);
    for (char& c : name)
        if (!std::isalpha(static_cast<unsigned char>(c))) c = '?';
    return name;
}

// True for the chunks the engine has no use for: ancillary ones (a small first letter) but
// transparency, gamma and sRGB, which change pixels. libpng never sees them, so that it neither reads,
// sums, inflates nor keeps them (text, profiles, suggested palettes of megabytes); critical chunks
// it does not know it sees, and refuses.
bool ofNoUse(const std::uint8_t* type) {
    return (type[0] & 0x20) && !isChunk(type, "tRNS") && !isChunk(type, "gAMA") && !isChunk(type, "sRGB");
}

} // namespace

PngOutline outlinePNG(const std::uint8_t* bytes, std::size_t size) {
    PngOutline outline;
    std::size_t at = 8;
    for (; size >= at + 8;) {
        const std::uint32_t length = bigEndian32(bytes + at);
        const std::uint8_t* type = bytes + at + 4;
        const std::uint8_t* data = bytes + at + 8;
        const std::size_t following = size - at - 8; // the chunk's data and check sum, as far as they go
        if (following < 4 + std::size_t{length}) {
            // The file's last few bytes, too few for a check sum, holding all the (tiny) data they
            // claim: libpng fails reading the sum, at no cost.
            if (following < 4 && length <= following) break;
            throw std::runtime_error("Invalid PNG data: the " + chunkName(type) + " chunk claims " +
                                     std::to_string(length) + " bytes, more than the file holds.");
        }
        if (isChunk(type, "IEND")) break;
        if (isChunk(type, "IHDR") && length == 13 && at == 8) {
            outline.hasHeader = true;
            outline.width = bigEndian32(data);
            outline.height = bigEndian32(data + 4);
            outline.depth = data[8];
            outline.colorType = data[9];
            outline.interlace = data[12];
        }
        if (outline.imageData == 0 && outline.hasHeader && at > 8 && ofNoUse(type) && validName(type)) {
            auto& runs = outline.passedOverRuns;
            int& count = outline.passedOverRunCount;
            if (count > 0 && runs[count - 1].second == at)
                runs[count - 1].second = at + 12 + length;
            else if (count < static_cast<int>(runs.size()))
                runs[count++] = {at, at + 12 + length};
        }
        if (isChunk(type, "IDAT") && outline.imageData == 0) outline.imageData = at;
        at += 12 + std::size_t{length};
    }
    if (outline.imageData == 0) outline.imageData = std::min(at, size);
    return outline;
}

bool passedOver(const std::uint8_t* bytes, std::size_t size, const PngOutline& outline, std::size_t at) {
    if (!outline.hasHeader || at <= 8 || at >= outline.imageData || size - at < 12) return false;
    const std::uint8_t* type = bytes + at + 4;
    // A chunk libpng would refuse for its name is given to it, which refuses it with its reason.
    return ofNoUse(type) && validName(type) && size - at - 12 >= bigEndian32(bytes + at);
}

} // namespace platform::png
