/*
 * Keeps named regions of one texture and builds such an atlas from a texture-packer description.
 * loadTexturePacker reads the asset's text and hands it to TexturePackerSheet::parse. It then
 * loads the image the sheet names through AtlasDataType::fromString, defines each entry through
 * defineRegion and marks the rotated ones, which draw turns back.
 */
#include "engine/graphics/atlas/TextureAtlas.h"

#include "engine/QRW.h"
#include "engine/graphics/atlas/TexturePackerSheet.h"
#include "platform/Assets.h"
#include "platform/Xml.h"

#include <stdexcept>

namespace quarrow {

TextureAtlas::TextureAtlas(std::shared_ptr<AtlasData> source) : Atlas(std::move(source)) {}

std::shared_ptr<AtlasRegion> TextureAtlas::getRegion(const std::string& name) const {
    auto it = _regions.find(name);
    if (it == _regions.end()) throw std::out_of_range("Region has not been defined yet \"" + name + "\".");
    return it->second;
}

std::shared_ptr<AtlasRegion> TextureAtlas::defineRegion(const std::string& name, const platform::Rectangle& rect,
                                                        const platform::Point*) {
    std::shared_ptr<AtlasRegion> region = _data->createRegion(rect);
    // A second definition under the same name replaces the first in the map; the old region is not
    // destroyed here.
    _regions[name] = region;
    return region;
}

std::shared_ptr<TextureAtlas> TextureAtlas::loadTexturePacker(const std::string& file) {
    std::optional<std::string> text = platform::Assets::getText(file);
    if (!text) throw std::runtime_error("Texture atlas description \"" + file + "\" not found.");
    TexturePackerSheet sheet;
    try {
        sheet = TexturePackerSheet::parse(*text);
    } catch (const platform::XmlError& e) {
        throw std::runtime_error("Malformed texture atlas description \"" + file + "\": " + e.what());
    }
    if (!sheet.imagePath)
        throw std::runtime_error("Texture atlas description \"" + file + "\" names no image (imagePath).");
    std::shared_ptr<AtlasData> data = AtlasDataType::fromString(*sheet.imagePath);
    if (!data)
        throw std::runtime_error("Texture atlas image \"" + *sheet.imagePath + "\" of \"" + file +
                                 "\" not found.");
    auto atlas = std::make_shared<TextureAtlas>(data);
    // The shared rectangle QRW::rect is overwritten for each entry and passed to defineRegion.
    platform::Rectangle& rect = QRW::rect;
    for (const TexturePackerRegion& entry : sheet.regions) {
        // An entry with no name ends loading with an error, and the atlas built so far is not
        // returned.
        if (!entry.name) throw std::runtime_error("Unable to find the region's name.");
        rect.setTo(entry.x, entry.y, entry.width, entry.height);
        std::shared_ptr<AtlasRegion> region = atlas->defineRegion(*entry.name, rect);
        if (entry.rotated) region->rotated = true;
    }
    return atlas;
}

} // namespace quarrow
