// A view of anything with an x and a y: entities, graphics, the screen, any other object that answers
// to names, plain points and anonymous records. Reads and writes go to the stored fields, not through the
// getters' additions (an entity that follows the camera is moved by its stored x, without the camera offset).
#pragma once

#include "engine/PropertyAccess.h"
#include "platform/Dynamic.h"
#include "platform/Geom.h"

#include <memory>
#include <type_traits>

namespace quarrow {

class Position {
public:
    /// A position of an object that answers to the names "x" and "y".
    Position(PropertyAccess& object) : _object(&object) {}
    /// A position of a shared object that answers to the names "x" and "y".
    template <typename T>
        requires std::is_base_of_v<PropertyAccess, T>
    Position(const std::shared_ptr<T>& object) : _object(object.get()) {}
    /// A position of a plain point.
    Position(platform::Point& point) : _point(&point) {}
    /// A position of an anonymous record: its fields "x" and "y", made when written.
    Position(platform::DynamicObject& record) : _record(&record) {}

    /// The stored x; 0 when the object has none.
    double get_x() const;
    /// The stored y; 0 when the object has none.
    double get_y() const;
    /// Writes the stored x and returns value.
    double set_x(double value);
    /// Writes the stored y and returns value.
    double set_y(double value);

private:
    PropertyAccess* _object = nullptr;
    platform::Point* _point = nullptr;
    platform::DynamicObject* _record = nullptr;

    // A record's field as a number: 0 when it is missing or holds no number.
    static double recordNumber(const platform::DynamicObject& record, std::string_view name) {
        const platform::Dynamic* value = record.get(name);
        return value ? value->asNumber(0.0) : 0.0;
    }
};

inline double Position::get_x() const {
    if (_point) return _point->x;
    if (_record) return recordNumber(*_record, "x");
    return _object ? _object->getField("x").value_or(0.0) : 0.0;
}
inline double Position::get_y() const {
    if (_point) return _point->y;
    if (_record) return recordNumber(*_record, "y");
    return _object ? _object->getField("y").value_or(0.0) : 0.0;
}
inline double Position::set_x(double value) {
    if (_point) _point->x = value;
    else if (_record) _record->set("x", value);
    else if (_object) _object->setField("x", value);
    return value;
}
inline double Position::set_y(double value) {
    if (_point) _point->y = value;
    else if (_record) _record->set("y", value);
    else if (_object) _object->setField("y", value);
    return value;
}

} // namespace quarrow
