// What the game asks of a leaderboard service: sign in at the splash, show the board from the title,
// report a new best at game over. The application registers the service it has; until it does, every
// call goes nowhere, and the game never waits for an answer either way.
#pragma once

#include "platform/Event.h"
#include "platform/EventDispatcher.h"

#include <memory>
#include <optional>
#include <string>

namespace tessolin {

/// An event of a leaderboard service: a platform event with one optional text.
class GameCenterEvent : public platform::Event {
public:
    static constexpr const char* AUTH_SUCCESS = "authSuccess";
    static constexpr const char* AUTH_ALREADY = "authAlready";
    static constexpr const char* AUTH_FAILURE = "authFailure";
    static constexpr const char* SCORE_SUCCESS = "scoreSuccess";
    static constexpr const char* SCORE_FAILURE = "scoreFailure";
    static constexpr const char* ACHIEVEMENT_SUCCESS = "achievementSuccess";
    static constexpr const char* ACHIEVEMENT_FAILURE = "achievementFailure";
    static constexpr const char* ACHIEVEMENT_RESET_SUCCESS = "achievementResetSuccess";
    static constexpr const char* ACHIEVEMENT_RESET_FAILURE = "achievementResetFailure";

    /// An event of type carrying data (none for null); it neither bubbles nor can be cancelled.
    GameCenterEvent(std::string type, std::optional<std::string> data)
        : Event(std::move(type)), data(std::move(data)) {}

    /// The event's text; none for null.
    std::optional<std::string> data;
};

class Leaderboard {
public:
    virtual ~Leaderboard() = default;

    /// Asks the service to sign the player in; the outcome comes, if ever, as an event.
    virtual void authenticate() = 0;
    /// Sends score to the board leaderboardId.
    virtual void reportScore(const std::string& leaderboardId, int score) = 0;
    /// Shows the board leaderboardId.
    virtual void showLeaderboard(const std::string& leaderboardId) = 0;
    /// Registers listener for the service's events of type; returns the handle that removes it.
    virtual platform::ListenerId addEventListener(const std::string& type, platform::Listener listener) = 0;
    /// Removes the registration with that handle.
    virtual void removeEventListener(const std::string& type, platform::ListenerId listener) = 0;

    /// The registered service, or one that ignores every call when none is.
    static Leaderboard& current();
    /// Makes service the one the game calls; none goes back to ignoring every call.
    static void use(std::shared_ptr<Leaderboard> service);
};

} // namespace tessolin
