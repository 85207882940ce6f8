// The base of every collision shape. On its own a mask is the bounding box of the entity it belongs to
// (its parent); derived shapes live in engine/masks/. Each mask keeps a table of collision tests by the
// class name of the other mask, and collide dispatches through the two tables.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace quarrow {

class Entity;
class Masklist;

class Mask : public std::enable_shared_from_this<Mask> {
public:
    /// A collision test of this mask against another.
    using CollisionTest = std::function<bool(Mask&)>;

    /// A mask without a parent.
    Mask();
    virtual ~Mask() = default;
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;

    /// The mask list this mask is a member of; set and cleared by the mask list.
    Masklist* list = nullptr;

    /// The entity the mask belongs to; null when it has none.
    virtual Entity* get_parent() const;
    /// Makes value the parent (null: no parent) and, for an entity, lets the shape adapt to it.
    virtual Entity* set_parent(Entity* value);
    /// Whether this mask and other overlap, by the first of the two tables that knows the pair.
    virtual bool collide(Mask& other);
    /// Strict overlap of the two parents' boxes.
    virtual bool collideMask(Mask& other);
    /// The mask list's members tested against this mask.
    virtual bool collideMasklist(Masklist& other);
    /// Recomputes what the shape derives from its parent; nothing here.
    virtual void update() {}

    /// The qualified name of the mask's own class ("com.quarrow.Mask" for a plain mask).
    const std::string& get_class() const;

protected:
    /// Collision tests by the class name of the other mask.
    std::unordered_map<std::string, CollisionTest> _check;
    /// The parent; Entity::_EMPTY() stands for none.
    Entity* _parent;

private:
    mutable std::string _class;
};

} // namespace quarrow
