// The source of an image: an asset name, a bitmap, a tile atlas or an atlas region, converted at once to
// what the current render mode draws from: a bitmap (Left) in BUFFER mode, an atlas region (Right) in
// HARDWARE mode, where every source of one asset name shares one pooled texture.
#pragma once

#include "engine/Either.h"
#include "platform/BitmapData.h"

#include <memory>
#include <string>

namespace quarrow {

class AtlasRegion;
class TileAtlas;

class ImageType {
public:
    using Value = Either<std::shared_ptr<platform::BitmapData>, std::shared_ptr<AtlasRegion>>;

    /// fromString(name).
    ImageType(const std::string& name) : ImageType(fromString(name)) {}
    /// fromString(name).
    ImageType(const char* name) : ImageType(fromString(name ? std::string(name) : std::string())) {}
    /// fromBitmapData(bitmap).
    ImageType(std::shared_ptr<platform::BitmapData> bitmap) : ImageType(fromBitmapData(std::move(bitmap))) {}
    /// fromTileAtlas(atlas).
    ImageType(const std::shared_ptr<TileAtlas>& atlas) : ImageType(fromTileAtlas(atlas)) {}
    /// fromAtlasRegion(region).
    ImageType(std::shared_ptr<AtlasRegion> region) : ImageType(fromAtlasRegion(std::move(region))) {}
    /// A value made already.
    explicit ImageType(Value value) : _type(std::move(value)) {}

    /// BUFFER: the cached bitmap of the asset; HARDWARE: a region covering the asset's pooled texture.
    /// Throws std::runtime_error naming the asset when there is no such image.
    static ImageType fromString(const std::string& name);
    /// BUFFER: the bitmap; HARDWARE: a region covering a new unpooled texture of it. Throws
    /// std::invalid_argument for a null bitmap.
    static ImageType fromBitmapData(std::shared_ptr<platform::BitmapData> bitmap);
    /// The atlas's region 0; throws std::invalid_argument for a null atlas.
    static ImageType fromTileAtlas(const std::shared_ptr<TileAtlas>& atlas);
    /// The region; throws std::invalid_argument for a null region.
    static ImageType fromAtlasRegion(std::shared_ptr<AtlasRegion> region);

    /// The underlying two-case value.
    const Value& get_type() const { return _type; }
    /// True for a bitmap (software) source.
    bool isLeft() const { return _type.isLeft(); }
    /// The bitmap of a Left source.
    const std::shared_ptr<platform::BitmapData>& bitmap() const { return _type.left(); }
    /// The region of a Right source.
    const std::shared_ptr<AtlasRegion>& region() const { return _type.right(); }

private:
    Value _type;
};

} // namespace quarrow
