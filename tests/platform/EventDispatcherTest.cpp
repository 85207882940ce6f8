/*
 * These tests drive one EventDispatcher through a fixture whose listeners append their names to a
 * shared log, so each expectation compares the order in which listeners ran. They cover priority
 * order, removal matched by type, phase and handle, willTrigger, listeners added or removed
 * mid-dispatch, nested dispatches, stopImmediatePropagation, target fields with preventDefault,
 * and a dispatcher destroyed by its own listener.
 */
#include "platform/EventDispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

/// A dispatcher with a log that listeners write their names into.
struct DispatcherFixture : ::testing::Test {
    EventDispatcher dispatcher;
    std::vector<std::string> log;

    // Registers a non-capture listener that logs its name; the lambda captures this, so dispatches
    // must happen while the fixture lives.
    ListenerId listen(const std::string& name, int priority = 0, const std::string& type = "ping") {
        return dispatcher.addEventListener(
            type, [this, name](Event&) { log.push_back(name); }, false, priority);
    }
    void ping() {
        Event event("ping");
        dispatcher.dispatchEvent(event);
    }
};

} // namespace

// Expected order: both priority-5 listeners in registration order, then "a" and "b" at 0, then
// "low" at -1; the "pong" listener never runs despite priority 100.
TEST_F(DispatcherFixture, HigherPriorityFirstAndRegistrationOrderWithinAPriority) {
    listen("a");
    listen("high", 5);
    listen("b");
    listen("low", -1);
    listen("high2", 5);
    listen("other type", 100, "pong");
    ping();
    EXPECT_EQ(log, (std::vector<std::string>{"high", "high2", "a", "b", "low"}));
}

TEST_F(DispatcherFixture, HandlesAreUniqueAndRemoveOnlyTheirRegistration) {
    std::set<ListenerId> ids;
    for (int i = 0; i < 5; ++i)
        ids.insert(listen("x" + std::to_string(i)));
    EXPECT_EQ(ids.size(), 5u);
    // No handle is 0, so 0 can stand for an unset handle, as the mid-dispatch test does.
    EXPECT_EQ(ids.count(0), 0u);

    ListenerId a = listen("a");
    dispatcher.removeEventListener("pong", a);       // wrong type: ignored
    dispatcher.removeEventListener("ping", a, true); // wrong phase: ignored
    dispatcher.removeEventListener("ping", 0);       // unknown: ignored
    log.clear();
    ping();
    // All six listeners share priority 0 and "a" was registered last, so it logs last while the
    // mismatched removals leave it in place.
    EXPECT_EQ(log.back(), "a");
    dispatcher.removeEventListener("ping", a);
    log.clear();
    ping();
    // Only the five "x" listeners remain once "a" is removed with the matching type and phase.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_TRUE(dispatcher.hasEventListener("ping"));
    EXPECT_FALSE(dispatcher.hasEventListener("pong"));
}

TEST_F(DispatcherFixture, WillTriggerAnswersForTheObjectItselfWithoutADisplayList) {
    EXPECT_FALSE(dispatcher.willTrigger("ping"));
    ListenerId id = listen("a");
    // The third argument registers for the capture phase, which still makes willTrigger true
    // without a display list.
    ListenerId captured = dispatcher.addEventListener(
        "ping", [](Event&) {}, true);
    EXPECT_TRUE(dispatcher.willTrigger("ping"));
    EXPECT_FALSE(dispatcher.willTrigger("pong"));
    dispatcher.removeEventListener("ping", id);
    EXPECT_TRUE(dispatcher.willTrigger("ping")) << "a capture registration still counts";
    // Removal must name the capture phase too, or this registration would stay.
    dispatcher.removeEventListener("ping", captured, true);
    EXPECT_FALSE(dispatcher.willTrigger("ping"));
}

TEST_F(DispatcherFixture, RemovalAndAdditionDuringADispatch) {
    ListenerId second = 0;
    ListenerId self = 0;
    // self and second are captured by reference, so the lambda reads the handles assigned after
    // registration.
    self = dispatcher.addEventListener("ping", [&](Event&) {
        log.push_back("first");
        dispatcher.removeEventListener("ping", self); // removing itself is safe
        dispatcher.removeEventListener("ping", second);
        listen("added");
    });
    second = listen("second");
    listen("third");
    ping();
    // The removed listener is skipped at once; the added one waits for the next dispatch.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    ping();
    // "first" removed itself and "second" was removed, so "third" runs, then "added", registered
    // last.
    EXPECT_EQ(log, (std::vector<std::string>{"third", "added"}));
}

TEST_F(DispatcherFixture, ADispatchFromAListenerRunsOnItsOwnAndTheOuterOneGoesOn) {
    bool nested = false;
    dispatcher.addEventListener("ping", [&](Event&) {
        log.push_back("ping 1");
        Event pong("pong");
        dispatcher.dispatchEvent(pong);
        // std::exchange returns the old false and sets nested, so only the first run re-dispatches
        // ping; without it the nesting never ends.
        if (!std::exchange(nested, true)) ping(); // the same type again, once
    });
    listen("ping 2");
    listen("pong 1", 0, "pong");
    listen("pong 2", 0, "pong");
    listen("pong 3", 0, "pong");
    ping();
    // Each pong dispatch finishes inside "ping 1"; the inner ping runs fully, including "ping 2",
    // before the outer one resumes with its "ping 2".
    EXPECT_EQ(log, (std::vector<std::string>{"ping 1", "pong 1", "pong 2", "pong 3", // the outer ping's first
                                             "ping 1", "pong 1", "pong 2", "pong 3", "ping 2", // the inner ping
                                             "ping 2"}));
}

TEST_F(DispatcherFixture, StopImmediatePropagationSkipsTheRemainingListeners) {
    // Priority 1 runs before the stopper; "never" shares the stopper's priority but was registered
    // after it.
    listen("first", 1);
    dispatcher.addEventListener("ping", [&](Event& e) {
        log.push_back("stopper");
        e.stopImmediatePropagation();
    });
    listen("never");
    ping();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "stopper"}));
}

TEST_F(DispatcherFixture, TargetsArePassedAndPreventDefaultIsReported) {
    EventDispatcher* seenTarget = nullptr;
    EventDispatcher* seenCurrent = nullptr;
    dispatcher.addEventListener("ping", [&](Event& e) {
        seenTarget = e.target;
        seenCurrent = e.currentTarget;
        e.preventDefault();
    });
    Event plain("ping");
    EXPECT_TRUE(dispatcher.dispatchEvent(plain)); // not cancelable: preventDefault does nothing
    EXPECT_EQ(seenTarget, &dispatcher);
    EXPECT_EQ(seenCurrent, &dispatcher);
    Event cancelable("ping", false, true);
    // dispatchEvent returns false here because preventDefault took effect on a cancelable event.
    EXPECT_FALSE(dispatcher.dispatchEvent(cancelable));
}

TEST(EventDispatcher, ADispatcherDestroyedByItsListenerEndsTheDispatchSafely) {
    auto owner = std::make_unique<EventDispatcher>();
    int calls = 0;
    owner->addEventListener("ping", [&](Event&) {
        ++calls;
        // Resetting destroys the dispatcher while its dispatchEvent is still on the stack.
        owner.reset();
    });
    owner->addEventListener("ping", [&](Event&) { ++calls; });
    Event event("ping");
    owner->dispatchEvent(event);
    EXPECT_EQ(owner, nullptr);
    // The second listener was still registered when the dispatch began, so it runs; no memory is
    // touched after the dispatcher went away (ASan checks this).
    EXPECT_EQ(calls, 2);
}
