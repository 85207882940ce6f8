// The platform's one job runner: jobs run one after another in the order posted, on a thread that
// starts with a job and ends once none has come for a while; when no thread can start, the caller runs
// them.
#include "platform/WorkerThread.h"
#include "platform/Lib.h"
#include "platform/TestSeams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::WorkerThread;

namespace {

class WorkerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setTraceSink(
            [this](const char*, int, const std::string& message) { traced.push_back(message); });
    }
    // The sink notes into this fixture, which is gone before the one reset runs.
    void TearDown() override { platform::setTraceSink(nullptr); }

    // Posts a job that notes its name in ran once release is set; returns when the job has begun.
    void postHeldJob(WorkerThread& worker, const char* name) {
        auto begun = std::make_shared<std::promise<void>>();
        worker.post([this, begun, name, released = release.get_future().share()] {
            begun->set_value();
            released.wait();
            ran.push_back(name);
        });
        begun->get_future().wait();
    }

    std::vector<std::string> traced;
    std::promise<void> release;
    std::vector<std::string> ran;
};

// What one job saw: its name and whether it ran on the thread that posted it.
struct JobRun {
    std::string job;
    bool onCaller;
    bool operator==(const JobRun&) const = default;
};

TEST_F(WorkerThreadTest, JobsRunOneAfterAnotherInPostedOrderOffTheCaller) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> order;
    int onCaller = 0;
    {
        WorkerThread worker;
        for (int i = 0; i < 200; ++i)
            worker.post([&, i] {
                order.push_back(i);
                onCaller += std::this_thread::get_id() == caller;
            });
    }
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(onCaller, 0);
}

TEST_F(WorkerThreadTest, DestructionWaitsForEveryJobPostedAlsoThoseNotBegun) {
    {
        WorkerThread worker;
        postHeldJob(worker, "first");
        worker.post([&] { ran.push_back("second"); });
        release.set_value();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(WorkerThreadTest, DiscardDropsTheJobsNotBegunAndTheRunningOneFinishes) {
    WorkerThread worker;
    postHeldJob(worker, "running");
    worker.post([&] { ran.push_back("queued"); });
    worker.discard();
    release.set_value();
    worker.wait();
    EXPECT_EQ(ran, (std::vector<std::string>{"running"}));
}

TEST_F(WorkerThreadTest, AnIdleWorkerEndsItsThreadAndTheNextPostStartsAnother) {
    WorkerThread worker;
    std::atomic<int> ran{0};
    EXPECT_FALSE(worker.hasThread());
    worker.post([&] { ++ran; });
    EXPECT_TRUE(worker.hasThread());
    worker.wait();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(worker.hasThread());

    // Each job posted just as the thread before finds nothing left to do, ending: none is lost.
    for (int i = 0; i < 100; ++i) {
        std::promise<void> done;
        worker.post([&] {
            ++ran;
            done.set_value();
        });
        done.get_future().wait();
    }
    worker.wait();
    EXPECT_EQ(ran, 101);
    EXPECT_FALSE(worker.hasThread());
}

TEST_F(WorkerThreadTest, AJobPostedSoonAfterTheLastFindsTheSameThread) {
    // A playing asks for more sound every few hundred milliseconds: a thread started for each request
    // would cost its caller the start every time.
    WorkerThread worker;
    for (int i = 0; i < 3; ++i) {
        std::promise<void> done;
        worker.post([&] { done.set_value(); });
        done.get_future().wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(worker.threadsStarted(), 1u);
    worker.wait();
    EXPECT_FALSE(worker.hasThread());
}

TEST_F(WorkerThreadTest, AFailedThreadStartLeavesTheJobsToTheCallerAndTheNextPostTriesAgain) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<JobRun> runs;
    auto record = [&](const char* job) { runs.push_back({job, std::this_thread::get_id() == caller}); };
    WorkerThread worker;
    platform::seams::failThreadStarts(1);
    worker.post([&] {
        record("first");
        // Posted while the caller runs the jobs: it runs after this one, still in order.
        worker.post([&] { record("posted by the first"); });
    });
    EXPECT_EQ(runs, (std::vector<JobRun>{{"first", true}, {"posted by the first", true}}));
    EXPECT_FALSE(worker.hasThread());
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].rfind("Cannot start a thread", 0), 0u) << traced[0];

    worker.post([&] { record("after"); });
    EXPECT_TRUE(worker.hasThread());
    worker.wait();
    EXPECT_EQ(runs, (std::vector<JobRun>{{"first", true}, {"posted by the first", true}, {"after", false}}));
    EXPECT_EQ(traced.size(), 1u);
}

} // namespace
