// The system's controller and finger readings in the stage's terms: axis values from -1 to 1, hat
// positions as -1, 0 or 1 per direction, and small numbers for devices and fingers in place of the
// system's ids. Private to the platform layer; free of SDL types so tests can reach it.
#pragma once

#include "platform/Geom.h"

#include <cstdint>
#include <map>
#include <utility>

namespace platform {

/// An axis reading of the system (-32768 to 32767) as -1 to 1, 0 staying 0.
double joystickAxisValue(int raw);

/// A hat's direction bits (1 up, 2 right, 4 down, 8 left) as x (-1 left, 1 right) and y (-1 up, 1 down);
/// opposite bits together cancel out.
Point joystickHatPosition(int bits);

/// Gives each outside id (a controller instance, a finger on a touch device) the lowest number not in use
/// and keeps it until the id is let go, so that numbers stay small and a number is never held by two ids.
class IdNumbering {
public:
    /// The outside id: the device and, for fingers, the finger on it.
    using Key = std::pair<std::int64_t, std::int64_t>;

    /// The id's number, giving it the lowest free one when it has none yet.
    int acquire(const Key& id);
    /// The id's number, or -1 when it has none.
    int find(const Key& id) const;
    /// Frees the id's number for reuse and returns it; -1 when the id had none.
    int release(const Key& id);
    /// Frees every number.
    void clear() { _numbers.clear(); }

private:
    std::map<Key, int> _numbers;
};

} // namespace platform
