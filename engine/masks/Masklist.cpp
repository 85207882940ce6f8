/*
 * Implements an ordered collection of hitbox-based members that share the list's parent and point
 * back to the list through their list field. Adding and removing keep those links and the parent
 * in step, then call update. Update folds the members' bounds into the list's rectangle before
 * Hitbox::update writes it into the parent. Collision asks each member in turn.
 */
#include "engine/masks/Masklist.h"

#include "engine/masks/Polygon.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace quarrow::masks {

// With no members add never runs, so update is never called and the 1 × 1 box stays until the
// first add.
Masklist::Masklist(const std::vector<std::shared_ptr<Hitbox>>& masks) : Hitbox(CLASS_NAME, 1, 1, 0, 0) {
    for (const auto& mask : masks)
        add(mask);
}

// Members may still be held elsewhere, so their back pointer to this list and their parent are
// cleared.
Masklist::~Masklist() {
    for (const auto& member : _masks)
        detach(*member);
}

bool Masklist::collide(Mask& mask) {
    for (const auto& member : _masks)
        if (member->collide(mask)) return true;
    return false;
}

bool Masklist::collideMasklist(Masklist& other) {
    for (const auto& a : _masks)
        for (const auto& b : other._masks)
            if (a->collide(*b)) return true;
    return false;
}

Entity* Masklist::set_parent(Entity* value) {
    for (const auto& member : _masks)
        member->set_parent(value);
    return Mask::set_parent(value);
}

void Masklist::update() {
    if (_masks.empty()) {
        // No members, no box: the parent collides with nothing through this list.
        _x = _y = _width = _height = 0;
    } else {
        // The bounds are gathered in 64 bits, so offset plus size cannot overflow int; starting at
        // the extreme int values lets the first member set all four.
        std::int64_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        for (const auto& member : _masks) {
            std::int64_t left, top, right, bottom;
            // A polygon's box is read from minX to maxY, which hold its rounded rotated extent
            // with the offset included, not from its offset and size.
            if (auto* polygon = dynamic_cast<Polygon*>(member.get())) {
                left = polygon->minX;
                top = polygon->minY;
                right = polygon->maxX;
                bottom = polygon->maxY;
            } else {
                left = member->get_x();
                top = member->get_y();
                right = left + member->get_width();
                bottom = top + member->get_height();
            }
            minX = std::min(minX, left);
            minY = std::min(minY, top);
            maxX = std::max(maxX, right);
            maxY = std::max(maxY, bottom);
        }
        // The span may exceed int, e.g. a left edge of INT32_MIN and a right edge of INT32_MAX, so
        // it is clamped to INT32_MAX.
        auto toField = [](std::int64_t v) {
            return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
        };
        // Example: members with x 0, width 10 and x 20, width 5 give x 0 and width 25.
        _x = toField(minX);
        _y = toField(minY);
        _width = toField(maxX - minX);
        _height = toField(maxY - minY);
    }
    // Writes the new box into the parent and, when this list is itself listed, lets the outer list
    // recompute.
    Hitbox::update();
}

void Masklist::debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) {
    for (const auto& member : _masks)
        member->debugDraw(graphics, scaleX, scaleY);
}

std::shared_ptr<Hitbox> Masklist::add(std::shared_ptr<Hitbox> mask) {
    if (!mask) throw std::invalid_argument("A mask list needs a mask to add.");
    // Walking up from this list through the lists that hold it finds mask when mask would contain itself.
    for (const Masklist* l = this; l; l = l->list)
        if (l == mask.get())
            throw std::invalid_argument("A mask list cannot be added to itself or to a list inside it.");
    // A mask sits in one list at a time, so that its list field always names the list that holds it.
    if (mask->list) mask->list->remove(mask);
    // The member is appended before update, so it counts in the new bounds.
    _masks.push_back(mask);
    mask->list = this;
    mask->set_parent(get_parent());
    update();
    return mask;
}

std::shared_ptr<Hitbox> Masklist::remove(std::shared_ptr<Hitbox> mask) {
    auto at = std::find(_masks.begin(), _masks.end(), mask);
    // A non-member keeps its list and parent untouched.
    if (at == _masks.end()) return mask;
    _masks.erase(at);
    detach(*mask);
    update();
    return mask;
}

void Masklist::removeAt(int index) {
    int n = get_count();
    if (n == 0) return;
    // The remainder keeps the sign of index, so with 3 members index 4 removes member 1, index -1
    // removes nothing, and index -3 removes member 0.
    int at = index % n;
    if (at < 0) return;
    // The copy keeps the member alive after erase drops the vector's reference, so detach never
    // touches a freed mask.
    std::shared_ptr<Hitbox> member = _masks[static_cast<std::size_t>(at)];
    _masks.erase(_masks.begin() + at);
    detach(*member);
    update();
}

void Masklist::removeAll() {
    std::vector<std::shared_ptr<Hitbox>> removed;
    // Emptying the vector first means update sees no members and sets an all-zero box.
    removed.swap(_masks);
    for (const auto& member : removed)
        detach(*member);
    update();
}

std::shared_ptr<Hitbox> Masklist::getMask(int index) const {
    int n = get_count();
    if (n == 0) return nullptr;
    int at = index % n;
    return at < 0 ? nullptr : _masks[static_cast<std::size_t>(at)];
}

void Masklist::detach(Hitbox& member) {
    // A removed mask then no longer updates this list or writes into its former parent.
    member.list = nullptr;
    member.set_parent(nullptr);
}

} // namespace quarrow::masks
