// The base of every collision shape. On its own a mask is the bounding box of the entity it belongs to
// (its parent); the other shapes live in engine/masks/. Each mask keeps a table of collision tests keyed
// by the exact class name of the other mask; collide asks its own table first, then the other mask's
// (with the two swapped), and two masks whose classes neither table knows do not collide.
#pragma once

#include "platform/Geom.h"

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {
class Graphics;
}

namespace quarrow {

class Entity;

namespace masks {
class Masklist;
class Projection;
} // namespace masks

class Mask : public std::enable_shared_from_this<Mask> {
public:
    /// A collision test of this mask against another, bound to this mask.
    using CollisionTest = std::function<bool(Mask&)>;

    /// The class name of a plain mask.
    static constexpr const char* CLASS_NAME = "com.quarrow.Mask";

    /// A plain mask without a parent.
    Mask();
    virtual ~Mask() = default;
    // The tests in _check are bound to this object, so a copy would test with the original.
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;

    /// The mask list this mask is a member of; set and cleared by the mask list.
    masks::Masklist* list = nullptr;

    /// The entity the mask belongs to; null when it has none.
    virtual Entity* get_parent() const;
    /// Makes value the parent and lets the shape adapt to it; null detaches without an update. Returns value.
    virtual Entity* set_parent(Entity* value);
    /// Whether this mask and other overlap, by the first of the two tables that knows the pair.
    virtual bool collide(Mask& other);
    /// Strict overlap of the two parents' boxes.
    virtual bool collideMask(Mask& other);
    /// The mask list's members tested against this mask.
    virtual bool collideMasklist(masks::Masklist& other);
    /// Draws the mask's outline for the debug overlay; nothing here.
    virtual void debugDraw(platform::Graphics& graphics, double scaleX, double scaleY);
    /// Recomputes what the shape derives from its parent or members; nothing here.
    virtual void update() {}
    /// The extent of the parent's box along axis, relative to the parent's position.
    virtual void project(const platform::Point& axis, masks::Projection& projection) const;

    /// The exact class name of the mask ("com.quarrow.Mask" for a plain mask).
    const std::string& get_class() const { return _class; }

protected:
    /// A mask whose most derived class is named className; every concrete shape passes its own name.
    explicit Mask(std::string className);

    /// An entity's box in the world: its position (plus the camera when it follows the camera) less its
    /// origin.
    struct Box {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
    };
    /// Where a mask test places entity e: its stored position, plus the camera's when e follows the camera.
    /// No entity stands at the origin.
    static platform::Point parentPosition(const Entity* e);
    /// The box of entity e at its parent position; a zero box at the origin for no entity.
    static Box parentBox(const Entity* e);
    /// Strict overlap of two boxes: boxes that only touch along an edge do not overlap.
    static bool overlaps(const Box& a, const Box& b) {
        return a.left + a.width > b.left && a.top + a.height > b.top && a.left < b.left + b.width &&
               a.top < b.top + b.height;
    }

    /// Enters test, a method of the shape being built that takes one other class of mask, in the table
    /// under that class's name; the table only ever hands it masks of that exact class.
    template <auto test> void addCheck();

    /// Collision tests by the exact class name of the other mask.
    std::unordered_map<std::string, CollisionTest> _check;
    /// The parent; null for none.
    Entity* _parent = nullptr;

private:
    template <typename> struct CheckOf;
    template <typename Shape, typename Other> struct CheckOf<bool (Shape::*)(Other&)> {
        using ShapeType = Shape;
        using OtherType = Other;
    };

    std::string _class;
};

template <auto test> void Mask::addCheck() {
    using Shape = typename CheckOf<decltype(test)>::ShapeType;
    using Other = typename CheckOf<decltype(test)>::OtherType;
    auto* shape = static_cast<Shape*>(this);
    _check.insert_or_assign(Other::CLASS_NAME, [shape](Mask& other) {
        assert(dynamic_cast<Other*>(&other));
        return (shape->*test)(static_cast<Other&>(other));
    });
}

} // namespace quarrow
