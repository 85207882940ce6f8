#include "engine/Tweener.h"

#include "engine/Tween.h"

#include <stdexcept>

namespace quarrow {

Tweener::~Tweener() {
    // Tweens may outlive their owner through other references: leave none pointing back here. Unlinking
    // one at a time also keeps a long list from being destroyed by deep recursion.
    while (_tween) {
        std::shared_ptr<Tween> t = std::move(_tween);
        _tween = std::move(t->_next);
        if (_tween) _tween->_prev = nullptr;
        t->_parent = nullptr;
        t->active = false;
    }
}

std::shared_ptr<Tween> Tweener::addTween(std::shared_ptr<Tween> t, bool start) {
    if (!t) throw std::invalid_argument("addTween needs a tween.");
    if (t->_parent) throw std::runtime_error("Cannot add a Tween object more than once.");
    t->_parent = this;
    t->_prev = nullptr;
    t->_next = _tween;
    if (_tween) _tween->_prev = t.get();
    _tween = t;
    if (start)
        t->start();
    else
        t->active = false;
    return t;
}

std::shared_ptr<Tween> Tweener::removeTween(Tween& t) {
    if (t._parent != this) throw std::runtime_error("Core object does not contain Tween.");
    // The strong reference that holds t in the list: its newer neighbour's link, or the head.
    std::shared_ptr<Tween>& holder = t._prev ? t._prev->_next : _tween;
    std::shared_ptr<Tween> removed = std::move(holder);
    if (t._next) t._next->_prev = t._prev;
    holder = std::move(t._next);
    t._prev = nullptr;
    t._parent = nullptr;
    t.active = false;
    return removed;
}

void Tweener::clearTweens() {
    std::shared_ptr<Tween> t = _tween;
    while (t) {
        std::shared_ptr<Tween> next = t->_next;
        removeTween(*t);
        t = std::move(next);
    }
}

void Tweener::updateTweens() {
    // Listeners may remove, cancel, move or add tweens of this list (the next one included) while it is
    // walked, so the walk runs over a snapshot and advances a tween only while it still belongs here.
    // A tween that reached its end in this update is finished even when its own listener cancelled it
    // meanwhile: the run it ended still reports its end. A restart clears the end (Tween::start), so a
    // tween started again in that update runs its full length instead.
    std::vector<std::shared_ptr<Tween>> nested;
    std::vector<std::shared_ptr<Tween>>& walk = _walking ? nested : _walk;
    const bool outermost = !_walking;
    walk.clear();
    for (const std::shared_ptr<Tween>* t = &_tween; *t; t = &(*t)->_next)
        walk.push_back(*t);
    _walking = true;
    try {
        for (const std::shared_ptr<Tween>& t : walk) {
            if (t->_parent != this || !t->active) continue;
            t->update();
            if (t->_finish) t->finish();
        }
    } catch (...) {
        if (outermost) {
            _walking = false;
            walk.clear();
        }
        throw;
    }
    if (outermost) {
        _walking = false;
        walk.clear(); // keeps the capacity, drops the references
    }
}

} // namespace quarrow
