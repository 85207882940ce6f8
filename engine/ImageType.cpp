/*
 * Converts image and tile sources to what the current render mode draws from: a bitmap in BUFFER
 * mode, or a texture wrapped in an atlas region or tile atlas in HARDWARE mode. Asset names go
 * through the bitmap cache or the named texture lookup, while bitmaps handed in get a texture of
 * their own. Null inputs and unknown names throw at once, so no empty source reaches drawing code.
 */
#include "engine/ImageType.h"

#include "engine/BitmapCache.h"
#include "engine/Graphic.h"
#include "engine/QRW.h"
#include "engine/graphics/atlas/Atlas.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/graphics/atlas/TileAtlas.h"

#include <stdexcept>

namespace quarrow {

namespace {

// Read at each conversion, so a value made before the render mode changes keeps the kind it was
// made with.
bool hardware() { return QRW::renderMode == RenderMode::HARDWARE; }

// A missing asset is reported here, where its name is known, rather than as a null bitmap or texture
// that would fail far from the cause.
[[noreturn]] void missingImage(const std::string& name) {
    throw std::runtime_error("No image asset named \"" + name + "\".");
}

std::shared_ptr<platform::BitmapData> bitmapNamed(const std::string& name) {
    std::shared_ptr<platform::BitmapData> bitmap = bitmaps::get(name);
    if (!bitmap) missingImage(name);
    return bitmap;
}

std::shared_ptr<AtlasData> textureNamed(const std::string& name) {
    std::shared_ptr<AtlasData> data = AtlasData::getAtlasDataByName(name, true);
    if (!data) missingImage(name);
    return data;
}

void refuseNullBitmap(const std::shared_ptr<platform::BitmapData>& bitmap) {
    if (!bitmap) throw std::invalid_argument("An image source cannot be made from a null bitmap.");
}

} // namespace

ImageType ImageType::fromString(const std::string& name) {
    // In BUFFER mode the result is the cached bitmap itself, shared with every other source made
    // from the same name.
    if (!hardware()) return ImageType(Value::Left(bitmapNamed(name)));
    return ImageType(Value::Right(Atlas::loadImageAsRegion(textureNamed(name))));
}

ImageType ImageType::fromBitmapData(std::shared_ptr<platform::BitmapData> bitmap) {
    refuseNullBitmap(bitmap);
    if (!hardware()) return ImageType(Value::Left(std::move(bitmap)));
    // AtlasData::create makes a texture not found by name, so two calls with one bitmap give two
    // textures.
    return ImageType(Value::Right(Atlas::loadImageAsRegion(AtlasData::create(std::move(bitmap)))));
}

ImageType ImageType::fromTileAtlas(const std::shared_ptr<TileAtlas>& atlas) {
    if (!atlas) throw std::invalid_argument("An image source cannot be made from a null tile atlas.");
    // A tile atlas source is Right in either render mode, because no bitmap is at hand, and its
    // region 0 is taken as the image.
    return ImageType(Value::Right(atlas->getRegion(0)));
}

ImageType ImageType::fromAtlasRegion(std::shared_ptr<AtlasRegion> region) {
    if (!region) throw std::invalid_argument("An image source cannot be made from a null atlas region.");
    return ImageType(Value::Right(std::move(region)));
}

Graphic::TileType Graphic::TileType::fromString(const std::string& name) {
    if (!hardware()) return TileType(Value::Left(bitmapNamed(name)));
    // Each call makes a new TileAtlas, though its texture comes from the lookup by asset name.
    return TileType(Value::Right(std::make_shared<TileAtlas>(textureNamed(name))));
}

Graphic::TileType Graphic::TileType::fromBitmapData(std::shared_ptr<platform::BitmapData> bitmap) {
    refuseNullBitmap(bitmap);
    if (!hardware()) return TileType(Value::Left(std::move(bitmap)));
    return TileType(Value::Right(std::make_shared<TileAtlas>(AtlasData::create(std::move(bitmap)))));
}

// The atlas is kept as given in either render mode.
Graphic::TileType Graphic::TileType::fromTileAtlas(std::shared_ptr<TileAtlas> atlas) {
    if (!atlas) throw std::invalid_argument("A tile source cannot be made from a null tile atlas.");
    return TileType(Value::Right(std::move(atlas)));
}

} // namespace quarrow
