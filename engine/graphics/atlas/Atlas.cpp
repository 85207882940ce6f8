/*
 * Wraps one texture so that width, height, destruction and tile queuing go straight to it. The
 * constructor refuses a null texture, so no later call checks _data before using it.
 * loadImageAsRegion gives a region spanning the whole texture.
 */
#include "engine/graphics/atlas/Atlas.h"

#include "engine/graphics/atlas/AtlasRegion.h"

#include <stdexcept>

namespace quarrow {

Atlas::Atlas(std::shared_ptr<AtlasData> source) : _data(std::move(source)) {
    if (!_data) throw std::invalid_argument("An atlas needs a texture.");
}

int Atlas::get_width() const { return _data->width; }

int Atlas::get_height() const { return _data->height; }

void Atlas::destroy() { _data->destroy(); }

void Atlas::prepareTile(const platform::Rectangle& rect, double x, double y, int layer, double scaleX,
                        double scaleY, double angle, double red, double green, double blue, double alpha,
                        std::optional<bool> smooth) {
    _data->prepareTile(rect, x, y, layer, scaleX, scaleY, angle, red, green, blue, alpha, smooth);
}

std::shared_ptr<AtlasRegion> Atlas::loadImageAsRegion(const std::shared_ptr<AtlasData>& data) {
    if (!data) throw std::invalid_argument("An atlas region needs a texture.");
    // For a 64×32 texture the region is (0, 0, 64, 32), so it draws every texel.
    return data->createRegion(platform::Rectangle(0, 0, data->width, data->height));
}

} // namespace quarrow
