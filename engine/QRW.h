// The engine-wide state and helpers: logical and window size, the timing of the current step, the
// render mode, the engine, stage, screen, camera and global tweener, sound volume and pan, the lazily
// made debug console, scratch objects, the seeded random generator and the bitmap cache. The engine
// writes most of it; every subsystem reads it. QRW::reset() returns it to its start-up values.
#pragma once

#include "engine/RenderMode.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"

#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarrow {

class Console;
class Engine;
class Entity;
class Scene;
class Screen;
class Tweener;

class QRW {
public:
    QRW() = delete;

    /// Version of the engine.
    static constexpr const char* VERSION = "2.5.5";
    /// Smallest Int.
    static constexpr int INT_MIN_VALUE = -2147483647 - 1;
    /// Largest Int.
    static constexpr int INT_MAX_VALUE = 2147483647;
    /// Radians to degrees; negative because angles grow counter-clockwise on a y-down screen.
    static constexpr double DEG = -180.0 / std::numbers::pi;
    /// Degrees to radians.
    static constexpr double RAD = std::numbers::pi / -180.0;
    /// A distance larger than any real one (179 × 10^306).
    static constexpr double NUMBER_MAX_VALUE = 1e306 * 179;

    /// The colour black (0xRRGGBB).
    static inline int blackColor = 0;
    /// Logical width of the game area, in game pixels.
    static inline int width = 0;
    /// Logical height of the game area.
    static inline int height = 0;
    /// Width of the window (the stage), in window pixels.
    static inline int windowWidth = 0;
    /// Height of the window.
    static inline int windowHeight = 0;
    /// The engine runs fixed steps.
    static inline bool fixed = false;
    /// Measured frames per second (1000 ÷ mean of the last ten frame durations).
    static inline double frameRate = 0;
    /// The frame rate asked of the stage and used for the fixed step.
    static inline double assignedFrameRate = 0;
    /// Seconds of game time in the current step, already multiplied by rate.
    static inline double elapsed = 0;
    /// Game speed factor applied to elapsed.
    static inline double rate = 1;
    /// The one screen; made by the engine constructor.
    static inline std::shared_ptr<Screen> screen;
    /// BUFFER mode: the bitmap being drawn into this frame.
    static inline std::shared_ptr<platform::BitmapData> buffer;
    /// The logical area (0, 0, width, height).
    static inline platform::Rectangle bounds;
    /// Font asset used when a text names none.
    static inline std::string defaultFont = "font/04B_03__.ttf";
    /// The camera of the current scene: the scene's own point object while it is current.
    static inline std::shared_ptr<platform::Point> camera = std::make_shared<platform::Point>();
    /// Owner of the global tweens; the engine updates it every step.
    static inline std::shared_ptr<Tweener> tweener;
    /// The window has focus.
    static inline bool focused = false;
    /// width × 0.5.
    static inline double halfWidth = 0;
    /// height × 0.5.
    static inline double halfHeight = 0;
    /// Orientation codes on which the engine swaps width and height.
    static inline std::vector<int> orientations;
    /// The drawing mode; set through set_renderMode to (re)initialise the screen.
    static inline RenderMode renderMode = RenderMode::HARDWARE;
    /// Seed of the engine's generator; 0 until one is set.
    static inline int randomSeed = 0;
    /// The stage, once the engine is on it.
    static inline platform::Stage* stage = nullptr;
    /// The running engine (not owned).
    static inline Engine* engine = nullptr;
    /// Scratch point shared by all code.
    static inline platform::Point point;
    /// Second scratch point.
    static inline platform::Point point2;
    /// A point at the origin.
    static inline platform::Point zero;
    /// Scratch rectangle.
    static inline platform::Rectangle rect;
    /// Scratch matrix.
    static inline platform::Matrix matrix;
    /// Scratch drawing surface shared by the drawing helpers and images.
    static inline std::shared_ptr<platform::Sprite> sprite;
    /// Probe entity that mask tests reshape and place; made by the engine constructor.
    static inline std::shared_ptr<Entity> entity;

    /// Milliseconds the latest update step took.
    static inline double _updateTime = 0;
    /// Milliseconds the latest render took.
    static inline double _renderTime = 0;
    /// Milliseconds the latest whole frame took.
    static inline double _gameTime = 0;
    /// Milliseconds spent outside the engine between the previous frame and this one.
    static inline double _systemTime = 0;
    /// State of the engine's generator.
    static inline int _seed = 0;

    /// Returns every member to its start-up value (tests start from a clean engine with it).
    static void reset();

    /// Radians to degrees.
    static double get_DEG() { return DEG; }
    /// Degrees to radians.
    static double get_RAD() { return RAD; }
    /// A distance larger than any real one.
    static double get_NUMBER_MAX_VALUE() { return NUMBER_MAX_VALUE; }
};

} // namespace quarrow
