/*
 * Converts asset kinds to their case names and back through one table indexed by the enum's value.
 */
#include "platform/AssetType.h"

#include <array>
#include <cstddef>

namespace platform {

namespace {
// The order must match AssetType's declaration, because position i names the kind whose value is
// i.
constexpr std::array<const char*, 8> NAMES = {"BINARY", "FONT",  "IMAGE",    "MOVIE_CLIP",
                                              "MUSIC",  "SOUND", "TEMPLATE", "TEXT"};
} // namespace

const char* assetTypeName(AssetType type) {
    // at throws std::out_of_range for a value beyond the eight names.
    return NAMES.at(static_cast<std::size_t>(type));
}

std::optional<AssetType> assetTypeFromName(std::string_view name) {
    // The comparison is exact and case-sensitive, so "image" gives nullopt.
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (name == NAMES[i]) return static_cast<AssetType>(i);
    return std::nullopt;
}

} // namespace platform
