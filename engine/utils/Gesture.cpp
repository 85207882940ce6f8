/*
 * Runs the gesture recogniser's step and keeps one GestureType record per gesture type in
 * gestures, made by record on first use. Each update first ages every record, then counts the
 * fingers down from Input's touches and touch order, and lets the double-tap window decay. It then
 * hands control to the helper for the current mode, which starts gestures through start and ends
 * them through finish or finishAll. A released gesture stays readable until an update finds it no
 * longer pressed and resets it.
 */
#include "engine/utils/Gesture.h"

#include "engine/QRW.h"
#include "engine/utils/Input.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

// How far a touch is from where it began.
double travel(const Touch& touch) {
    return std::hypot(touch.x - touch.startX, touch.y - touch.startY);
}

} // namespace

void GestureType::reset() {
    x = y = x2 = y2 = time = 0;
    active = pressed = released = false;
}

void GestureType::start(double startX, double startY) {
    x = startX;
    y = startY;
    // Zeroing magnitude here means a record reused from an earlier gesture carries nothing over.
    x2 = y2 = magnitude = time = 0;
    active = pressed = true;
}

double GestureType::get_distance() const {
    return std::hypot(x2 - x, y2 - y);
}

double GestureType::get_velocity() const {
    return time == 0 ? 0 : get_distance() / time;
}

double GestureType::get_angle() const {
    return 0;
}

void GestureType::release() {
    released = true;
}

void GestureType::update() {
    // pressed is cleared before released is tested, so a gesture started and ended in the same
    // step reads as pressed for one update and resets only at the next.
    if (pressed)
        pressed = false;
    else if (released)
        reset();
    else if (active)
        time += QRW::elapsed;
}

void Gesture::enable() {
    mode = GestureMode::READY;
    enabled = true;
}

void Gesture::disable() {
    enabled = false;
}

bool Gesture::check(int type) {
    auto found = gestures.find(type);
    return found != gestures.end() && found->second->active;
}

bool Gesture::pressed(int type) {
    auto found = gestures.find(type);
    return found != gestures.end() && found->second->pressed;
}

bool Gesture::released(int type) {
    auto found = gestures.find(type);
    return found != gestures.end() && found->second->released;
}

std::shared_ptr<GestureType> Gesture::get(int type) {
    return check(type) ? gestures[type] : nullptr;
}

std::shared_ptr<GestureType>& Gesture::record(int type) {
    std::shared_ptr<GestureType>& gesture = gestures[type];
    if (!gesture) gesture = std::make_shared<GestureType>();
    return gesture;
}

void Gesture::start(int type, double x, double y) {
    std::shared_ptr<GestureType>& gesture = record(type);
    // A running gesture keeps its start point and time; MOVE relies on this, since start is called
    // for it every step while only its second point changes.
    if (!gesture->active) gesture->start(x, y);
}

void Gesture::finish(int type) {
    record(type)->release();
}

void Gesture::finishAll() {
    for (auto& entry : gestures)
        if (entry.second->active) entry.second->release();
}

std::shared_ptr<Touch> Gesture::getTouch(const std::map<int, std::shared_ptr<Touch>>& touches,
                                         const std::vector<int>& touchOrder, int index) {
    if (index < 0 || index >= static_cast<int>(touchOrder.size())) return nullptr;
    auto found = touches.find(touchOrder[index]);
    return found == touches.end() ? nullptr : found->second;
}

void Gesture::update() {
    for (auto& entry : gestures)
        entry.second->update();

    // Fingers still down; a lifted touch counts only while no time has passed since it began. An id whose
    // touch is gone leaves the order here.
    const auto& touches = Input::get_touches();
    std::vector<int>& order = Input::get_touchOrder();
    int fingers = 0;
    for (auto id = order.begin(); id != order.end();) {
        auto found = touches.find(*id);
        if (found == touches.end()) {
            id = order.erase(id);
            continue;
        }
        // A touch that begins and lifts within one step still has time 0, so it counts as a finger
        // for that step and can become a tap.
        if (found->second->time == 0 || !found->second->released) ++fingers;
        ++id;
    }

    // The window shrinks by elapsed/doubleTapTime each step: with 0.5 s and steps of 0.1 s it goes
    // 0.8, 0.6, 0.4, 0.2 and reaches 0 after five steps.
    if (_lastTap > 0) {
        // Without a window (a time of 0 or less) a double tap cannot follow.
        _lastTap = doubleTapTime > 0 ? std::max(0.0, _lastTap - QRW::elapsed / doubleTapTime) : 0;
    }

    if (mode) {
        switch (*mode) {
        case GestureMode::READY:
            // READY only picks the mode; the touch is judged from the next step on.
            if (fingers == 1)
                mode = GestureMode::SINGLE_TOUCH;
            else if (fingers >= 2)
                mode = GestureMode::MULTI_TOUCH;
            break;
        case GestureMode::SINGLE_TOUCH:
            updateSingleTouch(fingers);
            break;
        case GestureMode::SINGLE_MOVE:
            updateSingleMove(fingers);
            break;
        case GestureMode::MULTI_TOUCH:
            updateMultiTouch(fingers);
            break;
        case GestureMode::MULTI_MOVE:
        case GestureMode::FINISHED:
            // After a multi-finger gesture every finger must lift before a new gesture can begin.
            if (fingers == 0) mode = GestureMode::READY;
            break;
        }
    }

    // Once no finger is down, this ends whatever the mode helpers left running, such as a MOVE or
    // a LONG_PRESS.
    if (fingers == 0) finishAll();
}

