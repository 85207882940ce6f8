// A tween that drives one numeric property of an object: tween reads its start through PropertyAccess,
// and every update writes start + range × eased progress back through the object's setter. The object
// is held weakly, so an object that holds its own tween is not kept alive.
#pragma once

#include "engine/PropertyAccess.h"
#include "engine/Tween.h"

#include <memory>
#include <string>

namespace quarrow {

/// Drives one numeric property of an object from its current value to a target, through its setter.
class VarTween : public Tween {
public:
    /// A tween of duration 0, detached and not running until set up.
    explicit VarTween(platform::Listener complete = nullptr, TweenType type = TweenType::Persist);

    /// Drives property of object from its current value to `to` and starts. Throws, changing nothing,
    /// when object is null, the name is unknown to it or its value is NaN.
    virtual void tween(const std::shared_ptr<PropertyAccess>& object, const std::string& property, double to,
                       double duration, EaseFunction ease = nullptr);
    /// Advances the progress, then writes the property.
    void update() override;

protected:
    std::weak_ptr<PropertyAccess> _object; ///< not owned: the object may hold this tween itself
    std::string _property;                 ///< the property's name
    double _start = 0;                     ///< the property's value when set up
    double _range = 0;                     ///< target minus start
};

} // namespace quarrow
