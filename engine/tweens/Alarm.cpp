/*
 * Builds alarms and restarts one with a new duration through Tween's target and start.
 */
#include "engine/tweens/Alarm.h"

namespace quarrow {

Alarm::Alarm(double duration, platform::Listener complete, TweenType type)
    : Tween(duration, type, std::move(complete)) {}

void Alarm::reset(double duration) {
    _target = duration;
    start();
}

} // namespace quarrow
