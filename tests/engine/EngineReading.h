// The whole path from the platform's input, injected between frames, to what a scene reads during the
// engine's frame: an engine attached to a headless 320 × 568 window showing the 1242 × 2208 game, and a
// scene that notes at each of its updates what the game would read.
#pragma once

#include "EngineTestSupport.h"

#include "engine/Engine.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "platform/Headless.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

class EngineReading : public CleanEngineState {
protected:
    /// A scene that notes what read gives at each of its updates.
    class ReadingScene : public quarrow::Scene {
    public:
        explicit ReadingScene(std::function<std::string()> read) : _read(std::move(read)) {}
        void update() override {
            Scene::update();
            seen.push_back(_read());
        }
        std::vector<std::string> seen;

    private:
        std::function<std::string()> _read;
    };

    /// Attaches the engine to the running headless stage and shows a reading scene; the frame that
    /// shows it is not among those seen.
    void startReading(std::function<std::string()> read) {
        engine = std::make_shared<quarrow::Engine>(1242, 2208);
        engine->attach();
        scene = std::make_shared<ReadingScene>(std::move(read));
        quarrow::QRW::set_scene(scene);
        platform::Headless::step();
        scene->seen.clear();
    }
    void TearDown() override {
        engine.reset();
        CleanEngineState::TearDown();
    }

    std::shared_ptr<quarrow::Engine> engine;
    std::shared_ptr<ReadingScene> scene;
};

} // namespace enginetest
