// The leaderboard and achievement bridge. This platform has no such service, so every service call only
// marks the bridge as initialised and returns; no event is ever sent by the bridge itself. Listeners can
// still be registered, removed and reached through dispatchEvent, as a platform with a service would. The
// game reaches the bridge through its Leaderboard interface, which registerWithGame connects.
#pragma once

#include "game/Leaderboard.h"
#include "platform/Dynamic.h"
#include "platform/Event.h"
#include "platform/EventDispatcher.h"

#include <optional>
#include <string>

namespace tessolin {

class GameCenter {
public:
    GameCenter() = delete;

    /// Set by the first service call; nothing depends on it here.
    static inline bool initialized = false;
    /// Carries the bridge's listeners.
    static platform::EventDispatcher& dispatcher();
    /// Whether a service is available: never on this platform.
    static bool get_available() { return false; }

    /// Marks the bridge initialised.
    static void initialize();
    /// As initialize; no sign-in happens and no event follows.
    static void authenticate();
    /// As initialize; nothing is sent.
    static void reportScore(const std::string& leaderboardId, int score);
    /// As initialize; nothing is shown.
    static void showLeaderboard(const std::string& leaderboardId);
    /// As initialize; nothing is sent.
    static void reportAchievement(const std::string& achievementId, double percentComplete, bool showCompletion);
    /// As initialize; nothing is shown.
    static void showAchievements();
    /// As initialize; nothing is reset.
    static void resetAchievements();
    /// As initialize; there is no player: none.
    static std::optional<std::string> getPlayerName();
    /// As initialize; there is no player: none.
    static std::optional<std::string> getPlayerID();
    /// Does nothing; a service would report through it.
    static void notifyListeners(const platform::Dynamic& value);

    /// Registers listener for type on the dispatcher (a weak reference is meaningless here and ignored);
    /// returns the handle that removes it.
    static platform::ListenerId addEventListener(const std::string& type, platform::Listener listener,
                                                 bool useCapture = false, int priority = 0,
                                                 bool useWeakReference = false);
    /// Removes the registration with that handle.
    static void removeEventListener(const std::string& type, platform::ListenerId listener);
    /// Sends event to the listeners of its type; false when one prevented the default.
    static bool dispatchEvent(platform::Event& event);
    /// Whether a listener of type is registered.
    static bool hasEventListener(const std::string& type);

    /// Makes the bridge the leaderboard service the game calls.
    static void registerWithGame();

    /// Back to the start-up state: not initialised, no listeners (tests only).
    static void reset();
};

} // namespace tessolin
