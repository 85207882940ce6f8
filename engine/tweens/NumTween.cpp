/*
 * Stores start and range at setup, so each update derives value from Tween's eased progress.
 */
#include "engine/tweens/NumTween.h"

namespace quarrow {

NumTween::NumTween(platform::Listener complete, TweenType type) : Tween(0, type, std::move(complete)) {}

void NumTween::tween(double from, double to, double duration, EaseFunction ease) {
    // value takes the start at once, so readers see it before the first update.
    value = _start = from;
    _range = to - from;
    _target = duration;
    _ease = ease;
    start();
}

void NumTween::update() {
    Tween::update();
    value = _start + _range * _t;
}

} // namespace quarrow
