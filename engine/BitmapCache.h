// The bitmap cache: decoded bitmaps by asset name, loaded once through QRW::bitmapLoader and shared by
// every image, atlas and mask that names the same asset. The cache itself is QRW::_bitmap, so that
// QRW::reset() empties it.
#pragma once

#include "platform/BitmapData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quarrow::bitmaps {

/// The cached bitmap of an asset, loaded and cached on first use; null for a missing asset.
std::shared_ptr<platform::BitmapData> get(const std::string& name);
/// Disposes and forgets the cached bitmap of name; false when none is cached.
bool remove(const std::string& name);
/// Caches bitmap under name in place of what was there (which is released, not disposed).
bool overwrite(const std::string& name, std::shared_ptr<platform::BitmapData> bitmap);
/// A new bitmap of that size and transparency, filled with color.
std::shared_ptr<platform::BitmapData> create(int width, int height, bool transparent = false,
                                             std::uint32_t color = 0);

} // namespace quarrow::bitmaps
