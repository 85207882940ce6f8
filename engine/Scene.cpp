#include "engine/Scene.h"

#include "engine/ArrayUtil.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/utils/MathUtil.h"

#include <algorithm>

namespace quarrow {

Scene::Scene() : camera(std::make_shared<platform::Point>()), sprite(std::make_shared<platform::Sprite>()) {}

Scene::~Scene() {
    // Members are held through their own member reference; release them only after every registry has
    // let go, so that no entity is destroyed while still linked.
    std::vector<std::shared_ptr<Entity>> members;
    members.reserve(_update.length());
    for (Entity& e : _update) {
        e._scene = nullptr;
        members.push_back(std::move(e._memberRef));
    }
    _entityNames.clear();
    _types.clear();
    _layers.clear();
    _update.clear();
    // Unlink recycled chains one entity at a time: a long chain must not be destroyed by deep recursion.
    for (auto& [name, head] : _recycled) {
        std::shared_ptr<Entity> e = std::move(head);
        while (e) {
            std::shared_ptr<Entity> next = std::move(e->_recycleNext);
            e->_inRecycledChain = false;
            e = std::move(next);
        }
    }
}

void Scene::showLayer(int layer, bool show) { _layerDisplay[layer] = show; }

bool Scene::layerVisible(int layer) const {
    auto it = _layerDisplay.find(layer);
    return it == _layerDisplay.end() || it->second;
}

// The pass draws from a snapshot taken when it starts: a render hook that moves an entity to another
// layer or reorders a layer changes the next frame, and no entity is skipped or drawn twice in this one.
// The snapshot's storage is kept, so a pass allocates nothing once it has grown to the scene's size. It
// holds plain pointers: every entity in it is a member, kept alive by the scene, and membership changes
// only when the queues are applied (updateLists), which never happens during a pass.
void Scene::render() {
    bool hardware = QRW::renderMode == RenderMode::HARDWARE;
    if (hardware) AtlasData::startScene(*this);
    _renderSnapshot.clear();
    for (std::size_t i = 0; i < _layerList.size(); ++i) {
        int layer = _layerList[i];
        if (!layerVisible(layer)) continue;
        auto it = _layers.find(layer);
        if (it == _layers.end()) continue;
        for (Entity& e : it->second) _renderSnapshot.push_back(&e);
    }
    // Members and their graphics lie scattered in memory: asking early for those a few steps ahead
    // hides most of the wait for them while this one draws. It pays in bench/graphics: the render pass
    // of 10,000 images took 0.59 ms with it against 0.68 ms without (least of ten alternating runs;
    // medians 0.67 and 0.87 ms); at 1,000 images the two are alike.
    constexpr std::size_t AHEAD = 8;
    for (std::size_t i = 0; i < _renderSnapshot.size(); ++i) {
        if (i + AHEAD < _renderSnapshot.size()) {
            const Entity& ahead = *_renderSnapshot[i + AHEAD];
            __builtin_prefetch(&ahead.visible);
            __builtin_prefetch(&ahead.x);
            __builtin_prefetch(&ahead._scene);
            __builtin_prefetch(&ahead._layer);
            __builtin_prefetch(&ahead._graphic);
        }
        if (i + AHEAD / 2 < _renderSnapshot.size()) {
            if (const Graphic* g = _renderSnapshot[i + AHEAD / 2]->_graphic.get()) {
                const char* bytes = reinterpret_cast<const char*>(g);
                for (int line = 0; line < 4; ++line) __builtin_prefetch(bytes + 64 * line);
            }
        }
        Entity& e = *_renderSnapshot[i];
        if (e.visible) e.render();
    }
    _renderSnapshot.clear();
    if (hardware) AtlasData::endScene();
}

bool Scene::moveInLayer(Entity& e, void (EntityList::*place)(Entity&)) {
    if (e._scene != this) return false;
    auto it = _layers.find(e._layer);
    if (it == _layers.end()) return false;
    (it->second.*place)(e);
    return true;
}

bool Scene::bringToFront(Entity& e) {
    return moveInLayer(e, &EntityList::unshift);
}

bool Scene::sendToBack(Entity& e) {
    return moveInLayer(e, &EntityList::push);
}

bool Scene::bringForward(Entity& e) { return e._scene == this; }

bool Scene::sendBackward(Entity& e) { return e._scene == this; }

bool Scene::isAtFront(const Entity& e) const {
    auto it = _layers.find(e._layer);
    return it != _layers.end() && it->second.first() == &e;
}

bool Scene::isAtBack(const Entity& e) const {
    auto it = _layers.find(e._layer);
    return it != _layers.end() && it->second.last() == &e;
}

int Scene::get_mouseX() const { return toInt((QRW::screen ? QRW::screen->get_mouseX() : 0) + camera->x); }

int Scene::get_mouseY() const { return toInt((QRW::screen ? QRW::screen->get_mouseY() : 0) + camera->y); }

std::shared_ptr<Entity> Scene::add(std::shared_ptr<Entity> e) {
    _add.push_back(e);
    return e;
}

std::shared_ptr<Entity> Scene::remove(std::shared_ptr<Entity> e) {
    _remove.push_back(e);
    return e;
}

void Scene::removeAll() {
    for (Entity& e : _update) _remove.push_back(e.shared_from_this());
}

void Scene::addList(const std::vector<std::shared_ptr<Entity>>& list) {
    for (const auto& e : list) add(e);
}

void Scene::removeList(const std::vector<std::shared_ptr<Entity>>& list) {
    for (const auto& e : list) remove(e);
}

std::shared_ptr<Entity> Scene::addGraphic(std::shared_ptr<Graphic> graphic, int layer, double x, double y) {
    auto e = std::make_shared<Entity>(x, y, std::move(graphic));
    e->set_layer(layer);
    e->active = false;
    return add(e);
}

std::shared_ptr<Entity> Scene::addMask(std::shared_ptr<Mask> mask, const std::string& type, int x, int y) {
    auto e = std::make_shared<Entity>(x, y, nullptr, std::move(mask));
    if (!type.empty()) e->set_type(type);
    e->active = false;
    e->visible = false;
    return add(e);
}

std::shared_ptr<Entity> Scene::recycle(std::shared_ptr<Entity> e) {
    _recycle.push_back(e);
    return remove(e);
}

void Scene::clearRecycled(const std::string& className) {
    auto it = _recycled.find(className);
    if (it == _recycled.end()) return;
    std::shared_ptr<Entity> e = std::move(it->second);
    _recycled.erase(it);
    while (e) {
        std::shared_ptr<Entity> next = std::move(e->_recycleNext);
        e->_inRecycledChain = false;
        e = std::move(next);
    }
}

void Scene::clearRecycledAll() {
    std::vector<std::string> names;
    names.reserve(_recycled.size());
    for (const auto& entry : _recycled) names.push_back(entry.first);
    for (const auto& name : names) clearRecycled(name);
}

void Scene::updateLists(bool shouldAdd) {
    if (!_remove.empty()) applyRemovals();
    if (shouldAdd && !_add.empty()) applyAdditions();
    if (!_recycle.empty()) applyRecycles();
}

// Hooks run during these passes may queue more entities: the queues are walked by index with their
// length read afresh each step, and each entity is held by a local strong reference (never by a reference
// into the vector, which may reallocate) while its hook runs.
void Scene::applyRemovals() {
    for (std::size_t i = 0; i < _remove.size(); ++i) {
        std::shared_ptr<Entity> e = _remove[i];
        if (!e) continue;
        if (!e->_scene) {
            auto queued = std::find(_add.begin(), _add.end(), e);
            if (queued != _add.end()) _add.erase(queued);
            continue;
        }
        if (e->_scene != this) continue;
        e->removed();
        e->_scene = nullptr;
        removeUpdate(*e);
        removeRender(*e);
        if (!e->_type.empty()) removeType(*e);
        if (!e->_name.empty()) unregisterName(*e);
        if (e->autoClear && e->get_hasTween()) e->clearTweens();
        e->_memberRef.reset();
    }
    _remove.clear();
}

void Scene::applyAdditions() {
    for (std::size_t i = 0; i < _add.size(); ++i) {
        std::shared_ptr<Entity> e = _add[i];
        if (!e || e->_scene) continue;
        e->_scene = this;
        e->_memberRef = e;
        addUpdate(*e);
        addRender(*e);
        if (!e->_type.empty()) addType(*e);
        if (!e->_name.empty()) registerName(*e);
        e->added();
    }
    _add.clear();
}

void Scene::applyRecycles() {
    for (std::size_t i = 0; i < _recycle.size(); ++i) {
        std::shared_ptr<Entity> e = _recycle[i];
        // The end of a chain has no link of its own, so the explicit flag is what tells that an entity
        // is chained already; chaining it twice would let create hand it out twice.
        if (!e || e->_scene || e->_inRecycledChain) continue;
        std::shared_ptr<Entity>& head = _recycled[e->get_class()];
        e->_recycleNext = std::move(head);
        e->_inRecycledChain = true;
        head = e;
    }
    _recycle.clear();
}

void Scene::update() {
    for (Entity* e = _update.first(); e;) {
        if (e->active) {
            if (e->get_hasTween()) e->updateTweens();
            e->update();
        }
        Graphic* g = e->_graphic.get();
        if (g && g->active) g->update();
        e = _update.next(*e);
    }
}

void Scene::addUpdate(Entity& e) {
    _update.push(e);
    ++_classCount[e.get_class()];
}

void Scene::removeUpdate(Entity& e) {
    _update.remove(e);
    --_classCount[e.get_class()];
}

void Scene::addRender(Entity& e) {
    auto it = _layers.find(e._layer);
    if (it == _layers.end()) {
        it = _layers.try_emplace(e._layer, EntityListKind::Render).first;
        if (_layerList.empty()) _layerList.push_back(e._layer);
        else arrays::insertSortedKey(_layerList, e._layer, [this](int a, int b) { return layerSort(a, b); });
    }
    it->second.push(e);
}

void Scene::removeRender(Entity& e) {
    auto it = _layers.find(e._layer);
    if (it == _layers.end()) return;
    it->second.remove(e);
    if (it->second.empty()) {
        auto at = std::find(_layerList.begin(), _layerList.end(), e._layer);
        if (at != _layerList.end()) _layerList.erase(at);
        _layers.erase(it);
    }
}

void Scene::addType(Entity& e) {
    auto it = _types.try_emplace(e._type, EntityListKind::Type).first;
    it->second.unshift(e);
}

void Scene::removeType(Entity& e) {
    auto it = _types.find(e._type);
    if (it == _types.end()) return;
    it->second.remove(e);
    if (it->second.empty()) _types.erase(it);
}

void Scene::registerName(Entity& e) { _entityNames[e._name] = &e; }

void Scene::unregisterName(Entity& e) {
    // Another member may have taken the name since: its entry is not this entity's to delete.
    auto it = _entityNames.find(e._name);
    if (it != _entityNames.end() && it->second == &e) _entityNames.erase(it);
}

} // namespace quarrow
