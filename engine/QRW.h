// The engine-wide state and helpers: logical and window size, the timing of the current step, the
// render mode, the engine, stage, screen, camera and global tweener, sound volume and pan, the lazily
// made debug console, scratch objects, the seeded random generator, the bitmap cache and the shared
// utility helpers. The engine writes most of the state; every subsystem reads it. QRW::reset() returns
// everything to its start-up values, so that tests start from a clean engine.
#pragma once

#include "engine/Position.h"
#include "engine/PropertyAccess.h"
#include "engine/RenderMode.h"
#include "engine/Tween.h"
#include "engine/utils/Ease.h"
#include "engine/utils/MathUtil.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarrow {

class Alarm;
class Console;
class Engine;
class Entity;
class MultiVarTween;
class Scene;
class Screen;
class Tweener;

/// Target values by property name, in the order the properties are listed.
using PropertyValues = std::vector<std::pair<std::string, double>>;

/// Options of QRW::tween; each one given replaces its default.
struct TweenOptions {
    /// Seconds to wait before the tween is made and started.
    std::optional<double> delay;
    /// How the tween ends; OneShot when not given.
    std::optional<TweenType> type;
    /// Completion listener.
    platform::Listener complete;
    /// Easing function; null is linear.
    EaseFunction ease = nullptr;
    /// The tweener that runs the tween; the object itself when it is a tweener, else QRW::tweener.
    Tweener* tweener = nullptr;
};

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
    /// Sends the values, as one list of texts, to the console's log when a console exists.
    template <typename... Values> static void log(const Values&... values);
    /// Sends the property names to the console's watch list when a console exists.
    template <typename... Values> static void watch(const Values&... values);
    /// Seconds since the previous call (or since the engine was constructed).
    static double timeFlag();
    /// Sets the stamp of timeFlag.
    static double set_time(double value) { return _time = value; }

    // ---- Random numbers ----

    /// Seeds the generator with value clamped to 1…2147483646; returns the seed.
    static int set_randomSeed(int value = 0);
    /// Seeds the generator from the platform's own random numbers.
    static void randomizeSeed();
    /// Advances the generator; a number in (0, 1).
    static double get_random();
    /// Advances the generator; 0…amount − 1 for a positive amount.
    static int rand(int amount);
    /// Fisher–Yates shuffle from the end, one draw per position.
    template <typename T> static void shuffle(std::vector<T>& a);
    /// One element at random; throws for an empty array.
    template <typename T> static T _choose(const std::vector<T>& objs);
    /// One of the values at random.
    template <typename T, typename... Rest> static std::common_type_t<T, Rest...> choose(T first, Rest... rest);
    /// One element of the array at random; further arguments are ignored.
    template <typename T, typename... Rest> static T choose(const std::vector<T>& objs, const Rest&...) {
        return _choose(objs);
    }

    // ---- Bitmaps ----

    /// The cached bitmap of an asset, loaded and cached on first use; null for a missing asset.
    static std::shared_ptr<platform::BitmapData> getBitmap(const std::string& name);
    /// Disposes and forgets the cached bitmap of name; false when none is cached.
    static bool removeBitmap(const std::string& name);
    /// Caches bitmap under name in place of what was there (which is released, not disposed).
    static bool overwriteBitmapCache(const std::string& name, std::shared_ptr<platform::BitmapData> bitmap);
    /// A new bitmap of that size and transparency, filled with color.
    static std::shared_ptr<platform::BitmapData> createBitmap(int width, int height, bool transparent = false,
                                                              std::uint32_t color = 0);

    // ---- Numbers ----

    /// value limited to the interval between min and max, in whichever order they come.
    static double clamp(double value, double min, double max);
    /// value mapped from min…max to min2…max2.
    static double scale(double value, double min, double max, double min2, double max2);
    /// scale, then limited to min2…max2 in either order.
    static double scaleClamp(double value, double min, double max, double min2, double max2);
    /// a + t × (b − a).
    static double lerp(double a, double b, double t = 1) { return a + t * (b - a); }
    /// value moved by amount towards target, without passing it.
    static double approach(double value, double target, double amount);
    /// −1, 0 or 1.
    static int sign(double value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }
    /// num rounded half up to precision decimal places.
    static double round(double num, int precision);

    // ---- Geometry ----

    /// Degrees in [0, 360) from the first point to the second, 90 pointing up the screen.
    static double angle(double x1, double y1, double x2, double y2);
    /// The turn from angle1 to angle2 in −180…180; NaN for infinite or NaN input.
    static double angleDifference(double angle1, double angle2);
    /// Euclidean distance.
    static double distance(double x1, double y1, double x2 = 0, double y2 = 0);
    /// Squared distance.
    static double distanceSquared(double x1, double y1, double x2 = 0, double y2 = 0);
    /// Distance between two rectangles; 0 when they overlap.
    static double distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                                double h2);
    /// Distance from a point to a rectangle; 0 inside or on its edge.
    static double distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh);
    /// Puts object at angle and length from (x, y).
    static void angleXY(Position object, double angle, double length = 1, double x = 0, double y = 0);
    /// Turns object around anchor by angle (relative) or puts it at angle from anchor.
    static void rotateAround(Position object, Position anchor, double angle = 0, bool relative = true);
    /// Pulls object to within distance of anchor.
    static void anchorTo(Position object, Position anchor, double distance = 0);
    /// Moves object by at most distance towards (x, y).
    static void stepTowards(Position object, double x, double y, double distance = 1);
    /// Keeps object inside the rectangle, margin away from its edges.
    static void clampInRect(Position object, double x, double y, double width, double height, double margin = 0);

    // ---- Colours ----

    /// ((r << 8 | g) << 8) | b, channels unmasked.
    static int getColorRGB(int r = 0, int g = 0, int b = 0);
    /// A colour from hue, saturation and value in 0…1.
    static int getColorHSV(double h, double s, double v);
    /// Hue in [0, 1).
    static double getColorHue(int color);
    /// Saturation in 0…1.
    static double getColorSaturation(int color);
    /// Value in 0…1.
    static double getColorValue(int color);
    /// Red channel.
    static int getRed(int color) { return (color >> 16) & 0xFF; }
    /// Green channel.
    static int getGreen(int color) { return (color >> 8) & 0xFF; }
    /// Blue channel.
    static int getBlue(int color) { return color & 0xFF; }
    /// Per-channel blend of two 0xAARRGGBB colours.
    static std::uint32_t colorLerp(std::uint32_t fromColor, std::uint32_t toColor, double t = 1);

    // ---- Arrays ----

    /// Removes every element.
    template <typename T> static void clear(std::vector<T>& array) { array.clear(); }
    /// First position of value, −1 when absent.
    template <typename T> static int indexOf(const std::vector<T>& array, const T& value);
    /// The element after current (wrapping when loop); none for an empty array.
    template <typename T> static std::optional<T> next(const T& current, const std::vector<T>& options, bool loop = true);
    /// The element before current (wrapping when loop); none for an empty array.
    template <typename T> static std::optional<T> prev(const T& current, const std::vector<T>& options, bool loop = true);
    /// b when current equals a, otherwise a.
    template <typename T> static T swap(const T& current, const T& a, const T& b) { return current == a ? b : a; }
    /// Inserts key in the sorted list by binary search; an equal key is not inserted twice.
    template <typename T, typename Compare> static void insertSortedKey(std::vector<T>& list, const T& key, Compare compare);

    // ---- Tweens and animation ----

    /// Tweens the named properties of object to values; null when delayed (made after the delay).
    static std::shared_ptr<MultiVarTween> tween(std::shared_ptr<PropertyAccess> object, PropertyValues values,
                                                double duration, TweenOptions options = {});
    /// A started alarm on tweener (QRW::tweener when null).
    static std::shared_ptr<Alarm> alarm(double delay, platform::Listener complete,
                                        TweenType type = TweenType::OneShot, Tweener* tweener = nullptr);
    /// Frame numbers from from to to, stepping by skip + 1; throws for a negative skip.
    static std::vector<int> frames(int from, int to, int skip = 0);

