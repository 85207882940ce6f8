// A collision mask given by the opaque pixels of a bitmap, whose top-left pixel lies at the mask's frame:
// two pixel masks collide where some pixel is non-transparent in both. Against boxes and hitboxes a pixel
// mask answers false, and circles, polygons and sloped grids have no test for it.
#pragma once

#include "engine/masks/Hitbox.h"
#include "platform/BitmapData.h"

#include <memory>
#include <string>

namespace quarrow::masks {

class Pixelmask : public Hitbox {
public:
    /// The class name of a pixel mask.
    static constexpr const char* CLASS_NAME = "com.quarrow.masks.Pixelmask";
    /// The message for a missing image.
    static constexpr const char* INVALID_SOURCE = "Invalid Pixelmask source image.";

    /// A mask of the image (held, not copied) at offset (x, y) from its parent; throws for no image.
    explicit Pixelmask(std::shared_ptr<platform::BitmapData> source, int x = 0, int y = 0);
    /// A mask of the image asset of that name, through the engine's bitmap cache; throws when there is none.
    explicit Pixelmask(const std::string& source, int x = 0, int y = 0);

    /// Not consulted by any test; kept for callers that set it.
    int threshold = 1;

    /// Always false: a pixel mask does not collide with a plain box.
    bool collideMask(Mask& other) override;
    /// Always false: a pixel mask does not collide with a hitbox.
    bool collideHitbox(Hitbox& other) override;
    /// Whether an opaque pixel of this image overlaps an opaque pixel of the other by some area (pixels are
    /// unit squares at the frames).
    virtual bool collidePixelmask(Pixelmask& other);

    /// The mask's image.
    virtual std::shared_ptr<platform::BitmapData> get_data() const { return _data; }
    /// Takes a new image (throws for none), its size as the mask's, and updates; returns the image.
    virtual std::shared_ptr<platform::BitmapData> set_data(std::shared_ptr<platform::BitmapData> value);

protected:
    std::shared_ptr<platform::BitmapData> _data; ///< storage of data
};

} // namespace quarrow::masks
