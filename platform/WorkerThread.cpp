#include "platform/WorkerThread.h"

#include <utility>

namespace platform {

WorkerThread::~WorkerThread() {
    std::thread finishing;
    {
        std::lock_guard lock(_lock);
        finishing = std::move(_thread);
    }
    if (finishing.joinable()) finishing.join();
}

void WorkerThread::post(std::function<void()> job) {
    std::lock_guard lock(_lock);
    _jobs.push_back(std::move(job));
    if (_running) return;
    // The last thread has taken nothing since it found the list empty, and only returns now.
    if (_thread.joinable()) _thread.join();
    _running = true;
    _thread = std::thread(&WorkerThread::run, this);
}

void WorkerThread::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(_lock);
            if (_jobs.empty()) {
                _running = false;
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

} // namespace platform
