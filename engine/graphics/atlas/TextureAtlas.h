// A texture holding named regions, defined one by one or read from a texture-packer XML description.
#pragma once

#include "engine/graphics/atlas/Atlas.h"
#include "engine/graphics/atlas/AtlasRegion.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace quarrow {

class TextureAtlas : public Atlas {
public:
    /// An atlas over source with no regions.
    explicit TextureAtlas(std::shared_ptr<AtlasData> source);

    /// The region of that name; throws "Region has not been defined yet "…"." when there is none.
    virtual std::shared_ptr<AtlasRegion> getRegion(const std::string& name) const;
    /// Defines (or redefines) the region name over a copy of rect and returns it; center is not used.
    virtual std::shared_ptr<AtlasRegion> defineRegion(const std::string& name, const platform::Rectangle& rect,
                                                      const platform::Point* center = nullptr);
    /// Number of regions defined.
    int regionCount() const { return static_cast<int>(_regions.size()); }

    /// Reads the XML description in the text asset file: the root's "imagePath" names the texture's image
    /// asset, and each child element one region ("n" or "name", "x", "y", "w" or "width", "h" or
    /// "height", "r" = "y" for a region stored rotated). Throws a message naming the file when the
    /// description is missing or malformed, and naming the image when it does not exist.
    static std::shared_ptr<TextureAtlas> loadTexturePacker(const std::string& file);

protected:
    std::unordered_map<std::string, std::shared_ptr<AtlasRegion>> _regions; ///< regions by name
};

} // namespace quarrow
