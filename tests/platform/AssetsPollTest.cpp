#include "platform/AssetLibrary.h"
#include "platform/Assets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

/// A library that logs its name when polled and then runs its action, if any.
class PolledLibrary : public AssetLibrary {
public:
    PolledLibrary(std::string name, std::vector<std::string>& log) : _name(std::move(name)), _log(log) {}
    void poll() override {
        _log.push_back(_name);
        if (auto run = std::exchange(action, nullptr)) run();
    }
    std::function<void()> action;

private:
    std::string _name;
    std::vector<std::string>& _log;
};

} // namespace

TEST(AssetsPoll, EveryLibraryOfThePollsStartIsPolledOnceThoughPollsChangeTheListOrPollAgain) {
    std::vector<std::string> log;
    auto a = std::make_shared<PolledLibrary>("a", log);
    auto b = std::make_shared<PolledLibrary>("b", log);
    auto c = std::make_shared<PolledLibrary>("c", log);
    Assets::registerLibrary("poll-a", a);
    Assets::registerLibrary("poll-b", b);
    a->action = [&] {
        Assets::registerLibrary("poll-b", nullptr);
        Assets::registerLibrary("poll-c", c);
        Assets::poll(); // sees the list as it is now: a (its action spent) and c
    };
    Assets::poll();
    // b was removed during the poll but had been listed when it began; c joined the nested poll only.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "c", "b"}));

    log.clear();
    Assets::poll();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    Assets::registerLibrary("poll-a", nullptr);
    Assets::registerLibrary("poll-c", nullptr);
}
