// Shared fixtures of the engine tests: a clean QRW on the test clock, and spies that record what the
// engine and scenes do to them.
#pragma once

#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "platform/Lib.h"
#include "support/Reset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace enginetest {

/// Every engine test starts from the start-up values of QRW and a manual clock at 0.
class CleanEngineState : public ::testing::Test {
protected:
    void SetUp() override { platform::Clock::useTestClock(0); }
};

/// A clean QRW that counts time in frames (QRW::fixed), as the tween tests step it.
class FixedFrameTest : public ::testing::Test {
protected:
    void SetUp() override { quarrow::QRW::fixed = true; }
};

/// A list of what happened, in order.
using CallLog = std::vector<std::string>;

/// An entity that logs its hooks under its own label.
class SpyEntity : public quarrow::Entity {
public:
    explicit SpyEntity(CallLog* log = nullptr, std::string label = "e") : _log(log), _label(std::move(label)) {}
    void added() override { note("added"); if (onAdded) onAdded(); }
    void removed() override { note("removed"); if (onRemoved) onRemoved(); }
    void update() override { ++updates; note("update"); }
    int updates = 0;
    std::function<void()> onAdded;
    std::function<void()> onRemoved;

private:
    void note(const std::string& what) { if (_log) _log->push_back(_label + "." + what); }
    CallLog* _log;
    std::string _label;
};

/// A graphic that counts updates and records the arguments of its draws.
class SpyGraphic : public quarrow::Graphic {
public:
    void update() override { ++updates; }
    void render(platform::BitmapData& target, const platform::Point& point, const platform::Point& camera) override {
        ++renders;
        lastTarget = &target;
        lastPoint = point;
        lastCamera = camera;
    }
    void renderAtlas(int layer, const platform::Point& point, const platform::Point& camera) override {
        ++atlasRenders;
        lastLayer = layer;
        lastPoint = point;
        lastCamera = camera;
    }
    int updates = 0;
    int renders = 0;
    int atlasRenders = 0;
    platform::BitmapData* lastTarget = nullptr;
    int lastLayer = 0;
    platform::Point lastPoint;
    platform::Point lastCamera;
};

/// A scene whose registries the tests may read.
class OpenScene : public quarrow::Scene {
public:
    using Scene::_add;
    using Scene::_classCount;
    using Scene::_entityNames;
    using Scene::_layerDisplay;
    using Scene::_layerList;
    using Scene::_layers;
    using Scene::_recycled;
    using Scene::_remove;
    using Scene::_types;
    using Scene::_update;

    /// The entities of a list, head to tail.
    static std::vector<quarrow::Entity*> members(const quarrow::EntityList& list) {
        std::vector<quarrow::Entity*> out;
        for (quarrow::Entity& e : list) out.push_back(&e);
        return out;
    }
    std::vector<quarrow::Entity*> layer(int n) const {
        auto it = _layers.find(n);
        return it == _layers.end() ? std::vector<quarrow::Entity*>{} : members(it->second);
    }
    std::vector<quarrow::Entity*> type(const std::string& t) const {
        auto it = _types.find(t);
        return it == _types.end() ? std::vector<quarrow::Entity*>{} : members(it->second);
    }
    quarrow::Entity* named(const std::string& n) const {
        auto it = _entityNames.find(n);
        return it == _entityNames.end() ? nullptr : it->second;
    }
};

} // namespace enginetest
