// The engine-wide state: logical and window size, the timing of the current step, the render mode, the
// engine, stage, screen, camera and global tweener, sound volume and pan, the lazily made debug console,
// scratch objects, the state of the random generator and the bitmap cache. The engine writes most of it;
// every subsystem reads it. QRW::reset() returns everything to its start-up values, so that tests start
// from a clean engine. The helpers live in headers of their own (Random.h, BitmapCache.h, Color.h,
// ArrayUtil.h, TweenHelpers.h, LogText.h, utils/MathUtil.h, Placement.h) and QRW forwards to every one of
// them, so that code using the engine's helpers needs this header alone. The price is rebuilds: the small
// headers that the forwards' templates and argument types need (random choices, array steps, the
// console's log, positions, tweens and their options) come in with this one, so a change to them rebuilds
// every user of QRW. Forwards that are not templates stay in QRW.cpp, out of that cost.
#pragma once

#include "engine/ArrayUtil.h"
#include "engine/LogText.h"
#include "engine/Position.h"
#include "engine/PropertyAccess.h"
#include "engine/Random.h"
#include "engine/RenderMode.h"
#include "engine/TweenHelpers.h"
#include "engine/Tweener.h"
#include "engine/tweens/Alarm.h"
#include "engine/tweens/MultiVarTween.h"
#include "platform/EventDispatcher.h"
#include "platform/Geom.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {
class BitmapData;
class Sprite;
class Stage;
} // namespace platform

namespace quarrow {

class Console;
class Engine;
class Entity;
class Scene;
class Screen;
struct KeptTextPicture;

/// Loads a decoded bitmap by asset name, or gives null when there is no such asset.
using BitmapLoader = std::function<std::shared_ptr<platform::BitmapData>(const std::string&)>;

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

    // ---- State ----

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
    static std::shared_ptr<Tweener> tweener;
    /// The window has focus.
    static inline bool focused = false;
    /// width × 0.5.
    static inline double halfWidth = 0;
    /// height × 0.5.
    static inline double halfHeight = 0;
    /// Orientation codes on which the engine swaps width and height.
    static inline std::vector<int> orientations;
    /// The drawing mode; set_renderMode also (re)initialises the screen.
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
    static std::shared_ptr<platform::Sprite> sprite;
    /// Probe entity that mask tests reshape and place; made by the engine constructor.
    static inline std::shared_ptr<Entity> entity;
    /// Texts' pictures drawn ahead, until a text takes them or the next scene's first frame is over.
    static std::vector<KeptTextPicture> keptTextPictures;
    /// Texts' pictures drawn ahead that every text laid out like them takes, for as long as the engine
    /// runs (the digits of the game's pieces).
    static std::vector<KeptTextPicture> sharedTextPictures;
    /// Where getBitmap loads assets from (the asset catalogue installs itself here); null loads nothing.
    static inline BitmapLoader bitmapLoader;

    /// The console once created (tests may install their own).
    static inline std::shared_ptr<Console> _console;
    /// Stamp of timeFlag, in seconds of the platform time stamp.
    static inline double _time = 0;
    /// Milliseconds the latest update step took.
    static inline double _updateTime = 0;
    /// Milliseconds the latest render took.
    static inline double _renderTime = 0;
    /// Milliseconds the latest whole frame took.
    static inline double _gameTime = 0;
    /// Milliseconds spent outside the engine between the previous frame and this one.
    static inline double _systemTime = 0;
    /// The bitmap cache, by asset name.
    static inline std::unordered_map<std::string, std::shared_ptr<platform::BitmapData>> _bitmap;
    /// State of the engine's generator.
    static inline int _seed = 0;
    /// Storage of volume.
    static inline double _volume = 1;
    /// Storage of pan.
    static inline double _pan = 0;

    /// Returns every member to its start-up value (the bitmap cache is emptied, a new tweener made).
    static void reset();

    /// Radians to degrees.
    static double get_DEG() { return DEG; }
    /// Degrees to radians.
    static double get_RAD() { return RAD; }
    /// A distance larger than any real one.
    static double get_NUMBER_MAX_VALUE() { return NUMBER_MAX_VALUE; }

    // ---- Operations on the state ----

    /// Logical size from a window size, through the screen's full scale; ignored for an empty window.
    static void resize(int width, int height);
    /// Asks the stage to take that window size, then resize(width, height).
    static void resizeStage(int width, int height);
    /// Moves the current camera.
    static void setCamera(double x = 0, double y = 0);
    /// Puts the current camera back at the origin.
    static void resetCamera();
    /// The engine's current scene (null without an engine).
    static std::shared_ptr<Scene> get_scene();
    /// Requests a scene switch at the next update; returns the scene still current.
    static std::shared_ptr<Scene> set_scene(std::shared_ptr<Scene> value);
    /// Same as get_scene.
    static std::shared_ptr<Scene> get_world() { return get_scene(); }
    /// Same as set_scene.
    static std::shared_ptr<Scene> set_world(std::shared_ptr<Scene> value) { return set_scene(std::move(value)); }
    /// Sets the mode, then makes the screen or re-initialises it.
    static RenderMode set_renderMode(RenderMode value);
    /// The stage is in full-screen display.
    static bool get_fullscreen();
    /// Puts the stage in full-screen or normal display.
    static bool set_fullscreen(bool value);
    /// Global sound volume.
    static double get_volume() { return _volume; }
    /// Sets the volume (negative and NaN give 0, no upper bound); playing sounds follow a change.
    static double set_volume(double value = 0);
    /// Global sound pan.
    static double get_pan() { return _pan; }
    /// Sets the pan, limited to −1…1 (NaN gives 0); playing sounds follow a change.
    static double set_pan(double value = 0);
    /// The debug console, created on first read.
    static std::shared_ptr<Console> get_console();
    /// True once a console exists; never creates one.
    static bool consoleEnabled() { return _console != nullptr; }
    /// Writes the values, as one line of texts, to the console's log; nothing before a console exists.
    template <typename... Values> static void log(const Values&... values) { logtext::log(values...); }
    /// Adds the named properties to the console's watch list; nothing before a console exists.
    template <typename... Values> static void watch(const Values&... values) { logtext::watch(values...); }
    /// Seconds since the previous call (or since the engine was constructed).
    static double timeFlag();
    /// Sets the stamp of timeFlag.
    static double set_time(double value) { return _time = value; }

