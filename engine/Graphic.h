// The base of everything an entity can draw: visibility, an offset from the point it is drawn at,
// scroll factors against the camera, relative or world placement and the drawing path (software blit
// into a bitmap, or tiles for the hardware batches). Subclasses animate in update and draw in render or
// renderAtlas; the entity decides which one to call and hands over the point and camera.
#pragma once

#include "engine/Either.h"
#include "engine/PropertyAccess.h"
#include "engine/RenderMode.h"
#include "platform/BitmapData.h"
#include "platform/Geom.h"

#include <memory>
#include <string>

namespace quarrow {

class TileAtlas;

class Graphic : public PropertyAccess, public std::enable_shared_from_this<Graphic> {
public:
    /// Inactive, visible, at offset (0, 0), relative to its entity, hardware-drawn.
    Graphic() = default;
    ~Graphic() override = default;
    Graphic(const Graphic&) = delete;
    Graphic& operator=(const Graphic&) = delete;

    /// The source of a graphic cut into tiles: a bitmap (Left) in BUFFER mode, a tile atlas (Right) in
    /// HARDWARE mode, converted from an asset name, a bitmap or a tile atlas.
    class TileType {
    public:
        using Value = Either<std::shared_ptr<platform::BitmapData>, std::shared_ptr<TileAtlas>>;

        /// fromString(name).
        TileType(const std::string& name) : TileType(fromString(name)) {}
        /// fromString(name).
        TileType(const char* name) : TileType(fromString(name ? std::string(name) : std::string())) {}
        /// fromBitmapData(bitmap).
        TileType(std::shared_ptr<platform::BitmapData> bitmap) : TileType(fromBitmapData(std::move(bitmap))) {}
        /// fromTileAtlas(atlas).
        TileType(std::shared_ptr<TileAtlas> atlas) : TileType(fromTileAtlas(std::move(atlas))) {}
        /// A value made already.
        explicit TileType(Value value) : _type(std::move(value)) {}

        /// BUFFER: the cached bitmap of the asset; HARDWARE: a new tile atlas over the asset's pooled
        /// texture. Throws std::runtime_error naming the asset when there is no such image.
        static TileType fromString(const std::string& name);
        /// BUFFER: the bitmap; HARDWARE: a tile atlas over a new unpooled texture of it. Throws
        /// std::invalid_argument for a null bitmap.
        static TileType fromBitmapData(std::shared_ptr<platform::BitmapData> bitmap);
        /// The atlas itself; throws std::invalid_argument for a null atlas.
        static TileType fromTileAtlas(std::shared_ptr<TileAtlas> atlas);

        /// The underlying two-case value.
        const Value& get_type() const { return _type; }
        /// True for a bitmap (software) source.
        bool isLeft() const { return _type.isLeft(); }
        /// The bitmap of a Left source.
        const std::shared_ptr<platform::BitmapData>& bitmap() const { return _type.left(); }
        /// The tile atlas of a Right source.
        const std::shared_ptr<TileAtlas>& atlas() const { return _type.right(); }

    private:
        Value _type;
    };

    /// The scene calls update each frame only while this is set.
    bool active = false;
    /// Factor applied to the camera's x when drawing: 1 moves with the world, 0 stays on the screen.
    double scrollX = 1;
    /// Factor applied to the camera's y.
    double scrollY = 1;
    /// Drawn relative to its entity's position (true) or at world coordinates (false).
    bool relative = true;
    /// The drawing path: software render into a bitmap (true) or hardware renderAtlas (false).
    bool blit = false;

    /// Whether the entity draws this graphic.
    virtual bool get_visible() const { return _visible; }
    /// Shows or hides the graphic; returns value.
    virtual bool set_visible(bool value) { return _visible = value; }
    /// Horizontal offset from the point the graphic is drawn at.
    virtual double get_x() const { return _x; }
    /// Sets the horizontal offset; returns value.
    virtual double set_x(double value) { return _x = value; }
    /// Vertical offset.
    virtual double get_y() const { return _y; }
    /// Sets the vertical offset; returns value.
    virtual double set_y(double value) { return _y = value; }

    /// Per-frame animation; nothing here.
    virtual void update() {}
    /// Releases what the graphic owns; nothing here.
    virtual void destroy() {}
    /// Software drawing into target at point plus the offset, shifted by camera × scroll; nothing here.
    virtual void render(platform::BitmapData& target, const platform::Point& point, const platform::Point& camera);
    /// Hardware drawing: appends tiles for layer to the atlas batches; nothing here.
    virtual void renderAtlas(int layer, const platform::Point& point, const platform::Point& camera);
    /// Stops updates (active = false).
    virtual void pause() { active = false; }
    /// Resumes updates (active = true).
    virtual void resume() { active = true; }

    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    /// The names a graphic answers to: x, y, scrollX, scrollY; subclasses start from this table.
    static const PropertyTable<Graphic>& properties();

protected:
    platform::Point _point; ///< scratch point in which subclasses compute their draw position
    bool _visible = true;   ///< storage of visible

private:
    double _x = 0;
    double _y = 0;
};

} // namespace quarrow
