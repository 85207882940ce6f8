// A rectangle of one atlas texture: what a hardware-drawn graphic holds and draws as tiles. A region
// that is all transparent draws nothing; where the target draws cut tiles exactly, a region draws only
// the part of its rectangle that shows, with the tile moved to match (as texture packers do with trimmed
// frames), so that its size, placement and picture are those of the whole rectangle.
#pragma once

#include "engine/graphics/atlas/AtlasData.h"
#include "platform/Geom.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quarrow {

class AtlasRegion {
public:
    /// A region of parent over rect (the region keeps its own copy).
    AtlasRegion(std::shared_ptr<AtlasData> parent, const platform::Rectangle& rect);
    virtual ~AtlasRegion() = default;
    AtlasRegion(const AtlasRegion&) = delete;
    AtlasRegion& operator=(const AtlasRegion&) = delete;

    /// The pixels are stored turned by a quarter turn (clockwise); drawing turns them back.
    bool rotated = false;

    /// A new region of the same texture over clipRect, given relative to this region's corner and cut
    /// at its right and bottom edges. Null once the region is destroyed.
    virtual std::shared_ptr<AtlasRegion> clip(const platform::Rectangle& clipRect,
                                              const platform::Point* center = nullptr);
    /// Queues one tile at (x, y), scaled along the screen's axes and turned by angle degrees
    /// counter-clockwise about (x, y). Nothing once the region is destroyed.
    virtual void draw(double x, double y, int layer, double scaleX = 1, double scaleY = 1, double angle = 0,
                      double red = 1, double green = 1, double blue = 1, double alpha = 1,
                      std::optional<bool> smooth = std::nullopt);
    /// Queues one tile with the transform a, b, c, d placed at (tx, ty). Nothing once destroyed.
    virtual void drawMatrix(double tx, double ty, double a, double b, double c, double d, int layer,
                            double red = 1, double green = 1, double blue = 1, double alpha = 1,
                            std::optional<bool> smooth = std::nullopt);
    /// Destroys the texture (see AtlasData::destroy) and cuts the region from it.
    virtual void destroy();
    /// Width of the rectangle as stored (not exchanged for a rotated region).
    virtual double get_width() const { return _rect.width; }
    /// Height of the rectangle as stored.
    virtual double get_height() const { return _rect.height; }
    /// "[AtlasRegion (x=…, y=…, w=…, h=…)]"
    std::string toString() const;

    /// The rectangle in texture pixels.
    const platform::Rectangle& rect() const { return _rect; }
    /// The texture; null once the region is destroyed.
    const std::shared_ptr<AtlasData>& parent() const { return _parent; }

protected:
    platform::Rectangle _rect;          ///< the region's rectangle in texture pixels
    std::shared_ptr<AtlasData> _parent; ///< the texture; null after destroy

private:
    void queue(double tx, double ty, double a, double b, double c, double d, int layer, double red,
               double green, double blue, double alpha, std::optional<bool> smooth);
    const platform::Rectangle& shown();

    platform::Rectangle _shown;                        // the part of _rect that may show anything
    std::uint64_t _shownVersion = ~std::uint64_t(0);   // the bitmap version _shown was found for
};

} // namespace quarrow
