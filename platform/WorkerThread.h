// A thread of its own that runs the jobs it is posted one after another, in the order posted. It starts
// with a job and ends when none is left, so an idle program holds no thread; destroying it waits for
// the jobs already posted.
#pragma once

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

    /// Runs job on the worker after the jobs posted before it. The job must not throw.
    void post(std::function<void()> job);

private:
    void run();

    std::mutex _lock;
    std::deque<std::function<void()>> _jobs;
    std::thread _thread;
    bool _running = false;
};

} // namespace platform
