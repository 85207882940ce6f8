// Sounds that play nothing and write down what they were asked to do, so that a test states which
// sounds a move made and in what order.
#pragma once

#include "engine/utils/Sfx.h"

#include <string>
#include <utility>
#include <vector>

namespace gametest {

/// One sound call as the recorders saw it.
struct SoundCall {
    std::string sound;
    std::string action; // "play" or "stop"
    double volume = 1;
    bool operator==(const SoundCall&) const = default;
};

/// A sound effect that plays nothing and writes down what it was asked to do.
class RecordingSfx : public quarrow::Sfx {
public:
    RecordingSfx(std::string name, std::vector<SoundCall>* log) : Sfx(std::string()), _name(std::move(name)), _log(log) {}
    void play(double volume = 1, double = 0, bool = false) override { _log->push_back({_name, "play", volume}); }
    bool stop() override {
        _log->push_back({_name, "stop", 1});
        return false;
    }

private:
    std::string _name;
    std::vector<SoundCall>* _log;
};

} // namespace gametest
