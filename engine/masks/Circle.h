// A circular collision mask with an integer radius, placed by its centre relative to the parent entity.
// Its hitbox fields hold the bounding square, so mask lists and the parent's origin and size see that
// square. Against rectangles (boxes, hitboxes, grid tiles) touching counts; two circles must overlap.
#pragma once

#include "engine/masks/Hitbox.h"
#include "platform/Geom.h"

#include <cstdint>

namespace quarrow::masks {

class Grid;
class SlopedGrid;

class Circle : public Hitbox {
public:
    /// The class name of a circle.
    static constexpr const char* CLASS_NAME = "com.quarrow.masks.Circle";

    /// A circle of radius whose bounding square has its top-left at (x, y) from the parent; detached.
    explicit Circle(int radius = 1, int x = 0, int y = 0);

    /// The circle against the box of the other mask's parent.
    bool collideMask(Mask& other) override;
    /// The circle against the other hitbox's rectangle.
    bool collideHitbox(Hitbox& other) override;
    /// Whether the two circles overlap; circles that only touch do not.
    virtual bool collideCircle(Circle& other);
    /// Whether the circle centred at (centerX, centerY) touches the rectangle of that centre and half size.
    virtual bool collideGridTile(double tileCenterX, double tileCenterY, double halfTileWidth,
                                 double halfTileHeight, double centerX, double centerY) const;
    /// Whether the circle touches a solid tile of grid.
    virtual bool collideGrid(Grid& grid);
    /// Whether the circle touches a solid tile or the solid side of a slope tile of grid.
    virtual bool collideSlopedGrid(SlopedGrid& grid);
    /// The interval from −radius to radius on any axis, relative to the centre.
    void project(const platform::Point& axis, Projection& projection) const override;
    /// Writes the bounding square into the parent's origin and size, then lets the enclosing list follow.
    void update() override;
    /// Draws the circle in the graphics' current line style.
    void debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) override;

    /// Left of the bounding square relative to the parent.
    int get_x() const override { return _x - _radius; }
    /// Top of the bounding square relative to the parent.
    int get_y() const override { return _y - _radius; }
    /// The radius in pixels.
    virtual int get_radius() const { return _radius; }
    /// Sets the radius and the bounding square, updating the list or the parent on a change; returns it.
    virtual int set_radius(int value);

    /// The centre in the world: the parent position plus the centre's offset.
    platform::Point center() const;

protected:
    /// The top-left corner of a grid mask in the world: its parent position plus its offset.
    static platform::Point gridOrigin(const Hitbox& grid);

    int _radius = 0;                 ///< storage of radius
    std::int64_t _squaredRadius = 0; ///< _radius², kept with it (in 64 bits, so no radius overflows it)
};

} // namespace quarrow::masks
