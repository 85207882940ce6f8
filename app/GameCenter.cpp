#include "app/GameCenter.h"

#include <memory>

namespace tessolin {

namespace {
// Made on first use, so that no other static's start-up depends on it.
std::unique_ptr<platform::EventDispatcher>& storage() {
    static std::unique_ptr<platform::EventDispatcher> dispatcher = std::make_unique<platform::EventDispatcher>();
    return dispatcher;
}
} // namespace

platform::EventDispatcher& GameCenter::dispatcher() { return *storage(); }

void GameCenter::initialize() {
    if (!initialized) initialized = true;
}

void GameCenter::authenticate() { initialize(); }

void GameCenter::reportScore(const std::string& leaderboardId, int score) {
    initialize();
    leaderboardCalls.push_back("reportScore " + leaderboardId + " " + std::to_string(score));
}

void GameCenter::showLeaderboard(const std::string& leaderboardId) {
    initialize();
    leaderboardCalls.push_back("showLeaderboard " + leaderboardId);
}

void GameCenter::reportAchievement(const std::string&, double, bool) { initialize(); }

void GameCenter::showAchievements() { initialize(); }

void GameCenter::resetAchievements() { initialize(); }

std::optional<std::string> GameCenter::getPlayerName() {
    initialize();
    return std::nullopt;
}

std::optional<std::string> GameCenter::getPlayerID() {
    initialize();
    return std::nullopt;
}

void GameCenter::notifyListeners(const platform::Dynamic&) {}

platform::ListenerId GameCenter::addEventListener(const std::string& type, platform::Listener listener,
                                                  bool useCapture, int priority, bool) {
    return dispatcher().addEventListener(type, std::move(listener), useCapture, priority);
}

void GameCenter::removeEventListener(const std::string& type, platform::ListenerId listener) {
    dispatcher().removeEventListener(type, listener);
}

bool GameCenter::dispatchEvent(platform::Event& event) { return dispatcher().dispatchEvent(event); }

bool GameCenter::hasEventListener(const std::string& type) { return dispatcher().hasEventListener(type); }

void GameCenter::reset() {
    initialized = false;
    leaderboardCalls.clear();
    storage() = std::make_unique<platform::EventDispatcher>();
}

} // namespace tessolin
