#include "engine/Mask.h"

#include "engine/ClassName.h"
#include "engine/Entity.h"

#include <typeinfo>

namespace quarrow {

Mask::Mask() : _parent(Entity::_EMPTY()) {}

Entity* Mask::get_parent() const {
    return _parent == nullptr || _parent == Entity::_EMPTY() ? nullptr : _parent;
}

Entity* Mask::set_parent(Entity* value) {
    if (!value) {
        _parent = Entity::_EMPTY();
        return value;
    }
    _parent = value;
    update();
    return value;
}

bool Mask::collide(Mask&) { return false; }

bool Mask::collideMask(Mask&) { return false; }

bool Mask::collideMasklist(Masklist&) { return false; }

const std::string& Mask::get_class() const {
    if (_class.empty()) _class = qualifiedClassName(typeid(*this));
    return _class;
}

} // namespace quarrow
