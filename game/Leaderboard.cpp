/*
 * Keeps the one registered leaderboard service, and falls back to one that does nothing while none
 * is registered.
 */
#include "game/Leaderboard.h"

namespace tessolin {

namespace {

class NoLeaderboard final : public Leaderboard {
public:
    void authenticate() override {}
    void reportScore(const std::string&, int) override {}
    void showLeaderboard(const std::string&) override {}
    // Returns handle 0, since no listener is ever kept.
    platform::ListenerId addEventListener(const std::string&, platform::Listener) override { return 0; }
    void removeEventListener(const std::string&, platform::ListenerId) override {}
};

// The slot is a function-local static, so it exists on first use whatever order statics start in.
std::shared_ptr<Leaderboard>& registered() {
    static std::shared_ptr<Leaderboard> service;
    return service;
}

} // namespace

Leaderboard& Leaderboard::current() {
    static NoLeaderboard none;
    if (registered()) return *registered();
    return none;
}

void Leaderboard::use(std::shared_ptr<Leaderboard> service) { registered() = std::move(service); }

} // namespace tessolin
