// The base of every tween: a time that runs from 0 to its duration, one step per update of the tweener
// that holds it, turned into an eased progress from 0 to 1. Concrete tweens (engine/tweens/) read that
// progress in their update and write it to what they drive; start, update and finish are dispatched as
// TweenEvents, and the end is handled by the tween's type.
#pragma once

#include "engine/TweenEvent.h"
#include "engine/utils/Ease.h"
#include "platform/EventDispatcher.h"

#include <memory>

namespace quarrow {

class Tweener;

/// What a tween does when it reaches its end.
enum class TweenType {
    Persist = 0, ///< stays at the end, inactive, in its tweener
    Looping = 1, ///< starts again from the beginning
    OneShot = 2, ///< leaves its tweener; its completion listener runs once
};

/// A timed progress from 0 to 1, advanced by its tweener once per update and shaped by an easing
/// function. Concrete tweens override update, call this one first and then apply scale.
class Tween : public platform::EventDispatcher, public std::enable_shared_from_this<Tween> {
public:
    /// An inactive, detached tween; complete, when given, listens for "finish".
    explicit Tween(double duration, TweenType type = TweenType::Persist,
                   platform::Listener complete = nullptr, EaseFunction ease = nullptr);
    ~Tween() override = default;

    /// Whether its tweener advances this tween.
    bool active = false;

    /// Advances the time by one step, computes the eased progress and dispatches "update".
    virtual void update();
    /// Restarts from time 0 and dispatches "start", or "finish" at once for a duration of 0 (after
    /// which a one-shot tween has left its tweener).
    virtual void start();
    /// End handling by type, then dispatches "finish".
    virtual void finish();
    /// Deactivates the tween and removes it from its tweener, if any.
    virtual void cancel();
    /// Linear progress: time run over duration.
    virtual double get_percent() const;
    /// Sets the time to duration × value; the eased progress follows on the next update.
    virtual double set_percent(double value);
    /// The eased progress, which concrete tweens apply; 1 once the end is reached.
    virtual double get_scale() const { return _t; }

protected:
    TweenType _type;                    ///< end handling
    EaseFunction _ease;                 ///< null: linear progress
    double _t = 0;                      ///< eased progress
    double _time = 0;                   ///< time run so far
    double _target;                     ///< length of one run
    platform::ListenerId _callback = 0; ///< registration of the completion listener; 0 for none
    bool _finish = false;               ///< set when the end is reached, cleared by finish or a restart
    Tweener* _parent = nullptr;         ///< the tweener whose list holds this tween
    Tween* _prev = nullptr;             ///< newer neighbour in that list
    std::shared_ptr<Tween> _next;       ///< older neighbour in that list

    /// _t eased by the easing function while strictly between 0 and 1.
    double eased(double t) const;

private:
    friend class Tweener;
    void dispatch(const char* type);
    /// Removes the completion listener, as a one-shot tween does once it has run.
    void dropCompletion();
};

} // namespace quarrow
