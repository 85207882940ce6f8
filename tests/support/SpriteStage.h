// A headless stage with one sprite on it, for tests that draw into the sprite's graphics and read the
// frame back.
#pragma once

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

#include <gtest/gtest.h>

#include <memory>

namespace test {

class SpriteStage : public ::testing::Test {
protected:
    /// A stage of side × side pixels on black.
    explicit SpriteStage(int side = 100) : _side(side) {}

    void SetUp() override {
        platform::Headless::start(
            _side, _side,
            [this] {
                sprite = std::make_shared<platform::Sprite>();
                platform::Lib::current()->addChild(sprite);
            },
            60, 0x000000);
    }

    /// Runs a frame and reads it.
    std::shared_ptr<platform::BitmapData> frame() {
        platform::Headless::step();
        return platform::Headless::capture();
    }

    std::shared_ptr<platform::Sprite> sprite;

private:
    int _side;
};

} // namespace test
