// A stage with a touch screen and Input enabled on it, driven by short scripts of fingers and steps:
// "B<id>@x,y" a finger touching down, "M<id>@x,y" moving, "E<id>" lifting (window pixels), "S" a step of
// stepSeconds, "S<seconds>" a step of that length ("S0" one with no time). A step delivers the events
// injected since the last one, as a frame would, and then runs Input::update with QRW::elapsed set.
#pragma once

#include "EngineTestSupport.h"

#include "engine/QRW.h"
#include "engine/utils/Input.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

#include <sstream>
#include <string>

namespace enginetest {

class TouchScript : public CleanEngineState {
protected:
    void SetUp() override {
        CleanEngineState::SetUp();
        platform::Headless::start(320, 568, nullptr);
        platform::Headless::touchScreen(true);
        quarrow::QRW::stage = platform::Lib::stage();
        quarrow::Input::enable();
    }

    /// Delivers what was injected since the last step, without a step: what the frame's code would see.
    static void deliver() { platform::Headless::step(); }

    /// One step of the given length: the events first, then the per-step update.
    static void step(double seconds) {
        deliver();
        quarrow::QRW::elapsed = seconds;
        quarrow::Input::update();
    }

    /// Runs a script, then delivers what is still pending.
    void run(const std::string& script) {
        std::istringstream in(script);
        std::string token;
        while (in >> token) {
            char what = token[0];
            if (what == 'S') {
                step(token.size() > 1 ? std::stod(token.substr(1)) : stepSeconds);
                continue;
            }
            int id = std::stoi(token.substr(1));
            double x = 0, y = 0;
            if (auto at = token.find('@'); at != std::string::npos) {
                auto comma = token.find(',', at);
                x = std::stod(token.substr(at + 1, comma - at - 1));
                y = std::stod(token.substr(comma + 1));
            }
            if (what == 'B')
                platform::Headless::touchBegin(id, x, y);
            else if (what == 'M')
                platform::Headless::touchMove(id, x, y);
            else if (what == 'E')
                platform::Headless::touchEnd(id, x, y);
            else
                ADD_FAILURE() << "bad token " << token;
        }
        deliver();
    }

    double stepSeconds = 1.0 / 60;
};

} // namespace enginetest
