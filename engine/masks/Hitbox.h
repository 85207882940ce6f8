// The rectangular collision mask, and the base of every other shape: an integer rectangle placed at an
// offset from its parent entity. While attached it writes its rectangle into the parent's origin and
// size, so the engine's plain box tests see the same rectangle.
#pragma once

#include "engine/Mask.h"

namespace quarrow::masks {

class Hitbox : public Mask {
public:
    /// The class name of a hitbox.
    static constexpr const char* CLASS_NAME = "com.quarrow.masks.Hitbox";

    /// A width × height rectangle at offset (x, y) from its parent; detached.
    explicit Hitbox(int width = 1, int height = 1, int x = 0, int y = 0);

    /// This rectangle against the box of the other mask's parent, strictly.
    bool collideMask(Mask& other) override;
    /// This rectangle against the other hitbox's rectangle, strictly.
    virtual bool collideHitbox(Hitbox& other);
    /// The interval of the rectangle's corners, relative to the parent, along axis.
    void project(const platform::Point& axis, Projection& projection) const override;
    /// Writes the rectangle into the parent's origin and size, then lets the enclosing list follow.
    void update() override;
    /// Outlines the rectangle, but only as one of several members of a list.
    void debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) override;

    /// Left offset from the parent's position.
    virtual int get_x() const { return _x; }
    /// Sets the left offset, updating the list or the parent on a change; returns the offset.
    virtual int set_x(int value);
    /// Top offset from the parent's position.
    virtual int get_y() const { return _y; }
    /// Sets the top offset, updating the list or the parent on a change; returns the offset.
    virtual int set_y(int value);
    /// Width of the rectangle.
    virtual int get_width() const { return _width; }
    /// Sets the width, updating the list or the parent on a change; returns the width.
    virtual int set_width(int value);
    /// Height of the rectangle.
    virtual int get_height() const { return _height; }
    /// Sets the height, updating the list or the parent on a change; returns the height.
    virtual int set_height(int value);

protected:
    /// A hitbox whose most derived class is named className.
    Hitbox(std::string className, int width, int height, int x, int y);

    /// The mask's frame: the parent position plus the offset.
    platform::Point frame() const;
    /// A changed value: the enclosing list recomputes its box, or else this mask its parent's.
    void changed();
    /// Sets one of the box's numbers; only a new value counts as a change.
    int change(int& field, int value);

    int _width;  ///< storage of width
    int _height; ///< storage of height
    int _x;      ///< storage of x
    int _y;      ///< storage of y
};

} // namespace quarrow::masks
