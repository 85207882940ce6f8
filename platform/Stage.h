// The stage: the root of the display list, the window's size, frame rate, background colour and mouse
// position. It receives the window's events and sends them to its listeners.
#pragma once

#include "platform/DisplayObject.h"

#include <cstdint>
#include <functional>

namespace platform {

enum class StageAlign { TOP_LEFT, TOP, TOP_RIGHT, LEFT, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT, CENTER };
enum class StageScaleMode { NO_SCALE, SHOW_ALL, EXACT_FIT, NO_BORDER };
enum class StageQuality { LOW, MEDIUM, HIGH, BEST };
enum class StageDisplayState { NORMAL, FULL_SCREEN, FULL_SCREEN_INTERACTIVE };

class Stage : public DisplayObjectContainer {
public:
    Stage(int width, int height, std::uint32_t color);

    int stageWidth() const { return _width; }
    int stageHeight() const { return _height; }
    /// Frames per second at which "enterFrame" fires.
    double frameRate = 60;
    /// Background colour 0xRRGGBB.
    std::uint32_t color;
    StageAlign align = StageAlign::TOP_LEFT;
    StageScaleMode scaleMode = StageScaleMode::NO_SCALE;
    StageQuality quality = StageQuality::HIGH;
    /// Setting FULL_SCREEN asks the window to go full screen.
    void set_displayState(StageDisplayState state);
    StageDisplayState get_displayState() const { return _displayState; }
    /// The object that receives keyboard events, null for the stage itself.
    DisplayObject* focus = nullptr;
    /// Whether a textured quad cut down to a part of its picture draws exactly the pixels that part drew
    /// as the whole quad, so that drawing code may leave out a picture's transparent margins. True where
    /// the renderer places every texel by its position (OpenGL and the other GPU renderers); false on
    /// SDL's software renderer, which rounds each quad's edges to whole pixels on its own, so a cut quad
    /// can land a pixel apart. The window sets it from its renderer; headless frames leave it off.
    bool partialQuadsExact = false;
    /// Whether the renderer draws a turned or mirrored tile from its picture's own pixels (SDL's software
    /// renderer, which would misplace texels at the seam of its triangles), so that a picture drawn so
    /// is best decoded ahead of that draw. Set by the window from its renderer; headless frames, drawn
    /// by the software renderer, set it too.
    bool resamplesTurnedTiles = false;
    /// The most texels a picture drawn without smoothing keeps at every size on the stage's renderers,
    /// which show it texel by texel; a larger one they make at the size it is drawn, as they make
    /// smoothed pictures, filtered.
    static constexpr double UNSMOOTHED_KEPT_TEXELS = 1024.0 * 1024.0;
    /// True when the stage's renderers show a width × height picture drawn with the smoothing given
    /// texel by texel at every size: unsmoothed, and no larger than UNSMOOTHED_KEPT_TEXELS.
    static bool showsTexelByTexel(int width, int height, bool smooth) {
        return !smooth && static_cast<double>(width) * height <= UNSMOOTHED_KEPT_TEXELS;
    }

    /// The mouse in stage coordinates.
    double stageMouseX() const { return _mouseX; }
    double stageMouseY() const { return _mouseY; }
    /// Asks the window to take this size; a "resize" event follows when it does.
    void resize(int width, int height);

    /// Called by the platform when the window changed size; dispatches "resize".
    void onWindowResized(int width, int height);
    /// Called by the platform when the mouse moved.
    void setMousePosition(double x, double y) { _mouseX = x; _mouseY = y; }

    /// Set by the window code to carry out resize(): it asks the window for the size and calls
    /// onWindowResized once the window has it. Unset (headless), resize() applies the size at once.
    static inline std::function<void(int width, int height)> windowSizeRequest;
    /// Set by the window code to enter or leave full screen when the display state changes.
    static inline std::function<void(StageDisplayState state)> displayStateRequest;

private:
    int _width;
    int _height;
    double _mouseX = 0;
    double _mouseY = 0;
    StageDisplayState _displayState = StageDisplayState::NORMAL;
};

} // namespace platform
