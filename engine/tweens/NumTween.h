// A tween that drives a plain number of its own: every update sets value to start + range × eased
// progress, and its owner reads value where it needs it (a shake's magnitude, the board's scale).
#pragma once

#include "engine/Tween.h"

namespace quarrow {

/// Drives a free number, value, that its owner reads each frame.
class NumTween : public Tween {
public:
    /// A tween of duration 0 with value 0, detached and not running until set up.
    explicit NumTween(platform::Listener complete = nullptr, TweenType type = TweenType::Persist);

    /// The current value.
    double value = 0;

    /// Drives value from `from` to `to` and starts.
    virtual void tween(double from, double to, double duration, EaseFunction ease = nullptr);
    /// Advances the progress, then writes value.
    void update() override;

protected:
    double _start = 0; ///< the start value
    double _range = 0; ///< end value minus start value
};

} // namespace quarrow