void Gesture::updateSingleTouch(int fingers) {
    if (fingers >= 2) {
        mode = GestureMode::MULTI_TOUCH;
        return;
    }
    auto first = getTouch(Input::get_touches(), Input::get_touchOrder(), 0);
    if (fingers == 0) {
        mode = GestureMode::READY;
        if (!first) return;
        // The lifted finger is judged by how long it lasted. Only a plain TAP opens the window,
        // and a double tap does not restart it, so further taps before the window runs out are
        // double taps too.
        int kind = first->time < longPressTime ? TAP : LONG_PRESS;
        if (kind == TAP && _lastTap > 0) kind = DOUBLE_TAP;
        start(kind, first->x, first->y);
        if (kind == TAP) _lastTap = 1;
        return;
    }
    if (!first) return;
    // Leaving the dead zone only changes the mode; updateSingleMove starts MOVE on the next step.
    if (travel(*first) > deadZone)
        mode = GestureMode::SINGLE_MOVE;
    else if (first->time >= longPressTime)
        start(LONG_PRESS, first->x, first->y);
}

void Gesture::updateSingleMove(int fingers) {
    const auto& touches = Input::get_touches();
    const auto& order = Input::get_touchOrder();
    if (fingers == 0) {
        // The running MOVE is released by finishAll at the end of update.
        mode = GestureMode::READY;
    } else if (auto first = getTouch(touches, order, 0)) {
        // Starting at the touch's own start point makes magnitude equal the MOVE's distance; from
        // (10, 10) to (13, 14) both are 5.
        start(MOVE, first->startX, first->startY);
        GestureType& move = *gestures[MOVE];
        move.x2 = first->x;
        move.y2 = first->y;
        move.magnitude = travel(*first);
    }
    // A second finger during a move is a two-finger tap for as long as it stays.
    if (fingers > 1) {
        if (auto second = getTouch(touches, order, 1)) start(TWO_FINGER_TAP, second->x, second->y);
    } else if (check(TWO_FINGER_TAP)) {
        finish(TWO_FINGER_TAP);
    }
}

void Gesture::updateMultiTouch(int fingers) {
    auto first = getTouch(Input::get_touches(), Input::get_touchOrder(), 0);
    auto second = getTouch(Input::get_touches(), Input::get_touchOrder(), 1);
    // Two-finger gestures are placed halfway between where the two fingers came down.
    auto startMidpoint = [&](int type) {
        start(type, (first->startX + second->startX) * 0.5, (first->startY + second->startY) * 0.5);
    };
    if (fingers <= 1) {
        // With one finger left the mode waits in FINISHED, so that finger does not become a new
        // single touch.
        mode = fingers == 0 ? GestureMode::READY : GestureMode::FINISHED;
        // With no pinch run, the two fingers count as a two-finger tap. finishAll releases it at
        // once, so it is running, pressed and released in this same step.
        if (!check(PINCH) && first && second) startMidpoint(TWO_FINGER_TAP);
        finishAll();
        return;
    }
    // A pinch needs both fingers outside the dead zone; until then nothing starts.
    if (!first || !second || travel(*first) <= deadZone || travel(*second) <= deadZone) return;
    startMidpoint(PINCH);
    double apart = std::hypot(second->x - first->x, second->y - first->y);
    // Fingers that meet at one point give no ratio; the pinch keeps the last one it had.
    if (apart > 0) {
        double startApart = std::hypot(second->startX - first->startX, second->startY - first->startY);
        // The ratio is start spacing over current spacing: fingers 100 apart at start and 200 now
        // give 0.5, so spreading the fingers gives values below 1.
        gestures[PINCH]->magnitude = startApart / apart;
    }
}

void Gesture::reset() {
    // Restores the settings and drops every record, so check answers false for every type until a
    // gesture starts again.
    longPressTime = LONG_PRESS_TIME;
    doubleTapTime = DOUBLE_TAP_TIME;
    deadZone = DEAD_ZONE;
    enabled = false;
    mode.reset();
    gestures.clear();
    _lastTap = 0;
}

} // namespace quarrow