    // ---- Forwards to the helpers (see the helper's own header) ----

    static int set_randomSeed(int value = 0);
    static void randomizeSeed();
    static double get_random();
    static int rand(int amount);
    /// One of the values at random (an array as the first value: one of its elements).
    template <typename... Values> static auto choose(const Values&... values) {
        return random::choose(values...);
    }
    /// choose as a function value, for code that passes it on.
    static auto get_choose() {
        return [](const auto&... values) { return choose(values...); };
    }
    /// One element of objs at random; throws for an empty array.
    template <typename T> static T _choose(const std::vector<T>& objs) { return random::choose(objs); }
    /// One element of the first array: objs is read as the values given to choose, and an array in first
    /// place is chosen from. Throws when there is no first array or it is empty.
    template <typename T> static T _choose(const std::vector<std::vector<T>>& objs) {
        return objs.empty() ? random::choose(std::vector<T>{}) : random::choose(objs.front());
    }
    template <typename T> static void shuffle(std::vector<T>& a) { random::shuffle(a); }

    static std::shared_ptr<platform::BitmapData> getBitmap(const std::string& name);
    static bool removeBitmap(const std::string& name);
    static bool overwriteBitmapCache(const std::string& name, std::shared_ptr<platform::BitmapData> bitmap);
    static std::shared_ptr<platform::BitmapData> createBitmap(int width, int height, bool transparent = false,
                                                              std::uint32_t color = 0);

    static double clamp(double value, double min, double max);
    static double scale(double value, double min, double max, double min2, double max2);
    static double scaleClamp(double value, double min, double max, double min2, double max2);
    static double lerp(double a, double b, double t = 1);
    static double approach(double value, double target, double amount);
    static int sign(double value);
    static double round(double num, int precision);
    static double angle(double x1, double y1, double x2, double y2);
    static double angleDifference(double angle1, double angle2);
    static double distance(double x1, double y1, double x2 = 0, double y2 = 0);
    static double distanceSquared(double x1, double y1, double x2 = 0, double y2 = 0);
    static double distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                                double h2);
    static double distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh);

    static void angleXY(Position object, double angle, double length = 1, double x = 0, double y = 0);
    static void rotateAround(Position object, Position anchor, double angle = 0, bool relative = true);
    static void anchorTo(Position object, Position anchor, double distance = 0);
    static void stepTowards(Position object, double x, double y, double distance = 1);
    static void clampInRect(Position object, double x, double y, double width, double height, double margin = 0);

    static int getColorRGB(int r = 0, int g = 0, int b = 0);
    static int getColorHSV(double h, double s, double v);
    static double getColorHue(int color);
    static double getColorSaturation(int color);
    static double getColorValue(int color);
    static int getRed(int color);
    static int getGreen(int color);
    static int getBlue(int color);
    static std::uint32_t colorLerp(std::uint32_t fromColor, std::uint32_t toColor, double t = 1);

    template <typename T> static void clear(std::vector<T>& array) { arrays::clear(array); }
    // The looked-for value, the current option and the key take the element type, so that a text
    // literal finds a string.
    template <typename T>
    static int indexOf(const std::vector<T>& array, const std::type_identity_t<T>& value) {
        return arrays::indexOf(array, value);
    }
    template <typename T>
    static std::optional<T> next(const std::type_identity_t<T>& current, const std::vector<T>& options,
                                 bool loop = true) {
        return arrays::next(current, options, loop);
    }
    template <typename T>
    static std::optional<T> prev(const std::type_identity_t<T>& current, const std::vector<T>& options,
                                 bool loop = true) {
        return arrays::prev(current, options, loop);
    }
    template <typename T>
    static T swap(const T& current, const std::type_identity_t<T>& a, const std::type_identity_t<T>& b) {
        return arrays::swap(current, a, b);
    }
    template <typename T, typename Compare>
    static void insertSortedKey(std::vector<T>& list, const std::type_identity_t<T>& key, Compare compare) {
        arrays::insertSortedKey(list, key, std::move(compare));
    }

    static std::shared_ptr<MultiVarTween> tween(std::shared_ptr<PropertyAccess> object, PropertyValues values,
                                                double duration);
    static std::shared_ptr<MultiVarTween> tween(std::shared_ptr<PropertyAccess> object, PropertyValues values,
                                                double duration, TweenOptions options);
    static std::shared_ptr<Alarm> alarm(double delay, platform::Listener complete);
    static std::shared_ptr<Alarm> alarm(double delay, platform::Listener complete, TweenType type,
                                        Tweener* tweener = nullptr);
    static std::vector<int> frames(int from, int to, int skip = 0);
};

} // namespace quarrow
