#include "platform/WorkerThread.h"

#include "platform/Lib.h"
#include "platform/TestSeams.h"

#include <cassert>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace platform {

namespace {

std::thread startThread(std::function<void()> body) {
    if (seams::takeFailedThreadStart())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "a test made it fail");
    return std::thread(std::move(body));
}

} // namespace

WorkerThread::~WorkerThread() {
    wait();
}

void WorkerThread::post(std::function<void()> job) {
    std::unique_lock lock(_lock);
    _jobs.push_back(std::move(job));
    if (_draining) {
        _posted.notify_one();
        return;
    }
    // The last thread has taken nothing since it found the list empty, and only returns now.
    if (_thread.joinable()) _thread.join();
    try {
        _thread = startThread([this] { drain(true); });
        ++_started;
        // Marked only now that a thread runs: a failed start must not leave the jobs to nobody.
        _draining = true;
        _startFailed = false;
        return;
    } catch (const std::exception& error) {
        _draining = true;
        const bool first = !std::exchange(_startFailed, true);
        lock.unlock();
        if (first)
            PLATFORM_TRACE(std::string("Cannot start a thread (") + error.what() +
                           "); its jobs run on the thread that posts them until one starts");
    }
    drain(false);
}

void WorkerThread::drain(bool linger) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_lock);
            if (_jobs.empty() && linger)
                _posted.wait_for(lock, LINGER, [this] { return !_jobs.empty() || _ending; });
            if (_jobs.empty()) {
                _draining = false;
                _idle.notify_all();
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

void WorkerThread::wait() {
    std::thread finishing;
    {
        std::unique_lock lock(_lock);
        assert(_thread.get_id() != std::this_thread::get_id() && "a job cannot wait for its own worker");
        _ending = true;
        _posted.notify_all();
        _idle.wait(lock, [this] { return !_draining; });
        _ending = false;
        finishing = std::move(_thread);
    }
    if (finishing.joinable()) finishing.join();
}

void WorkerThread::discard() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(_lock);
    dropped.swap(_jobs);
    // The lock goes before the jobs do, so that what they hold is let go of without it.
}

bool WorkerThread::hasThread() const {
    std::lock_guard lock(_lock);
    return _thread.joinable();
}

std::uint64_t WorkerThread::threadsStarted() const {
    std::lock_guard lock(_lock);
    return _started;
}

} // namespace platform
