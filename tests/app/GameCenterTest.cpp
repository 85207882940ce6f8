// The local leaderboard bridge: every service call is accepted and only marks the bridge initialised;
// listeners come and go, and only events dispatched through the bridge itself reach them.
#include "app/GameCenter.h"
#include "game/Leaderboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using tessolin::GameCenter;
using tessolin::GameCenterEvent;

namespace {

// The bridge is all statics, and this fixture resets nothing on its own: tests reset or clean up
// themselves where they need to.
class GameCenterTest : public ::testing::Test {};

TEST_F(GameCenterTest, EveryServiceCallMarksTheBridgeInitialisedAndListenerCallsDoNot) {
    // Each entry pairs a name for failure messages with one service call; the two player getters
    // have no local player, so they return std::nullopt.
    const std::vector<std::pair<const char*, std::function<void()>>> serviceCalls = {
        {"initialize", [] { GameCenter::initialize(); }},
        {"authenticate", [] { GameCenter::authenticate(); }},
        {"reportScore", [] { GameCenter::reportScore("Points", 12); }},
        {"showLeaderboard", [] { GameCenter::showLeaderboard("Points"); }},
        {"reportAchievement", [] { GameCenter::reportAchievement("first", 50.0, true); }},
        {"showAchievements", [] { GameCenter::showAchievements(); }},
        {"resetAchievements", [] { GameCenter::resetAchievements(); }},
        {"getPlayerName", [] { EXPECT_EQ(GameCenter::getPlayerName(), std::nullopt); }},
        {"getPlayerID", [] { EXPECT_EQ(GameCenter::getPlayerID(), std::nullopt); }},
    };
    for (const auto& [name, call] : serviceCalls) {
        // Resetting first makes each call start from an uninitialised bridge, so a previous entry
        // cannot make it pass.
        GameCenter::reset();
        auto id = GameCenter::addEventListener(GameCenterEvent::AUTH_SUCCESS, [](platform::Event&) {});
        EXPECT_TRUE(GameCenter::hasEventListener(GameCenterEvent::AUTH_SUCCESS));
        GameCenter::removeEventListener(GameCenterEvent::AUTH_SUCCESS, id);
        // Notifying listeners, like adding and removing them, must leave initialized false.
        GameCenter::notifyListeners(platform::Dynamic(1));
        // The bridge reports itself unavailable.
        EXPECT_FALSE(GameCenter::get_available());
        EXPECT_FALSE(GameCenter::initialized) << name << ": listener calls leave the bridge alone";
        call();
        EXPECT_TRUE(GameCenter::initialized) << name;
        // A second call keeps the bridge initialised and does not fail.
        call();
        EXPECT_TRUE(GameCenter::initialized) << name << " stays initialised";
    }
}

TEST_F(GameCenterTest, TheGameReachesTheBridgeOnlyOnceItIsRegistered) {
    // With no service given to the leaderboard, the game's calls reach no bridge.
    tessolin::Leaderboard::use(nullptr);
    tessolin::Leaderboard::current().reportScore("Points", 11);
    // An add with no service returns listener id 0 and registers nothing.
    EXPECT_EQ(tessolin::Leaderboard::current().addEventListener("authSuccess", [](platform::Event&) {}), 0u);
    EXPECT_FALSE(GameCenter::initialized) << "no service registered: the game's calls go nowhere";
    EXPECT_FALSE(GameCenter::hasEventListener("authSuccess"));

    // Once registered, the leaderboard's current service is this bridge, and listeners and calls
    // are forwarded to it.
    GameCenter::registerWithGame();
    tessolin::Leaderboard& board = tessolin::Leaderboard::current();
    auto id = board.addEventListener(GameCenterEvent::AUTH_SUCCESS, [](platform::Event&) {});
    EXPECT_TRUE(GameCenter::hasEventListener("authSuccess"));
    // A call through the leaderboard initialises the bridge just as a direct call does.
    board.showLeaderboard("Points");
    EXPECT_TRUE(GameCenter::initialized);
    board.removeEventListener(GameCenterEvent::AUTH_SUCCESS, id);
    EXPECT_FALSE(GameCenter::hasEventListener("authSuccess"));
    // Clearing the service again leaves the shared leaderboard as it was found for later tests.
    tessolin::Leaderboard::use(nullptr);
}

TEST_F(GameCenterTest, SignInSendsNoEventAndListenersCanBeRemoved) {
    int heard = 0;
    auto success = GameCenter::addEventListener(GameCenterEvent::AUTH_SUCCESS, [&](platform::Event&) { ++heard; });
    auto failure = GameCenter::addEventListener(GameCenterEvent::AUTH_FAILURE, [&](platform::Event&) { ++heard; });
    // authenticate does not dispatch success or failure, so neither listener runs.
    GameCenter::authenticate();
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(GameCenter::hasEventListener("authSuccess"));
    EXPECT_TRUE(GameCenter::hasEventListener("authFailure"));
    GameCenter::removeEventListener(GameCenterEvent::AUTH_SUCCESS, success);
    GameCenter::removeEventListener(GameCenterEvent::AUTH_FAILURE, failure);
    EXPECT_FALSE(GameCenter::hasEventListener("authSuccess"));
    EXPECT_FALSE(GameCenter::hasEventListener("authFailure"));
}

TEST_F(GameCenterTest, AnEventDispatchedThroughTheBridgeReachesItsListenersWithItsData) {
    std::vector<std::optional<std::string>> received;
    // Only SCORE_SUCCESS is listened to; the cast holds because only GameCenterEvent objects are
    // dispatched in this test.
    GameCenter::addEventListener(GameCenterEvent::SCORE_SUCCESS, [&](platform::Event& e) {
        received.push_back(static_cast<GameCenterEvent&>(e).data);
    });
    GameCenterEvent withData(GameCenterEvent::SCORE_SUCCESS, "Points");
    GameCenterEvent withoutData(GameCenterEvent::SCORE_SUCCESS, std::nullopt);
    GameCenterEvent other(GameCenterEvent::SCORE_FAILURE, "Points");
    EXPECT_TRUE(GameCenter::dispatchEvent(withData));
    EXPECT_TRUE(GameCenter::dispatchEvent(withoutData));
    // dispatchEvent returns true for the other type too, even though no listener of that type
    // hears it.
    EXPECT_TRUE(GameCenter::dispatchEvent(other));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "Points");
    EXPECT_EQ(received[1], std::nullopt);
    // Events of the bridge are made with no bubbling and not cancelable.
    EXPECT_FALSE(withData.bubbles);
    EXPECT_FALSE(withData.cancelable);
}

// The type constants must match these exact strings, since the leaderboard tests above look
// listeners up by the string.
TEST(GameCenterEventTest, TypeNames) {
    EXPECT_STREQ(GameCenterEvent::AUTH_SUCCESS, "authSuccess");
    EXPECT_STREQ(GameCenterEvent::AUTH_ALREADY, "authAlready");
    EXPECT_STREQ(GameCenterEvent::AUTH_FAILURE, "authFailure");
    EXPECT_STREQ(GameCenterEvent::SCORE_SUCCESS, "scoreSuccess");
    EXPECT_STREQ(GameCenterEvent::SCORE_FAILURE, "scoreFailure");
    EXPECT_STREQ(GameCenterEvent::ACHIEVEMENT_SUCCESS, "achievementSuccess");
    EXPECT_STREQ(GameCenterEvent::ACHIEVEMENT_FAILURE, "achievementFailure");
    EXPECT_STREQ(GameCenterEvent::ACHIEVEMENT_RESET_SUCCESS, "achievementResetSuccess");
    EXPECT_STREQ(GameCenterEvent::ACHIEVEMENT_RESET_FAILURE, "achievementResetFailure");
}

} // namespace
