// Game scenes made for tests: one that skips drawing, for tests about play, and one whose camera has
// already reached the board.
#pragma once

#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/tweens/MultiVarTween.h"
#include "game/MainScene.h"

namespace gametest {

/// The game without drawing: for tests about play, whose frames then go a hundred times faster.
class UndrawnScene : public tessolin::MainScene {
public:
    void render() override {}
};

/// A game scene whose camera has already arrived at the board before its first frame, as it has once
/// the title's camera move ends there: the first pair slides in and the dots grow.
class ArrivedScene : public tessolin::MainScene {
public:
    void titleInit() override {
        MainScene::titleInit();
        // A move to the board that is already over: it ends in the first frame, where it arrives.
        cameraTween->tween(quarrow::QRW::screen, {{"x", 0}, {"y", 0}}, 1.2);
        cameraTween->set_percent(1);
        cameraIsAtTitle = false;
        quarrow::QRW::screen->set_x(0);
        quarrow::QRW::screen->set_y(0);
    }
};

} // namespace gametest
