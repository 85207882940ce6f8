// The program's one job runner: a thread of its own that runs the jobs it is posted one after another,
// in the order posted. It starts with a job and ends once none has come for LINGER, so an idle program
// holds no thread, while a caller posting now and then (a playing asking for more sound) does not pay
// a thread's start each time; destroying it waits for the jobs already posted. A system out of threads does
// not stop it: the caller that finds no thread can start runs the jobs itself, and the next post tries again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread();

    /// Runs job after the jobs posted before it, on the worker's thread, started here when it has none;
    /// when none can start, runs them on the caller before returning (traced once). The job must not
    /// throw.
    void post(std::function<void()> job);
    /// Returns once every job posted before has run and the worker's thread has ended. Not from a job.
    void wait();
    /// Drops the jobs that have not begun; the caller's thread lets go of what they hold.
    void discard();
    /// Whether a thread was started and not yet waited for.
    bool hasThread() const;
    /// How many threads it has started.
    std::uint64_t threadsStarted() const;

    /// How long its thread waits for another job once none is left: starting a thread costs the caller
    /// that posts milliseconds on some systems, more than anything else a sound call does.
    static constexpr std::chrono::milliseconds LINGER{2000};

private:
    // Runs the jobs until none is left (on the worker's thread, until none has come for LINGER); on the
    // worker's thread, or on a caller that could start none.
    void drain(bool linger);

    mutable std::mutex _lock;
    std::condition_variable _idle;
    std::condition_variable _posted; // wakes a lingering thread: a job, or wait() asking it to end
    bool _ending = false;            // wait() wants the thread gone once the jobs are done
    std::uint64_t _started = 0;
    std::deque<std::function<void()>> _jobs;
    std::thread _thread;
    // Whether a thread or a caller is running the jobs, and so takes every job posted meanwhile.
    bool _draining = false;
    // Whether the last start failed, so that a system out of threads is traced once, not at every post.
    bool _startFailed = false;
};

} // namespace platform
