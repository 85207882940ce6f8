// A leaderboard service for tests: it writes down the board calls the game makes and passes every call
// on to the application's bridge, so that the bridge's own state still shows what the game did.
#pragma once

#include "app/GameCenter.h"
#include "game/Leaderboard.h"

#include <string>
#include <vector>

namespace test {

class RecordingLeaderboard : public tessolin::Leaderboard {
public:
    /// The board calls made, oldest first, as "reportScore Points 11" or "showLeaderboard Points".
    std::vector<std::string> calls;

    void authenticate() override { tessolin::GameCenter::authenticate(); }
    void reportScore(const std::string& leaderboardId, int score) override {
        calls.push_back("reportScore " + leaderboardId + " " + std::to_string(score));
        tessolin::GameCenter::reportScore(leaderboardId, score);
    }
    void showLeaderboard(const std::string& leaderboardId) override {
        calls.push_back("showLeaderboard " + leaderboardId);
        tessolin::GameCenter::showLeaderboard(leaderboardId);
    }
    platform::ListenerId addEventListener(const std::string& type, platform::Listener listener) override {
        return tessolin::GameCenter::addEventListener(type, std::move(listener));
    }
    void removeEventListener(const std::string& type, platform::ListenerId listener) override {
        tessolin::GameCenter::removeEventListener(type, listener);
    }
};

} // namespace test
