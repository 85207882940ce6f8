// A repeating timer on the platform clock; its "timer" events are delivered on the main thread by the
// event loop (or by the headless harness when it steps).
#pragma once

#include "platform/EventDispatcher.h"

#include <cstdint>

namespace platform {

class Timer : public EventDispatcher {
public:
    /// A timer that fires every delayMs milliseconds, repeatCount times (0: forever). Throws
    /// std::invalid_argument for a negative or non-finite delay.
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    void start();
    void stop();
    /// Stops and sets currentCount back to 0.
    void reset();
    bool running() const { return _running; }
    int currentCount() const { return _currentCount; }
    double delay() const { return _delay; }

    /// Fires every running timer whose time has come at nowMs (each at most once per call, catching up
    /// no more than one missed period); called by the event loop.
    static void serviceAll(double nowMs);

private:
    /// Whether the timer at this address is still the one a service pass saw (addresses are reused).
    static bool alive(const Timer* timer, std::uint64_t serial);
    void fire(double nowMs);

    std::uint64_t _serial;
    double _delay;
    int _repeatCount;
    int _currentCount = 0;
    bool _running = false;
    double _due = 0;
};

} // namespace platform
