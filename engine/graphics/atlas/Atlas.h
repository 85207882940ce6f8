// Texture atlases for hardware drawing: a texture (AtlasData) cut into regions that graphics draw as
// tiles. TileAtlas cuts a grid of equal cells numbered row by row, TextureAtlas holds named rectangles
// (optionally read from a texture-packer XML description), and loadImageAsRegion gives a whole texture
// as one region. Graphics hold regions; a region queues its tiles on its texture's batches.
#pragma once

#include "engine/graphics/atlas/AtlasData.h"
#include "platform/Geom.h"

#include <memory>
#include <optional>

namespace quarrow {

class AtlasRegion;

class Atlas {
public:
    /// An atlas over the texture source; throws std::invalid_argument for a null source.
    explicit Atlas(std::shared_ptr<AtlasData> source);
    virtual ~Atlas() = default;
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    /// The smoothing of every tile queued without an explicit choice; false at start-up.
    static inline bool smooth = false;

    /// Texture width in pixels.
    virtual int get_width() const;
    /// Texture height in pixels.
    virtual int get_height() const;
    /// Destroys the texture (a named one leaves the pool and the bitmap cache).
    virtual void destroy();
    /// Queues a tile of rect of this atlas's texture (see AtlasData::prepareTile).
    virtual void prepareTile(const platform::Rectangle& rect, double x, double y, int layer, double scaleX,
                             double scaleY, double angle, double red, double green, double blue, double alpha,
                             std::optional<bool> smooth = std::nullopt);
    /// The texture.
    const std::shared_ptr<AtlasData>& data() const { return _data; }

    /// One region covering the whole of data.
    static std::shared_ptr<AtlasRegion> loadImageAsRegion(const std::shared_ptr<AtlasData>& data);

protected:
    std::shared_ptr<AtlasData> _data; ///< the texture
};

} // namespace quarrow
