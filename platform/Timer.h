// A repeating timer on the platform clock; its "timer" events are delivered on the main thread by the
// event loop (or by the headless harness when it steps).
#pragma once

#include "platform/EventDispatcher.h"

namespace platform {

class Timer : public EventDispatcher {
public:
    /// A timer that fires every delayMs milliseconds, repeatCount times (0: forever).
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
    double _delay;
    int _repeatCount;
    int _currentCount = 0;
    bool _running = false;
    double _due = 0;
};

} // namespace platform
