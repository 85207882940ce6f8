// One-call tweens: property tweens and alarms made, added to a tweener and started in one step, and
// the frame lists of animations. Global tweens run on QRW::tweener unless another tweener is named.
#pragma once

#include "engine/PropertyAccess.h"
#include "engine/Tween.h"
#include "engine/utils/Ease.h"
#include "platform/EventDispatcher.h"

#include <memory>
#include <optional>
#include <vector>

namespace quarrow {

class Alarm;
class MultiVarTween;
class Tweener;

/// Options of QRW::tween; each one given replaces its default.
struct TweenOptions {
    /// Seconds to wait before the tween is made and started.
    std::optional<double> delay;
    /// How the tween ends; OneShot when not given.
    std::optional<TweenType> type;
    /// Completion listener.
    platform::Listener complete;
    /// Easing function; null is linear.
    EaseFunction ease = nullptr;
    /// The tweener that runs the tween; the object itself when it is a tweener, else QRW::tweener.
    Tweener* tweener = nullptr;
};

namespace tweening {

/// Tweens the named properties of object to values; null when delayed (made after the delay).
std::shared_ptr<MultiVarTween> tween(std::shared_ptr<PropertyAccess> object, PropertyValues values, double duration,
                                     TweenOptions options = {});
/// A started alarm on tweener (QRW::tweener when null).
std::shared_ptr<Alarm> alarm(double delay, platform::Listener complete, TweenType type = TweenType::OneShot,
                             Tweener* tweener = nullptr);
/// Frame numbers from from to to, stepping by skip + 1; throws for a negative skip.
std::vector<int> frames(int from, int to, int skip = 0);

} // namespace tweening

} // namespace quarrow
