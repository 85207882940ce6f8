// The parts of Lib that need no window: package information, the clock behind getTimer, the platform's
// random numbers and trace output.
#include "platform/Lib.h"

#include "platform/Numeric.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct PackageInfo {
    std::string company;
    std::string file;
    std::string packageName;
    std::string version;
};

PackageInfo& packageInfo() {
    static PackageInfo info;
    return info;
}

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point processStart() {
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}
// Reads the start during static initialisation so that the real clock counts from the process start,
// not from the first call.
[[maybe_unused]] const SteadyClock::time_point g_startAtLoad = processStart();

struct ClockState {
    bool test = false;
    double testMs = 0;
};

ClockState& clockState() {
    static ClockState state;
    return state;
}

// xoshiro256**: fast, small state, and good enough for the platform's uniform numbers.
class Xoshiro256 {
public:
    Xoshiro256() {
        std::random_device device;
        seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
    }
    void seed(std::uint64_t value) {
        // splitmix64 spreads one seed over the four words (never all zero).
        for (auto& word : _s) {
            value += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = value;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }
    std::uint64_t next() {
        std::uint64_t result = rotl(_s[1] * 5, 7) * 9;
        std::uint64_t t = _s[1] << 17;
        _s[2] ^= _s[0];
        _s[3] ^= _s[1];
        _s[1] ^= _s[2];
        _s[0] ^= _s[3];
        _s[2] ^= t;
        _s[3] = rotl(_s[3], 45);
        return result;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t _s[4];
};

Xoshiro256& generator() {
    static Xoshiro256 instance;
    return instance;
}

} // namespace

void Lib::setPackage(const std::string& company, const std::string& file, const std::string& packageName,
                     const std::string& version) {
    packageInfo() = PackageInfo{company, file, packageName, version};
}

const std::string& Lib::company() {
    return packageInfo().company;
}

const std::string& Lib::file() {
    return packageInfo().file;
}

int Lib::getTimer() {
    return truncToInt(Clock::now());
}

double Lib::timeStamp() {
    return Clock::now() / 1000.0;
}

void Clock::useTestClock(double startMs) {
    clockState().test = true;
    clockState().testMs = startMs;
}

void Clock::useRealClock() {
    clockState().test = false;
}

bool Clock::isTestClock() {
    return clockState().test;
}

void Clock::advance(double ms) {
    if (clockState().test) clockState().testMs += ms;
}

double Clock::now() {
    if (clockState().test) return clockState().testMs;
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - processStart()).count();
}

double random() {
    // The top 53 bits give every double of [0, 1) on the 2^-53 grid with equal chance.
    return static_cast<double>(generator().next() >> 11) * 0x1.0p-53;
}

void seedRandom(std::uint64_t seed) {
    generator().seed(seed);
}

namespace {

// A trace made on another thread than the sink's, kept until the sink's thread hands it over.
struct HeldTrace {
    std::string file;
    int line;
    std::string message;
};

// The sink is called only on the thread that set it: the debug console's sink touches what the main
// thread draws. Traces made on other threads (the asset loader's) wait here for that thread.
struct TraceState {
    std::mutex lock;
    TraceSink sink;
    std::thread::id sinkThread;
    std::vector<HeldTrace> held;
};

TraceState& traceState() {
    // A console that captures traces gives them back as it ends; the program's end lets go of the
    // console (and of the sink, through platform::resetGlobals) before static destruction begins.
    static TraceState state;
    return state;
}

// Whether this thread runs the sink: a trace made meanwhile goes to standard output, so that a sink
// that traces cannot recurse.
thread_local bool t_inTraceSink = false;

void print(const char* file, int line, const std::string& message) {
    std::printf("%s:%d: %s\n", file, line, message.c_str());
    std::fflush(stdout);
}

// Calls sink with the held traces, in the order they were made, then with the one given, if any.
void callSink(const TraceSink& sink, const std::vector<HeldTrace>& held, const char* file = nullptr,
              int line = 0, const std::string& message = {}) {
    const bool outer = std::exchange(t_inTraceSink, true);
    try {
        for (const HeldTrace& trace : held)
            sink(trace.file.c_str(), trace.line, trace.message);
        if (file) sink(file, line, message);
    } catch (...) {
        t_inTraceSink = outer;
        throw;
    }
    t_inTraceSink = outer;
}

} // namespace

void trace(const char* file, int line, const std::string& message) {
    if (!file) file = "?";
    TraceState& state = traceState();
    // The sink is copied so that it may replace itself while it runs.
    TraceSink sink;
    std::vector<HeldTrace> held;
    {
        std::lock_guard lock(state.lock);
        if (state.sink && !t_inTraceSink) {
            if (std::this_thread::get_id() != state.sinkThread) {
                state.held.push_back({file, line, message});
                return;
            }
            sink = state.sink;
            held.swap(state.held);
        }
    }
    if (sink)
        callSink(sink, held, file, line, message);
    else
        print(file, line, message);
}

void deliverTraces() {
    TraceState& state = traceState();
    TraceSink sink;
    std::vector<HeldTrace> held;
    {
        std::lock_guard lock(state.lock);
        if (state.held.empty() || t_inTraceSink || std::this_thread::get_id() != state.sinkThread) return;
        sink = state.sink;
        held.swap(state.held);
    }
    callSink(sink, held);
}

TraceSink setTraceSink(TraceSink sink) {
    TraceState& state = traceState();
    TraceSink previous;
    std::vector<HeldTrace> held;
    {
        std::lock_guard lock(state.lock);
        previous = std::exchange(state.sink, std::move(sink));
        state.sinkThread = std::this_thread::get_id();
        held.swap(state.held);
    }
    // What other threads traced while the previous sink was set is still its own.
    if (previous) callSink(previous, held);
    return previous;
}

} // namespace platform
