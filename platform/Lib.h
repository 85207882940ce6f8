// The application's entry to the platform: window creation and the event loop, the millisecond timer
// (real, or a test clock that tests set and advance), the root display object, the platform's
// unseeded random numbers, trace output and the handling of errors that escape event handlers.
#pragma once

#include "platform/Stage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Flags of Lib::create.
struct WindowFlags {
    static constexpr int FULLSCREEN = 0x0001;
    static constexpr int BORDERLESS = 0x0002;
    static constexpr int RESIZABLE = 0x0004;
    static constexpr int HARDWARE = 0x0008;
    static constexpr int VSYNC = 0x0010;
    static constexpr int HW_AA = 0x0020;
    static constexpr int HW_AA_HIRES = 0x0040;
    static constexpr int ALLOW_SHADERS = 0x0080;
    static constexpr int REQUIRE_SHADERS = 0x0100;
    static constexpr int DEPTH_BUFFER = 0x0200;
    static constexpr int STENCIL_BUFFER = 0x0400;
};

class Lib {
public:
    /// Records who the application is; the company and file name choose the storage folder.
    static void setPackage(const std::string& company, const std::string& file, const std::string& packageName,
                           const std::string& version);
    static const std::string& company();
    static const std::string& file();

    /// Opens the window (320 × 568 …), calls onReady once the stage exists, then runs the event loop
    /// until the window closes. Returns the process exit status: 0 after a normal close, 1 after an
    /// error escaped an event handler with nobody listening for "uncaughtError", -1 after an error
    /// escaped onReady (shown in a message box captioned "Error" when a display exists).
    static int create(const std::function<void()>& onReady, int width, int height, double frameRate,
                      std::uint32_t background, int flags, const std::string& title);

    /// Milliseconds since the platform started (or the test clock's reading).
    static int getTimer();
    /// A monotonic time stamp in seconds with sub-millisecond resolution (the test clock's when set).
    static double timeStamp();

    /// The root display object; it is on the stage once the stage exists.
    static std::shared_ptr<Sprite> current();
    /// The stage, or null before create (or Headless::start).
    static Stage* stage();

    /// Ends the event loop after the current frame with the given status.
    static void exit(int status = 0);

    /// Runs fn, sending an escaping error to "uncaughtError" listeners of the stage, or writing it to
    /// standard error and ending the loop with status 1. Event sources use it around every dispatch.
    static void guard(const std::function<void()>& fn);
};

/// Controls the clock behind Lib::getTimer: tests switch to a manual clock and advance it.
class Clock {
public:
    /// Switches to a manual clock reading startMs.
    static void useTestClock(double startMs = 0);
    /// Switches back to the real monotonic clock.
    static void useRealClock();
    static bool isTestClock();
    /// Advances the manual clock (no-op on the real clock).
    static void advance(double ms);
    /// The current reading in milliseconds (fractional).
    static double now();
};

/// The platform's unseeded uniform random number in [0, 1).
double random();
/// Seeds the platform's random numbers (tests only).
void seedRandom(std::uint64_t seed);

/// Writes "file:line: message\n" to standard output, or hands the trace to the trace sink when one is set.
/// Any thread may trace.
void trace(const char* file, int line, const std::string& message);

/// Receives every trace in place of standard output (the debug console captures traces this way).
using TraceSink = std::function<void(const char* file, int line, const std::string& message)>;
/// Installs sink (null restores standard output) and returns the previous one, after handing it what
/// other threads traced for it. Only the thread that installs a sink calls it: a trace made on another
/// thread waits for that thread's next trace or deliverTraces. A trace made while the sink runs goes to
/// standard output, so that a sink that traces cannot recurse.
TraceSink setTraceSink(TraceSink sink);
/// On the sink's thread, hands the sink what other threads traced since; the event loop calls it at
/// every pass.
void deliverTraces();

} // namespace platform

#define PLATFORM_TRACE(message) ::platform::trace(__FILE__, __LINE__, (message))
