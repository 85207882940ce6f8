// The kinds of asset a library can serve, in their fixed order; manifests name a kind by its case name.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

/// The kind of an asset.
enum class AssetType { BINARY, FONT, IMAGE, MOVIE_CLIP, MUSIC, SOUND, TEMPLATE, TEXT };

/// The case name of a kind ("BINARY" … "TEXT").
const char* assetTypeName(AssetType type);

/// The kind whose case name is exactly name; nullopt when no kind has that name.
std::optional<AssetType> assetTypeFromName(std::string_view name);

} // namespace platform
