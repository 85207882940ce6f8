#include "engine/Tween.h"

#include "engine/QRW.h"
#include "engine/Tweener.h"

#include <cmath>

namespace quarrow {

Tween::Tween(double duration, TweenType type, platform::Listener complete, EaseFunction ease)
    : _type(type), _ease(ease), _target(duration) {
    if (complete) _callback = addEventListener(TweenEvent::FINISH, std::move(complete));
}

double Tween::eased(double t) const {
    if (_ease && t > 0 && t < 1) return _ease(t);
    return t;
}

void Tween::dispatch(const char* type) {
    TweenEvent event(type);
    dispatchEvent(event);
}

void Tween::update() {
    _time += QRW::fixed ? 1.0 : QRW::elapsed;
    _t = eased(_time / _target);
    if (_time >= _target) {
        _t = 1;
        _finish = true;
    }
    dispatch(TweenEvent::UPDATE);
}

void Tween::start() {
    // A new run: an end reached by the previous one (say, cancelled in the update that reached it) must
    // not finish this one.
    _time = 0;
    _finish = false;
    if (_target == 0) {
        // Already at its end: a one-shot tween ends here as it would after a run, leaving its tweener
        // and its completion listener.
        std::shared_ptr<Tween> keep = weak_from_this().lock();
        active = false;
        if (_type == TweenType::OneShot && _parent) _parent->removeTween(*this);
        dispatch(TweenEvent::FINISH);
        if (_type == TweenType::OneShot) dropCompletion();
        return;
    }
    active = true;
    dispatch(TweenEvent::START);
}

void Tween::finish() {
    // Leaving the tweener may drop the last other reference; stay alive until the listeners have run.
    std::shared_ptr<Tween> keep = weak_from_this().lock();
    switch (_type) {
    case TweenType::Persist:
        _time = _target;
        active = false;
        break;
    case TweenType::Looping:
        _t = eased(std::fmod(_time, _target) / _target);
        start();
        break;
    case TweenType::OneShot:
        _time = _target;
        active = false;
        // A tween finished directly, outside any tweener, has nothing to leave.
        if (_parent) _parent->removeTween(*this);
        break;
    }
    _finish = false;
    dispatch(TweenEvent::FINISH);
    if (_type == TweenType::OneShot) dropCompletion();
}

void Tween::dropCompletion() {
    if (_callback == 0) return;
    removeEventListener(TweenEvent::FINISH, _callback);
    _callback = 0;
}

void Tween::cancel() {
    std::shared_ptr<Tween> keep = weak_from_this().lock();
    active = false;
    if (_parent) _parent->removeTween(*this);
}

double Tween::get_percent() const {
    return _time / _target;
}

double Tween::set_percent(double value) {
    _time = _target * value;
    return _time;
}

} // namespace quarrow
