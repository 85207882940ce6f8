// A tween that drives nothing: its time runs, and its listeners (the completion listener above all) are
// the point. QRW::alarm makes one and adds it to a tweener, so that its owner acts after a delay or,
// looping, on a period.
#pragma once

#include "engine/Tween.h"

namespace quarrow {

/// A timer: a tween that changes nothing and whose completion listener is the point.
class Alarm : public Tween {
public:
    /// An alarm of the given duration, detached and not running until started.
    explicit Alarm(double duration, platform::Listener complete = nullptr,
                   TweenType type = TweenType::Persist);

    /// Sets the duration and starts again.
    virtual void reset(double duration);
    /// Time run so far.
    virtual double get_elapsed() const { return _time; }
    /// Length of one run.
    virtual double get_duration() const { return _target; }
    /// Duration minus time run; negative during the last step's "update", 0 once finished.
    virtual double get_remaining() const { return _target - _time; }
};

} // namespace quarrow
