#include "engine/Entity.h"

#include "engine/ClassName.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/graphics/Graphiclist.h"
#include "engine/utils/MathUtil.h"

#include <typeinfo>

namespace quarrow {

namespace {
// The placeholder entity, made on first use. Its own hitbox asks for it while it is being made and
// while it is being destroyed; it gets null then rather than a half-made or half-gone entity, and no
// second placeholder is started. quarrow::resetGlobals releases it; one made again after that (by an
// entity of the game let go later) ends in static destruction, when no other entity is left to ask.
struct Placeholder {
    std::shared_ptr<Entity> entity;
    bool changing = false;

    Entity* get() {
        if (!entity && !changing) {
            changing = true;
            entity = std::make_shared<Entity>();
            changing = false;
        }
        return changing ? nullptr : entity.get();
    }
    void release() {
        changing = true;
        std::shared_ptr<Entity> gone = std::move(entity);
        gone.reset();
        changing = false;
    }
    ~Placeholder() { release(); }
};

Placeholder placeholder;

// A new type or name files e anew in its scene's registry, out under the old key and in under the new
// one; the empty key is filed nowhere, and outside a scene only the key changes.
void refile(Entity& e, Scene* scene, std::string& key, const std::string& value,
            void (Scene::*fileOut)(Entity&), void (Scene::*fileIn)(Entity&)) {
    if (!scene) {
        key = value;
        return;
    }
    if (!key.empty()) (scene->*fileOut)(e);
    key = value;
    if (!key.empty()) (scene->*fileIn)(e);
}
} // namespace

Entity* Entity::_EMPTY() { return placeholder.get(); }

void Entity::releaseEmpty() { placeholder.release(); }

Entity::Entity(double x, double y, std::shared_ptr<Graphic> graphic, std::shared_ptr<Mask> mask)
    : x(x), y(y), _point(QRW::point), _camera(QRW::point2) {
    HITBOX = std::make_shared<Mask>();
    set_layer(0);
    if (graphic) set_graphic(std::move(graphic));
    if (mask) set_mask(std::move(mask));
    HITBOX->set_parent(this);
}

Entity::~Entity() {
    for (EntityLink& link : _links)
        if (link.list) link.list->remove(*this);
    // Masks may outlive the entity through other references: leave none pointing back here.
    if (_mask && _mask->get_parent() == this) _mask->set_parent(nullptr);
    if (HITBOX && HITBOX->get_parent() == this) HITBOX->set_parent(nullptr);
}

double Entity::get_x() const { return followCamera ? x + QRW::camera->x : x; }

double Entity::set_x(double value) { return x = value; }

double Entity::get_y() const { return followCamera ? y + QRW::camera->y : y; }

double Entity::set_y(double value) { return y = value; }

void Entity::render() {
    if (!_graphic || !_graphic->get_visible()) return;
    if (_graphic->relative) {
        _point.x = get_x();
        _point.y = get_y();
    } else {
        _point.x = _point.y = 0;
    }
    const platform::Point& camera = _scene ? *_scene->camera : *QRW::camera;
    _camera.x = camera.x;
    _camera.y = camera.y;
    if (_graphic->blit) {
        // In the hardware mode there is no screen buffer: a software graphic without its own target
        // has nowhere to draw.
        platform::BitmapData* target = renderTarget ? renderTarget.get() : QRW::buffer.get();
        if (target) _graphic->render(*target, _point, _camera);
    } else {
        _graphic->renderAtlas(_layer, _point, _camera);
    }
}

bool Entity::get_onCamera() {
    if (!_scene) return false;
    const platform::Point& camera = *_scene->camera;
    return collideRect(get_x(), get_y(), camera.x, camera.y, QRW::width, QRW::height);
}

int Entity::set_layer(int value) {
    if (value == _layer) return _layer;
    if (_scene) {
        _scene->removeRender(*this);
        _layer = value;
        _scene->addRender(*this);
    } else {
        _layer = value;
    }
    return _layer;
}

const std::string& Entity::set_type(const std::string& value) {
    if (value == _type) return _type;
    refile(*this, _scene, _type, value, &Scene::removeType, &Scene::addType);
    return _type;
}

std::shared_ptr<Mask> Entity::set_mask(std::shared_ptr<Mask> m) {
    if (m == _mask) return m;
    // A mask belongs to one entity at a time: take it away from the entity that has it now, so that
    // entity does not go on testing with a mask placed at this one.
    if (m) {
        Entity* holder = m->get_parent();
        if (holder && holder != this && holder->_mask == m) holder->set_mask(nullptr);
    }
    if (_mask) _mask->set_parent(nullptr);
    _mask = m;
    if (m) m->set_parent(this);
    return m;
}

std::shared_ptr<Graphic> Entity::set_graphic(std::shared_ptr<Graphic> g) {
    if (g != _graphic) _graphic = g;
    return g;
}

std::shared_ptr<Graphic> Entity::addGraphic(std::shared_ptr<Graphic> g) {
    if (!_graphic) {
        set_graphic(g);
        return g;
    }
    if (auto list = std::dynamic_pointer_cast<Graphiclist>(_graphic)) {
        list->add(g);
        return g;
    }
    // The list is complete before it replaces the graphic, so a graphic it rejects changes nothing.
    auto list = std::make_shared<Graphiclist>();
    list->add(_graphic);
    list->add(g);
    set_graphic(list);
    return g;
}

const std::string& Entity::set_name(const std::string& value) {
    if (value == _name) return _name;
    refile(*this, _scene, _name, value, &Scene::unregisterName, &Scene::registerName);
    return _name;
}

void Entity::setHitbox(int w, int h, int ox, int oy) {
    width = w;
    height = h;
    originX = ox;
    originY = oy;
}

void Entity::setHitboxTo(const PropertyAccess& o) {
    width = toInt(o.getProperty("width").value_or(0));
    height = toInt(o.getProperty("height").value_or(0));
    originX = -toInt(o.getProperty("x").value_or(0));
    originY = -toInt(o.getProperty("y").value_or(0));
}

void Entity::setHitboxTo(const platform::Rectangle& r) {
    width = toInt(r.width);
    height = toInt(r.height);
    originX = -toInt(r.x);
    originY = -toInt(r.y);
}

void Entity::setHitboxTo(const HitboxRecord& r) {
    width = toInt(r.width);
    height = toInt(r.height);
    if (r.originX && r.originY) {
        originX = toInt(*r.originX);
        originY = toInt(*r.originY);
    } else {
        originX = -toInt(r.x);
        originY = -toInt(r.y);
    }
}

void Entity::setOrigin(int ox, int oy) {
    originX = ox;
    originY = oy;
}

void Entity::centerOrigin() {
    originX = toInt(width * 0.5);
    originY = toInt(height * 0.5);
}

void Entity::centerGraphicInRect() {
    if (!_graphic) return;
    _graphic->set_x(width * 0.5);
    _graphic->set_y(height * 0.5);
}

const std::string& Entity::get_class() const {
    if (_class.empty()) _class = qualifiedClassName(typeid(*this));
    return _class;
}

const PropertyTable<Entity>& Entity::properties() {
    static const PropertyTable<Entity> table = [] {
        PropertyTable<Entity> t;
        t.add("x", [](const Entity& e) { return e.get_x(); }, [](Entity& e, double v) { e.set_x(v); });
        t.add("y", [](const Entity& e) { return e.get_y(); }, [](Entity& e, double v) { e.set_y(v); });
        t.add("width", [](const Entity& e) { return double(e.width); }, [](Entity& e, double v) { e.width = toInt(v); });
        t.add("height", [](const Entity& e) { return double(e.height); },
              [](Entity& e, double v) { e.height = toInt(v); });
        t.add("originX", [](const Entity& e) { return double(e.originX); },
              [](Entity& e, double v) { e.originX = toInt(v); });
        t.add("originY", [](const Entity& e) { return double(e.originY); },
              [](Entity& e, double v) { e.originY = toInt(v); });
        t.add("layer", [](const Entity& e) { return double(e.get_layer()); },
              [](Entity& e, double v) { e.set_layer(toInt(v)); });
        t.add("halfWidth", [](const Entity& e) { return e.get_halfWidth(); }, nullptr);
        t.add("halfHeight", [](const Entity& e) { return e.get_halfHeight(); }, nullptr);
        t.add("centerX", [](const Entity& e) { return e.get_centerX(); }, nullptr);
        t.add("centerY", [](const Entity& e) { return e.get_centerY(); }, nullptr);
        t.add("left", [](const Entity& e) { return e.get_left(); }, nullptr);
        t.add("right", [](const Entity& e) { return e.get_right(); }, nullptr);
        t.add("top", [](const Entity& e) { return e.get_top(); }, nullptr);
        t.add("bottom", [](const Entity& e) { return e.get_bottom(); }, nullptr);
        return t;
    }();
    return table;
}

std::optional<double> Entity::getProperty(std::string_view name) const { return properties().get(*this, name); }

bool Entity::setProperty(std::string_view name, double value) { return properties().set(*this, name, value); }

std::optional<double> Entity::getField(std::string_view name) const {
    if (name == "x") return x;
    if (name == "y") return y;
    return getProperty(name);
}

bool Entity::setField(std::string_view name, double value) {
    if (name == "x") {
        x = value;
        return true;
    }
    if (name == "y") {
        y = value;
        return true;
    }
    return setProperty(name, value);
}

} // namespace quarrow
