#include "platform/Timer.h"

#include "platform/Lib.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Every live timer in creation order; the event loop services them all at once.
std::vector<Timer*>& registry() {
    static std::vector<Timer*> timers;
    return timers;
}

std::uint64_t g_nextSerial = 1;

} // namespace

Timer::Timer(double delayMs, int repeatCount)
    : _serial(g_nextSerial++), _delay(delayMs), _repeatCount(std::max(0, repeatCount)) {
    if (!std::isfinite(delayMs) || delayMs < 0) {
        throw std::invalid_argument("Timer delay must be a finite, non-negative number of milliseconds.");
    }
    registry().push_back(this);
}

Timer::~Timer() {
    auto& timers = registry();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void Timer::start() {
    if (_running) return;
    _running = true;
    _due = Clock::now() + _delay;
}

void Timer::stop() {
    _running = false;
}

void Timer::reset() {
    _running = false;
    _currentCount = 0;
}

bool Timer::alive(const Timer* timer, std::uint64_t serial) {
    const auto& timers = registry();
    return std::find(timers.begin(), timers.end(), timer) != timers.end() && timer->_serial == serial;
}

void Timer::serviceAll(double nowMs) {
    // Handlers may create, stop or destroy timers: walk a snapshot and check each entry before use.
    std::vector<std::pair<Timer*, std::uint64_t>> snapshot;
    snapshot.reserve(registry().size());
    for (Timer* timer : registry())
        snapshot.emplace_back(timer, timer->_serial);
    for (auto [timer, serial] : snapshot) {
        if (alive(timer, serial) && timer->_running && nowMs >= timer->_due) timer->fire(nowMs);
    }
}

void Timer::fire(double nowMs) {
    // A late timer catches up at most one missed period: it is due again at once, never more often.
    _due = std::max(_due + _delay, nowMs);
    ++_currentCount;
    std::uint64_t serial = _serial;
    TimerEvent tick(TimerEvent::TIMER);
    dispatchEvent(tick);
    if (!alive(this, serial) || !_running) return;
    if (_repeatCount > 0 && _currentCount >= _repeatCount) {
        _running = false;
        TimerEvent complete(TimerEvent::TIMER_COMPLETE);
        dispatchEvent(complete);
    }
}

} // namespace platform
