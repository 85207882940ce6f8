// Several hitbox-based masks combined into one: an entity whose mask is a list collides wherever any
// member does. The members share the list's parent and are placed relative to it; the list keeps their
// bounding box in its own rectangle (and so in the parent's origin and size), and a member whose
// rectangle changes tells the list through its list field.
#pragma once

#include "engine/masks/Hitbox.h"

#include <memory>
#include <vector>

namespace quarrow::masks {

class Masklist : public Hitbox {
public:
    /// The class name of a mask list.
    static constexpr const char* CLASS_NAME = "com.quarrow.masks.Masklist";

    /// A list of the given members, added in order; without members it keeps a 1 × 1 box at (0, 0).
    explicit Masklist(const std::vector<std::shared_ptr<Hitbox>>& masks = {});
    /// Detaches the members that outlive the list.
    ~Masklist() override;

    /// True at the first member, in order, that collides with mask; false for an empty list.
    bool collide(Mask& mask) override;
    /// True at the first pair of members, one from each list, that collides.
    bool collideMasklist(Masklist& other) override;
    /// The members first take the parent, then the list itself.
    Entity* set_parent(Entity* value) override;
    /// The members' bounding box becomes the list's rectangle, written into the parent.
    void update() override;
    /// Draws every member in order.
    void debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) override;

    /// Appends mask (taking it out of any list that holds it) and places it at the list's parent. A list
    /// cannot be added to itself or to a list inside it. Returns mask.
    virtual std::shared_ptr<Hitbox> add(std::shared_ptr<Hitbox> mask);
    /// Removes mask and detaches it; a mask that is not a member is returned unchanged. Returns mask.
    virtual std::shared_ptr<Hitbox> remove(std::shared_ptr<Hitbox> mask);
    /// Removes and detaches the member at index modulo the count, keeping the others in order; a negative
    /// remainder or an empty list removes nothing.
    virtual void removeAt(int index = 0);
    /// Removes and detaches every member.
    virtual void removeAll();
    /// The member at index modulo the count; null for a negative remainder or an empty list.
    virtual std::shared_ptr<Hitbox> getMask(int index = 0) const;
    /// Number of members.
    virtual int get_count() const { return static_cast<int>(_masks.size()); }

protected:
    /// Takes a removed member out of the list's reach.
    static void detach(Hitbox& member);

    std::vector<std::shared_ptr<Hitbox>> _masks; ///< the members, in order
};

} // namespace quarrow::masks
