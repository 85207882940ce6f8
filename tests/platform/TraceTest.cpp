// Traces: written as "file:line: message" to standard output, or handed to the sink that captures them
// (the debug console's). Any thread may trace; the sink is only ever called on the thread that set it.
#include "platform/Assets.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// A sink that notes each trace as "message@line" and whether it was called on the thread that set it.
struct NotingSink {
    std::vector<std::string> got;
    bool onSinkThread = true;
    std::thread::id sinkThread = std::this_thread::get_id();

    TraceSink sink() {
        return [this](const char*, int line, const std::string& message) {
            got.push_back(message + "@" + std::to_string(line));
            onSinkThread = onSinkThread && std::this_thread::get_id() == sinkThread;
        };
    }
};

void traceOnAnotherThread(int line, const std::string& message) {
    std::thread([&] { trace("Loader.cpp", line, message); }).join();
}

class Trace : public ::testing::Test {};

TEST_F(Trace, WritesFileLineAndMessage) {
    ::testing::internal::CaptureStdout();
    trace("Main.cpp", 42, "hello");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Main.cpp:42: hello\n");
}

TEST_F(Trace, TheLibrariesTracesNameTheirSourceFileFromTheRepositoryRoot) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(Assets::getBytes("no/such/asset.bin"));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("platform/Assets.cpp:", 0), 0u) << printed;
}

TEST_F(Trace, TracesFromOtherThreadsReachTheSinkOnItsOwnThreadInTheOrderMade) {
    NotingSink noting;
    setTraceSink(noting.sink());
    traceOnAnotherThread(1, "from the loader");
    traceOnAnotherThread(2, "again");
    EXPECT_TRUE(noting.got.empty()) << "kept for the sink's thread";
    trace("Main.cpp", 3, "on the sink's thread");
    EXPECT_EQ(noting.got,
              (std::vector<std::string>{"from the loader@1", "again@2", "on the sink's thread@3"}));
    EXPECT_TRUE(noting.onSinkThread);
}

TEST_F(Trace, TheEventLoopAndTheSinksEndHandOverWhatOtherThreadsTraced) {
    NotingSink noting;
    setTraceSink(noting.sink());
    Headless::start(320, 568, [] {});
    traceOnAnotherThread(1, "handed over by the loop");
    Headless::step();
    EXPECT_EQ(noting.got, (std::vector<std::string>{"handed over by the loop@1"}));
    traceOnAnotherThread(2, "made for the sink that goes");
    ::testing::internal::CaptureStdout();
    setTraceSink(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(noting.got,
              (std::vector<std::string>{"handed over by the loop@1", "made for the sink that goes@2"}));
    EXPECT_TRUE(noting.onSinkThread);
}

TEST_F(Trace, TracesFromManyThreadsWhileTheSinkComesAndGoesAreEachWrittenOnce) {
    constexpr int THREADS = 4;
    constexpr int EACH = 200;
    NotingSink noting;
    ::testing::internal::CaptureStdout();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < EACH; ++i)
                trace("Loader.cpp", t * EACH + i, "line");
        });
    go = true;
    for (int round = 0; round < 100; ++round) {
        setTraceSink(round % 2 ? nullptr : noting.sink());
        deliverTraces();
    }
    for (std::thread& thread : threads)
        thread.join();
    setTraceSink(nullptr);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    std::vector<int> lines;
    for (const std::string& got : noting.got)
        lines.push_back(std::stoi(got.substr(got.find('@') + 1)));
    for (std::size_t at = 0; (at = printed.find("Loader.cpp:", at)) != std::string::npos; at += 11)
        lines.push_back(std::stoi(printed.substr(at + 11)));
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), std::size_t(THREADS * EACH));
    for (int i = 0; i < THREADS * EACH; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(noting.onSinkThread);
}

} // namespace
