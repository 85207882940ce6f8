#include "engine/tweens/VarTween.h"

#include <cmath>
#include <stdexcept>

namespace quarrow {

VarTween::VarTween(platform::Listener complete, TweenType type) : Tween(0, type, std::move(complete)) {}

void VarTween::tween(const std::shared_ptr<PropertyAccess>& object, const std::string& property, double to,
                     double duration, EaseFunction ease) {
    // Everything is checked before anything is stored, so a failed call leaves a running tween as it was.
    if (!object) throw std::runtime_error("A valid object was not passed.");
    std::optional<double> current = object->getProperty(property);
    // An unknown name would only fail at the first write, in the middle of a frame: refuse it here.
    if (!current) throw std::runtime_error("The property \"" + property + "\" does not exist.");
    if (std::isnan(*current)) throw std::runtime_error("The property \"" + property + "\" is not numeric.");
    _object = object;
    _ease = ease;
    _property = property;
    _start = *current;
    _range = to - *current;
    _target = duration;
    start();
}

void VarTween::update() {
    Tween::update();
    // The object may have gone meanwhile (it is not owned here); then there is nothing to write.
    if (std::shared_ptr<PropertyAccess> object = _object.lock())
        object->setProperty(_property, _start + _range * _t);
}

} // namespace quarrow
