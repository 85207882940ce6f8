/*
 * Keeps ordered child graphics in two arrays, refilling the spare one with the survivors on each
 * removal and swapping the pointers. add refuses a list that would hold itself, and any child
 * whose drawing mode differs from the first child's; removals recompute active from the children.
 * update, destroy and the render paths walk the children by index, holding each one. The render
 * paths share eachVisible, which fills the scratch point and camera before each draw.
 */
#include "engine/graphics/Graphiclist.h"

#include <algorithm>
#include <stdexcept>

namespace quarrow {

Graphiclist::Graphiclist(const std::vector<std::shared_ptr<Graphic>>& graphics)
    : _graphics(&_arrays[0]), _temp(&_arrays[1]) {
    // Children go through add one by one, so each is checked and the first one fixes the drawing
    // mode.
    for (const auto& g : graphics) add(g);
}

bool Graphiclist::holds(const Graphic& graphic) const {
    for (const auto& child : *_graphics) {
        if (child.get() == &graphic) return true;
        if (auto* list = dynamic_cast<const Graphiclist*>(child.get()); list && list->holds(graphic)) return true;
    }
    return false;
}

std::shared_ptr<Graphic> Graphiclist::add(std::shared_ptr<Graphic> graphic) {
    if (!graphic) return nullptr;
    if (graphic.get() == this)
        throw std::invalid_argument("A graphic list cannot hold itself.");
    // A list that already holds this one at any depth is refused, since it would close a cycle
    // that holds, update and render would follow without end.
    if (auto* list = dynamic_cast<const Graphiclist*>(graphic.get()); list && list->holds(*this))
        throw std::invalid_argument("A graphic list cannot hold itself.");
    if (_count == 0) blit = graphic->blit;
    else if (graphic->blit != blit) throw std::invalid_argument("Can't add graphic objects with different render methods.");
    _graphics->push_back(graphic);
    ++_count;
    if (!active) active = graphic->active;
    return graphic;
}

std::shared_ptr<Graphic> Graphiclist::remove(const std::shared_ptr<Graphic>& graphic) {
    // Shared pointers compare by address; a graphic that is not in the list is returned and
    // nothing changes.
    if (std::find(_graphics->begin(), _graphics->end(), graphic) == _graphics->end()) return graphic;
    // Hold it: the list's reference may be the last one.
    std::shared_ptr<Graphic> removed = graphic;
    _temp->clear();
    for (auto& child : *_graphics) {
        if (child == removed) --_count;
        else _temp->push_back(std::move(child));
    }
    _graphics->clear();
    // The survivors' array becomes current and the emptied one waits for the next removal, so
    // get_children may return another array afterwards.
    std::swap(_graphics, _temp);
    updateCheck();
    return removed;
}

void Graphiclist::removeAt(int index) {
    if (_count == 0) return;
    // The remainder keeps the sign of index: with 3 children, 4 removes child 1 and -1 removes
    // nothing.
    int at = index % _count;
    if (at >= 0) remove((*_graphics)[static_cast<std::size_t>(at)]);
    updateCheck();
}

void Graphiclist::removeAll() {
    _graphics->clear();
    _temp->clear();
    _count = 0;
    active = false;
}

void Graphiclist::updateCheck() {
    active = std::any_of(_graphics->begin(), _graphics->end(), [](const auto& g) { return g->active; });
}

// Children may change the list while they run: the count is read afresh at every step and each child is
// held while it runs.
void Graphiclist::update() {
    // The size is reread each step because a child's update may add or remove children, and a
    // removal repoints _graphics at the other array.
    for (std::size_t i = 0; i < _graphics->size(); ++i) {
        std::shared_ptr<Graphic> child = (*_graphics)[i];
        if (child->active) child->update();
    }
}

void Graphiclist::destroy() {
    for (std::size_t i = 0; i < _graphics->size(); ++i) {
        std::shared_ptr<Graphic> child = (*_graphics)[i];
        child->destroy();
    }
}

template <typename Draw>
void Graphiclist::eachVisible(const platform::Point& point, const platform::Point& camera, Draw draw) {
    double offsetX = point.x + get_x(), offsetY = point.y + get_y();
    // Example: point.x 10, list x 3, camera.x 100 and scrollX 0.5 give relative children a point x
    // of 13 and every visible child a camera x of 50.
    double cameraX = camera.x * scrollX, cameraY = camera.y * scrollY;
    for (std::size_t i = 0; i < _graphics->size(); ++i) {
        std::shared_ptr<Graphic> child = (*_graphics)[i];
        if (!child->get_visible()) continue;
        if (child->relative) {
            _point.x = offsetX;
            _point.y = offsetY;
        } else {
            _point.x = _point.y = 0;
        }
        _camera.x = cameraX;
        _camera.y = cameraY;
        draw(*child);
    }
}

void Graphiclist::render(platform::BitmapData& target, const platform::Point& point, const platform::Point& camera) {
    eachVisible(point, camera, [&](Graphic& child) { child.render(target, _point, _camera); });
}

void Graphiclist::renderAtlas(int layer, const platform::Point& point, const platform::Point& camera) {
    eachVisible(point, camera, [&](Graphic& child) { child.renderAtlas(layer, _point, _camera); });
}

void Graphiclist::renderList(const std::function<void(Graphic&)>& fn, const platform::Point& point,
                             const platform::Point& camera) {
    eachVisible(point, camera, [&](Graphic& child) { fn(child); });
}

const PropertyTable<Graphiclist>& Graphiclist::properties() {
    // Built once on first call from Graphic's entries; count has no setter.
    static const PropertyTable<Graphiclist> table = [] {
        PropertyTable<Graphiclist> t(Graphic::properties());
        t.add("count", [](const Graphiclist& g) { return double(g.get_count()); }, nullptr);
        return t;
    }();
    return table;
}

std::optional<double> Graphiclist::getProperty(std::string_view name) const { return properties().get(*this, name); }

bool Graphiclist::setProperty(std::string_view name, double value) { return properties().set(*this, name, value); }

} // namespace quarrow
