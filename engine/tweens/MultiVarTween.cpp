#include "engine/tweens/MultiVarTween.h"

#include <cmath>
#include <stdexcept>

namespace quarrow {

MultiVarTween::MultiVarTween(platform::Listener complete, TweenType type)
    : Tween(0, type, std::move(complete)) {}

void MultiVarTween::tween(const std::shared_ptr<PropertyAccess>& object, const PropertyValues& values,
                          double duration, EaseFunction ease) {
    // The lists are built aside and committed only once every name has passed, so a failed call leaves
    // a running tween as it was.
    std::vector<std::string> vars;
    std::vector<double> starts;
    std::vector<double> ranges;
    vars.reserve(values.size());
    starts.reserve(values.size());
    ranges.reserve(values.size());
    for (const auto& [name, to] : values) {
        double current = 0; // without an object every start reads as 0
        if (object) {
            std::optional<double> value = object->getProperty(name);
            // An unknown name would only fail at the first write, in the middle of a frame: refuse it here.
            if (!value) throw std::runtime_error("The property \"" + name + "\" does not exist.");
            current = *value;
        }
        if (std::isnan(current)) throw std::runtime_error("The property \"" + name + "\" is not numeric.");
        vars.push_back(name);
        starts.push_back(current);
        ranges.push_back(to - current);
    }
    _object = object;
    _vars = std::move(vars);
    _start = std::move(starts);
    _range = std::move(ranges);
    _target = duration;
    _ease = ease;
    start();
}

void MultiVarTween::update() {
    Tween::update();
    // The object may have gone meanwhile (it is not owned here); then there is nothing to write.
    std::shared_ptr<PropertyAccess> object = _object.lock();
    if (!object) return;
    for (std::size_t i = _vars.size(); i-- > 0;)
        object->setProperty(_vars[i], _start[i] + _range[i] * _t);
}

} // namespace quarrow