private:
    static void logToConsole(std::vector<std::string> values);
    static void watchInConsole(std::vector<std::string> names);
    static int nextSeed();
    // Advances the generator and gives an index in 0…n − 1 (kept in range even for a state set by hand).
    static int drawIndex(int n) { return std::clamp(toInt(nextSeed() / 2147483647.0 * n), 0, n - 1); }
};

/// How a value reads in the console, in its log and its read-outs alike: null pointers as "null",
/// numbers with up to 15 significant digits.
namespace logtext {
/// A number as "%.15g" writes it in the "C" locale (3.0 reads "3", 0.1 + 0.2 reads "0.3"); "NaN",
/// "Infinity" and "-Infinity" for the values that have no digits.
std::string number(double value);
/// A text as it is.
inline std::string of(const std::string& s) { return s; }
/// A C string; null reads "null".
inline std::string of(const char* s) { return s ? std::string(s) : std::string("null"); }
/// "null".
inline std::string of(std::nullptr_t) { return "null"; }
/// "true" or "false".
inline std::string of(bool b) { return b ? "true" : "false"; }
/// A whole number in decimal, any other number as number() writes it.
template <typename T>
    requires std::is_arithmetic_v<T>
std::string of(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        return number(static_cast<double>(v));
    } else {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, result.ptr);
    }
}
/// A shared object: "[object]", or "null" for none.
template <typename T> std::string of(const std::shared_ptr<T>& p) { return p ? "[object]" : "null"; }
} // namespace logtext

