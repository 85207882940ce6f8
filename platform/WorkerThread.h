// The program's one job runner: a thread of its own that runs the jobs it is posted one after another,
// in the order posted. It starts with a job and ends when none is left, so an idle program holds no
// thread; destroying it waits for the jobs already posted. A system out of threads does not stop it:
// the caller that finds no thread can start runs the jobs itself, and the next post tries again.
#pragma once

#include <condition_variable>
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

private:
    // Runs the jobs until none is left; on the worker's thread, or on a caller that could start none.
    void drain();

    mutable std::mutex _lock;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;
    std::thread _thread;
    // Whether a thread or a caller is running the jobs, and so takes every job posted meanwhile.
    bool _draining = false;
    // Whether the last start failed, so that a system out of threads is traced once, not at every post.
    bool _startFailed = false;
};

} // namespace platform
