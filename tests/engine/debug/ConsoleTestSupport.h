// Shared fixtures of the console tests: a headless stage with an engine whose logical size is the
// window's (one logical unit per pixel unless a test asks otherwise), a current scene, the test fonts,
// stand-in images for the console's icons, and a console subclass whose state the tests may read.
#pragma once

#include "../EngineTestSupport.h"

#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/debug/Console.h"
#include "engine/debug/LayerList.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "platform/BitmapData.h"
#include "platform/Headless.h"
#include "platform/Stage.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace consoletest {

using namespace quarrow;

/// An engine that counts its updates and renders.
class CountingEngine : public Engine {
public:
    using Engine::Engine;
    void update() override {
        ++updates;
        Engine::update();
    }
    void render() override {
        ++renders;
        Engine::render();
    }
    int updates = 0;
    int renders = 0;
};

/// A console whose inner state the tests read.
class OpenConsole : public Console {
public:
    using Console::_back;
    using Console::_bmpLogo;
    using Console::_butDebug;
    using Console::_butOutput;
    using Console::_butPause;
    using Console::_butPlay;
    using Console::_butRead;
    using Console::_butStep;
    using Console::_debRead;
    using Console::_debReadText0;
    using Console::_debReadText1;
    using Console::_debug;
    using Console::_dragging;
    using Console::_enabled;
    using Console::_entRead;
    using Console::_entReadText;
    using Console::_entScreen;
    using Console::_entSelect;
    using Console::_fpsInfo;
    using Console::_fpsInfoText0;
    using Console::_fpsInfoText1;
    using Console::_fpsRead;
    using Console::_fpsReadText;
    using Console::_layerList;
    using Console::_logBar;
    using Console::_logBarGlobal;
    using Console::_logHeight;
    using Console::_logLines;
    using Console::_logRead;
    using Console::_logReadText0;
    using Console::_logReadText1;
    using Console::_logScroll;
    using Console::_memReadText;
    using Console::_panning;
    using Console::_paused;
    using Console::_scrolling;
    using Console::_selecting;
    using Console::_sprite;
    using Console::_visible;

    /// What the memory read-out is told is in use.
    double bytesInUse = 1572864;

protected:
    double totalMemory() const override { return bytesInUse; }
};

/// The entities of a console list that are still alive, in order.
inline std::vector<Entity*> alive(const std::vector<std::weak_ptr<Entity>>& list) {
    std::vector<Entity*> out;
    for (const auto& ref : list)
        if (auto e = ref.lock()) out.push_back(e.get());
    return out;
}

/// The colours (0xRRGGBB) of everything a drawing holds.
inline std::set<std::uint32_t> colours(const platform::Graphics& graphics) {
    std::set<std::uint32_t> out;
    for (const platform::DrawBatch& batch : graphics.batches())
        for (const platform::Vertex& v : batch.vertices)
            out.insert(static_cast<std::uint32_t>(v.r * 255 + 0.5) << 16 |
                       static_cast<std::uint32_t>(v.g * 255 + 0.5) << 8 |
                       static_cast<std::uint32_t>(v.b * 255 + 0.5));
    return out;
}

class ConsoleTest : public enginetest::CleanEngineState {
protected:
    void SetUp() override {
        CleanEngineState::SetUp();
        test::registerTestFonts();
        // Stand-ins of the console's images: 20-pixel buttons and icons, a 64-pixel logo.
        for (const char* name : {"console_debug", "console_output", "console_play", "console_pause",
                                 "console_step", "console_visible", "console_hidden"})
            images[std::string("graphics/debug/") + name + ".png"] =
                std::make_shared<platform::BitmapData>(20, 20, true, 0xFFC0C0C0);
        images["graphics/debug/console_logo.png"] =
            std::make_shared<platform::BitmapData>(64, 64, true, 0xFF808080);
        QRW::bitmapLoader = [this](const std::string& name) -> std::shared_ptr<platform::BitmapData> {
            auto it = images.find(name);
            return it == images.end() ? nullptr : it->second;
        };
    }
    void TearDown() override {
        console.reset();
        QRW::_console.reset();
        engine.reset();
        scene.reset();
        CleanEngineState::TearDown();
    }

    /// A window of that size with an engine of the same logical size and an empty current scene.
    void startEngine(int windowWidth = 320, int windowHeight = 568, int width = 0, int height = 0) {
        platform::Headless::start(windowWidth, windowHeight, nullptr);
        engine = std::make_shared<CountingEngine>(width, height);
        engine->attach();
        scene = std::make_shared<enginetest::OpenScene>();
        QRW::set_scene(scene);
        platform::Headless::step();
    }
    /// startEngine, then an enabled console of the readable kind installed as the engine's console.
    void startConsole(int windowWidth = 320, int windowHeight = 568, int width = 0, int height = 0) {
        startEngine(windowWidth, windowHeight, width, height);
        console = std::make_shared<OpenConsole>();
        QRW::_console = console;
        console->enable();
        platform::Headless::step();
    }
    /// An entity in the current scene at (x, y) with a box w × h centred on its position.
    std::shared_ptr<Entity> addEntity(double x, double y, int w = 10, int h = 10, int layer = 0) {
        auto e = std::make_shared<Entity>(x, y);
        e->setHitbox(w, h, w / 2, h / 2);
        e->set_layer(layer);
        scene->add(e);
        return e;
    }
    /// Taps a key during one frame (letters with their character, as the keyboard sends them).
    static void tap(int key) {
        int charCode = key >= Key::A && key <= Key::Z ? key + 32 : 0;
        platform::Headless::keyDown(key, charCode);
        platform::Headless::step();
        platform::Headless::keyUp(key, charCode);
        platform::Headless::step();
    }
    /// Presses at (x, y) for one frame and releases at (toX, toY) in the next; a third frame follows.
    static void drag(double x, double y, double toX, double toY) {
        platform::Headless::mouseDown(x, y);
        platform::Headless::step();
        platform::Headless::mouseMove(toX, toY);
        platform::Headless::step();
        platform::Headless::mouseUp(toX, toY);
        platform::Headless::step();
    }
    /// Pauses the console with the toggle key (into the mode it was last in).
    void pauseWithKey() { tap(Key::TILDE); }

    std::unordered_map<std::string, std::shared_ptr<platform::BitmapData>> images;
    std::shared_ptr<CountingEngine> engine;
    std::shared_ptr<enginetest::OpenScene> scene;
    std::shared_ptr<OpenConsole> console;
};

} // namespace consoletest