template <typename... Values> void QRW::log(const Values&... values) {
    if (!_console) return;
    logToConsole(std::vector<std::string>{logtext::of(values)...});
}

template <typename... Values> void QRW::watch(const Values&... values) {
    if (!_console) return;
    watchInConsole(std::vector<std::string>{logtext::of(values)...});
}

template <typename T> void QRW::shuffle(std::vector<T>& a) {
    int i = static_cast<int>(a.size()) - 1;
    while (i > 0) {
        T t = std::move(a[i]);
        int j = drawIndex(i + 1);
        a[i] = std::move(a[j]);
        a[j] = std::move(t);
        --i;
    }
}

template <typename T> T QRW::_choose(const std::vector<T>& objs) {
    if (objs.empty()) throw std::runtime_error("Can't choose a random element on an empty array");
    return objs[drawIndex(static_cast<int>(objs.size()))];
}

template <typename T, typename... Rest> std::common_type_t<T, Rest...> QRW::choose(T first, Rest... rest) {
    using Common = std::common_type_t<T, Rest...>;
    return _choose(std::vector<Common>{static_cast<Common>(first), static_cast<Common>(rest)...});
}

template <typename T> int QRW::indexOf(const std::vector<T>& array, const T& value) {
    for (std::size_t i = 0; i < array.size(); ++i)
        if (array[i] == value) return static_cast<int>(i);
    return -1;
}

template <typename T> std::optional<T> QRW::next(const T& current, const std::vector<T>& options, bool loop) {
    if (options.empty()) return std::nullopt;
    int n = static_cast<int>(options.size());
    int i = indexOf(options, current);
    if (loop) return options[(i + 1) % n];
    return options[std::min(i + 1, n - 1)];
}

template <typename T> std::optional<T> QRW::prev(const T& current, const std::vector<T>& options, bool loop) {
    if (options.empty()) return std::nullopt;
    int n = static_cast<int>(options.size());
    int i = indexOf(options, current);
    if (loop) return options[(n + i - 1) % n];
    return options[std::max(i - 1, 0)];
}

template <typename T, typename Compare>
void QRW::insertSortedKey(std::vector<T>& list, const T& key, Compare compare) {
    int lo = 0;
    int hi = static_cast<int>(list.size()) - 1;
    int mid = 0;
    int result = 0;
    while (hi >= lo) {
        mid = lo + (hi - lo) / 2;
        result = compare(list[mid], key);
        if (result > 0) hi = mid - 1;
        else if (result < 0) lo = mid + 1;
        else return;
    }
    std::size_t at = static_cast<std::size_t>(result > 0 ? mid : mid + 1);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), key);
}

} // namespace quarrow
