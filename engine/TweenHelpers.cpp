/*
 * Helpers for tweening in one call. tween makes a MultiVarTween (one-shot unless told otherwise),
 * adds it to a tweener and sets it up; with a delay it schedules the same call on an alarm
 * instead. alarm makes and starts an alarm, and frames lists frame numbers for animations.
 */
#include "engine/TweenHelpers.h"

#include "engine/QRW.h"
#include "engine/Tweener.h"
#include "engine/tweens/Alarm.h"
#include "engine/tweens/MultiVarTween.h"

#include <cstdint>
#include <stdexcept>

namespace quarrow::tweening {

std::shared_ptr<MultiVarTween> tween(std::shared_ptr<PropertyAccess> object, PropertyValues values,
                                          double duration, TweenOptions options) {
    if (options.delay) {
        double delay = *options.delay;
        // The delay is cleared in the copy the alarm captures, so the deferred call makes the
        // tween instead of waiting again.
        options.delay.reset();
        // The callback keeps the object alive until the delayed tween is made.
        alarm(delay, [object, values, duration, options](platform::Event&) { tween(object, values, duration, options); });
        return nullptr;
    }
    Tweener* owner = options.tweener;
    if (!owner) {
        auto* asTweener = dynamic_cast<Tweener*>(object.get());
        // With no tweener named, an object that is itself a tweener runs its own tween.
        owner = asTweener ? asTweener : QRW::tweener.get();
    }
    auto t = std::make_shared<MultiVarTween>(options.complete, options.type.value_or(TweenType::OneShot));
    // Added first and started once by its set-up, so that a zero-duration tween completes once.
    owner->addTween(t, false);
    try {
        t->tween(object, values, duration, options.ease);
    } catch (...) {
        // A failed set-up leaves no half-made tween in the owner's list.
        t->cancel();
        throw;
    }
    return t;
}

std::shared_ptr<Alarm> alarm(double delay, platform::Listener complete, TweenType type, Tweener* owner) {
    auto a = std::make_shared<Alarm>(delay, std::move(complete), type);
    (owner ? owner : QRW::tweener.get())->addTween(a, true);
    return a;
}

std::vector<int> frames(int from, int to, int skip) {
    // A step below 1 would never reach the end.
    if (skip < 0) throw std::invalid_argument("frames needs a skip of 0 or more.");
    // Stepping in 64 bits means passing a bound near the int limits cannot overflow. Example:
    // frames(1, 7, 2) steps by 3 and gives 1, 4, 7.
    std::int64_t step = static_cast<std::int64_t>(skip) + 1;
    std::vector<int> result;
    // When from equals to, the descending branch runs and yields that one frame. frames(5, 2)
    // gives 5, 4, 3, 2.
    if (from < to) {
        for (std::int64_t v = from; v <= to; v += step) result.push_back(static_cast<int>(v));
    } else {
        for (std::int64_t v = from; v >= to; v -= step) result.push_back(static_cast<int>(v));
    }
    return result;
}

} // namespace quarrow::tweening
