/*
 * Forwards a leaderboard bridge's requests to calls that only set the initialized flag: scores,
 * leaderboards and achievements go nowhere, and the player getters answer nullopt. Listeners live
 * on one dispatcher made on first use. reset clears the flag and swaps in a fresh dispatcher,
 * dropping every listener. registerWithGame hands the game a stateless Leaderboard adapter whose
 * methods call these statics.
 */
#include "app/GameCenter.h"

#include <memory>

namespace tessolin {

namespace {
// Made on first use, so that no other static's start-up depends on it.
std::unique_ptr<platform::EventDispatcher>& storage() {
    // Held through a unique_ptr so that reset can replace it; dispatcher() dereferences it at each
    // call, so calls after a reset reach the new one.
    static std::unique_ptr<platform::EventDispatcher> dispatcher = std::make_unique<platform::EventDispatcher>();
    return dispatcher;
}

// The game's view of the bridge.
class GameCenterLeaderboard final : public Leaderboard {
public:
    void authenticate() override { GameCenter::authenticate(); }
    void reportScore(const std::string& leaderboardId, int score) override {
        GameCenter::reportScore(leaderboardId, score);
    }
    void showLeaderboard(const std::string& leaderboardId) override { GameCenter::showLeaderboard(leaderboardId); }
    // The capture, priority and last flag take GameCenter's defaults.
    platform::ListenerId addEventListener(const std::string& type, platform::Listener listener) override {
        return GameCenter::addEventListener(type, std::move(listener));
    }
    void removeEventListener(const std::string& type, platform::ListenerId listener) override {
        GameCenter::removeEventListener(type, listener);
    }
};
} // namespace

platform::EventDispatcher& GameCenter::dispatcher() { return *storage(); }

void GameCenter::initialize() {
    // Set to true here; only reset clears it.
    if (!initialized) initialized = true;
}

void GameCenter::authenticate() { initialize(); }

void GameCenter::reportScore(const std::string&, int) {
    initialize();
}

void GameCenter::showLeaderboard(const std::string&) {
    initialize();
}

void GameCenter::reportAchievement(const std::string&, double, bool) { initialize(); }

void GameCenter::showAchievements() { initialize(); }

void GameCenter::resetAchievements() { initialize(); }

std::optional<std::string> GameCenter::getPlayerName() {
    initialize();
    // No player is ever known, so the name and the id are always nullopt.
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

void GameCenter::registerWithGame() { Leaderboard::use(std::make_shared<GameCenterLeaderboard>()); }

void GameCenter::reset() {
    initialized = false;
    // Listeners added before the reset go with the old dispatcher.
    storage() = std::make_unique<platform::EventDispatcher>();
}

} // namespace tessolin
