/*
 * Converts raw controller readings into the stage's ranges and gives outside ids small reusable
 * numbers; an IdNumbering's map is its only state, so a number stays with its key until release or
 * clear.
 */
#include "platform/JoystickMap.h"

#include <algorithm>
#include <set>

namespace platform {

double joystickAxisValue(int raw) {
    // The range is one step longer below 0 than above; the lowest reading is clamped so that full
    // deflection reads 1 either way.
    return std::clamp(static_cast<double>(raw) / 32767.0, -1.0, 1.0);
}

Point joystickHatPosition(int bits) {
    constexpr int up = 1, right = 2, down = 4, left = 8;
    // Bits 3 (up and right) give (1, -1); bits 10 (right and left) cancel to x 0.
    double x = ((bits & right) ? 1 : 0) - ((bits & left) ? 1 : 0);
    double y = ((bits & down) ? 1 : 0) - ((bits & up) ? 1 : 0);
    return {x, y};
}

int IdNumbering::acquire(const Key& id) {
    auto found = _numbers.find(id);
    if (found != _numbers.end()) return found->second;
    // The lowest gap is reused: with 0 and 2 held, a new id gets 1.
    std::set<int> used;
    for (const auto& entry : _numbers)
        used.insert(entry.second);
    int number = 0;
    while (used.count(number))
        ++number;
    _numbers.emplace(id, number);
    return number;
}

int IdNumbering::find(const Key& id) const {
    auto found = _numbers.find(id);
    return found == _numbers.end() ? -1 : found->second;
}

int IdNumbering::release(const Key& id) {
    auto found = _numbers.find(id);
    if (found == _numbers.end()) return -1;
    int number = found->second;
    _numbers.erase(found);
    return number;
}

} // namespace platform
