// Touch gestures recognised from Input's touch points: tap, double tap, long press, one-finger move,
// two-finger pinch and two-finger tap. Once enabled, Input::update runs Gesture::update every step, after
// the touches have counted their time and before lifted ones are dropped; a small state machine follows
// how many fingers are down, and each gesture lives in one GestureType record read as check (running),
// pressed (just started) and released (just ended).
#pragma once

#include "engine/utils/Touch.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quarrow {

/// The recogniser's state: how many fingers it follows and whether they have moved.
enum class GestureMode {
    READY = 0,        ///< no finger down
    SINGLE_TOUCH = 1, ///< one finger, still
    SINGLE_MOVE = 2,  ///< one finger that left its dead zone
    MULTI_TOUCH = 3,  ///< two or more fingers
    MULTI_MOVE = 4,   ///< never entered
    FINISHED = 5,     ///< a multi-finger gesture ended; waits for every finger to lift
};

/// One recognised gesture: where it started, its second point and size, and how long it has run.
class GestureType {
public:
    virtual ~GestureType() = default;

    /// Back to inactive at the origin with no time; magnitude keeps its value.
    virtual void reset();
    /// Starts the gesture at (x, y): active and pressed, second point, magnitude and time at 0.
    virtual void start(double x = 0, double y = 0);
    /// Distance from the start point to the second point.
    virtual double get_distance() const;
    /// distance per second of the gesture's time; 0 while no time has passed.
    virtual double get_velocity() const;
    /// Always 0.
    virtual double get_angle() const;
    /// Marks the gesture as ended.
    virtual void release();
    /// The per-step advance: a pressed gesture stops being pressed; else a released one resets; else an
    /// active one counts the step's elapsed time.
    virtual void update();

    /// Where the gesture started.
    double x = 0;
    /// Where the gesture started.
    double y = 0;
    /// The second point (a move's current finger position).
    double x2 = 0;
    /// The second point.
    double y2 = 0;
    /// Size of the gesture: a move's distance, a pinch's ratio.
    double magnitude = 0;
    /// Seconds the gesture has been running.
    double time = 0;
    /// The gesture is running.
    bool active = false;
    /// It started in the last update.
    bool pressed = false;
    /// It ended.
    bool released = false;
};

/// The gesture recogniser; static members only.
class Gesture {
    // The settings' start-up values, which reset restores.
    static constexpr double LONG_PRESS_TIME = 0.5;
    static constexpr double DOUBLE_TAP_TIME = 0.5;
    static constexpr double DEAD_ZONE = 5;

public:
    Gesture() = delete;

    /// A finger down and up quickly, in place.
    static constexpr int TAP = 1;
    /// A tap soon after another.
    static constexpr int DOUBLE_TAP = 2;
    /// A finger held in place for longPressTime.
    static constexpr int LONG_PRESS = 3;
    /// One finger moving.
    static constexpr int MOVE = 4;
    /// Two fingers moving apart or together.
    static constexpr int PINCH = 5;
    /// Two fingers down and up.
    static constexpr int TWO_FINGER_TAP = 6;

    /// Seconds a touch must last to be a long press.
    static inline double longPressTime = LONG_PRESS_TIME;
    /// Seconds after a tap during which a second tap is a double tap.
    static inline double doubleTapTime = DOUBLE_TAP_TIME;
    /// Distance in screen units a finger may travel and still count as still.
    static inline double deadZone = DEAD_ZONE;
    /// Input::update runs update only while this is true.
    static inline bool enabled = false;
    /// The recogniser's state; none until enable.
    static inline std::optional<GestureMode> mode;
    /// One record per gesture type, made on first use and never removed.
    static inline std::map<int, std::shared_ptr<GestureType>> gestures;

    /// Starts recognising from READY.
    static void enable();
    /// Stops recognising; records and mode stay.
    static void disable();
    /// The gesture is running.
    static bool check(int type);
    /// The gesture started in the last update.
    static bool pressed(int type);
    /// The gesture ended.
    static bool released(int type);
    /// The gesture's record while it runs, otherwise null.
    static std::shared_ptr<GestureType> get(int type);
    /// Starts the gesture at (x, y) unless it is running; makes its record when missing.
    static void start(int type, double x = 0, double y = 0);
    /// Ends the gesture; makes its record when missing.
    static void finish(int type);
    /// Ends every running gesture.
    static void finishAll();
    /// The touch whose id stands at position index of touchOrder; null past its end or when touches
    /// has no touch under that id.
    static std::shared_ptr<Touch> getTouch(const std::map<int, std::shared_ptr<Touch>>& touches,
                                           const std::vector<int>& touchOrder, int index);
    /// The recogniser's step over Input's touches.
    static void update();

    /// Back to the start-up state: disabled, no mode, no records, no tap window, the default settings. The
    /// running program never calls it; tests do.
    static void reset();

private:
    static void updateSingleTouch(int fingers);
    static void updateSingleMove(int fingers);
    static void updateMultiTouch(int fingers);
    static std::shared_ptr<GestureType>& record(int type);

    // The double-tap window: 1 right after a tap, falling to 0 over doubleTapTime.
    static inline double _lastTap = 0;
};

} // namespace quarrow
