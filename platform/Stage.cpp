/*
 * Keeps the stage's size and display state. Size changes go to the window through its request
 * hook, or apply directly when there is none. Only a real change of size dispatches "resize".
 */
#include "platform/Stage.h"

namespace platform {

Stage::Stage(int width, int height, std::uint32_t color) : color(color), _width(width), _height(height) {
    _stage = this;
}

void Stage::set_displayState(StageDisplayState state) {
    // Setting the same state sends no request to the window.
    if (state == _displayState) return;
    _displayState = state;
    if (displayStateRequest) displayStateRequest(state);
}

void Stage::resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (windowSizeRequest) {
        windowSizeRequest(width, height);
    } else {
        onWindowResized(width, height);
    }
}

void Stage::onWindowResized(int width, int height) {
    // A size that is not positive or is unchanged dispatches nothing: resize(800, 600) on an 800 ×
    // 600 stage is silent.
    if (width <= 0 || height <= 0 || (width == _width && height == _height)) return;
    _width = width;
    _height = height;
    Event resized(Event::RESIZE);
    dispatchEvent(resized);
}

} // namespace platform
