// A tween that drives several numeric properties of one object together: tween reads each property's
// start through PropertyAccess, and every update writes start + range × eased progress back through the
// object's setters. The object is held weakly, so an object that holds its own tween is not kept alive.
#pragma once

#include "engine/PropertyAccess.h"
#include "engine/Tween.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarrow {

/// Drives several numeric properties of one object at once, writing them through their setters.
class MultiVarTween : public Tween {
public:
    /// A tween of duration 0 with no properties, detached and not running until set up.
    explicit MultiVarTween(platform::Listener complete = nullptr, TweenType type = TweenType::Persist);

    /// Drives each named property of object from its current value to its target and starts once.
    /// Throws, changing nothing, when a name is unknown to object or its value is NaN. A null object
    /// reads every start as 0 and ignores the writes; an empty list just runs its duration.
    virtual void tween(const std::shared_ptr<PropertyAccess>& object, const PropertyValues& values,
                       double duration, EaseFunction ease = nullptr);
    /// Advances the progress, then writes the properties, last to first.
    void update() override;

protected:
    std::weak_ptr<PropertyAccess> _object; ///< not owned: the object may hold this tween itself
    std::vector<std::string> _vars;        ///< property names
    std::vector<double> _start;            ///< start value of each property
    std::vector<double> _range;            ///< target minus start of each property
};

} // namespace quarrow
