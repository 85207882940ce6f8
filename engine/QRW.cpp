#include "engine/QRW.h"

namespace quarrow {

void QRW::reset() {
    blackColor = 0;
    width = height = windowWidth = windowHeight = 0;
    fixed = false;
    frameRate = assignedFrameRate = 0;
    elapsed = 0;
    rate = 1;
    screen.reset();
    buffer.reset();
    bounds = platform::Rectangle();
    defaultFont = "font/04B_03__.ttf";
    camera = std::make_shared<platform::Point>();
    tweener.reset();
    focused = false;
    halfWidth = halfHeight = 0;
    orientations.clear();
    renderMode = RenderMode::HARDWARE;
    randomSeed = 0;
    stage = nullptr;
    engine = nullptr;
    point = point2 = zero = platform::Point();
    rect = platform::Rectangle();
    matrix = platform::Matrix();
    sprite.reset();
    entity.reset();
    _updateTime = _renderTime = _gameTime = _systemTime = 0;
    _seed = 0;
}

} // namespace quarrow
