// Dynamic values: the loosely typed data that the save store keeps, the asset manifest lists and the
// engine's and the game's anonymous objects (text options, stored positions) carry. A value is null,
// a Bool, a 32-bit Int, a Float (double), a String, an array of values or an anonymous object (named
// fields in insertion order). Values are copied, not shared; Serializer and Unserializer turn them
// into the tagged text form and back.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Dynamic;

/// An anonymous object: named fields kept in the order they were first set. Lookups are linear for
/// small objects and go through an index once an object grows, so a large decoded object stays cheap.
class DynamicObject {
public:
    /// One named field.
    using Field = std::pair<std::string, Dynamic>;
    using const_iterator = std::vector<Field>::const_iterator;

    /// An object without fields.
    DynamicObject() = default;
    /// Copies the fields (the copy builds its own index).
    DynamicObject(const DynamicObject& other);
    DynamicObject(DynamicObject&& other) noexcept = default;
    DynamicObject& operator=(const DynamicObject& other);
    DynamicObject& operator=(DynamicObject&& other) noexcept = default;
    /// Builds an object from fields in order; a repeated name keeps its first place and the last value.
    DynamicObject(std::initializer_list<Field> fields);

    /// Whether the object has a field of this name (a field holding null counts).
    bool has(std::string_view name) const;
    /// The field's value, or null when the object has no such field.
    const Dynamic* get(std::string_view name) const;
    /// The field's value for changing in place, or null when the object has no such field.
    Dynamic* get(std::string_view name);
    /// Sets a field: an existing field keeps its place, a new one goes last.
    void set(std::string name, Dynamic value);
    /// Removes a field; false when there was none.
    bool remove(std::string_view name);
    /// Removes every field.
    void clear();

    /// The number of fields.
    std::size_t size() const;
    /// Whether the object has no field.
    bool empty() const;
    /// The field names in order.
    std::vector<std::string> fieldNames() const;
    /// The fields in order.
    const_iterator begin() const;
    /// End of the fields.
    const_iterator end() const;

    /// Same names with equal values; the order of the fields does not matter.
    bool operator==(const DynamicObject& other) const;

private:
    /// Objects up to this size are searched linearly and carry no index.
    static constexpr std::size_t INDEX_THRESHOLD = 8;

    std::size_t find(std::string_view name) const;
    void rebuildIndex();

    std::vector<Field> _fields;
    // Behind a pointer so that small objects (and every Dynamic, which may hold one) stay small.
    std::unique_ptr<std::map<std::string, std::size_t, std::less<>>> _index;
};

/// One dynamic value. Accessors never throw: a value of another kind answers the given fallback.
class Dynamic {
public:
    /// The kinds of value; Int and Float stay distinct.
    enum class Kind { Null, Bool, Int, Float, String, Array, Object };
    /// An array of values.
    using Array = std::vector<Dynamic>;

    /// Null.
    Dynamic() = default;
    /// Null.
    Dynamic(std::nullptr_t) {}
    /// A Bool.
    Dynamic(bool value) : _value(value) {}
    /// An Int.
    Dynamic(int value) : _value(value) {}
    /// A Float.
    Dynamic(double value) : _value(value) {}
    /// A String.
    Dynamic(const char* value) : _value(std::string(value)) {}
    /// A String.
    Dynamic(std::string value) : _value(std::move(value)) {}
    /// A String.
    Dynamic(std::string_view value) : _value(std::string(value)) {}
    /// An array.
    Dynamic(Array value) : _value(std::move(value)) {}
    /// An anonymous object.
    Dynamic(DynamicObject value) : _value(std::move(value)) {}
    /// Other pointers would silently become a Bool.
    Dynamic(const void*) = delete;

    /// An empty array.
    static Dynamic array() { return Dynamic(Array{}); }
    /// An empty anonymous object.
    static Dynamic object() { return Dynamic(DynamicObject{}); }

    /// The kind of this value.
    Kind kind() const { return static_cast<Kind>(_value.index()); }
    /// The name of a kind, for messages.
    static const char* kindName(Kind kind);

    /// Whether this is null.
    bool isNull() const { return kind() == Kind::Null; }
    /// Whether this is a Bool.
    bool isBool() const { return kind() == Kind::Bool; }
    /// Whether this is an Int.
    bool isInt() const { return kind() == Kind::Int; }
    /// Whether this is a Float.
    bool isFloat() const { return kind() == Kind::Float; }
    /// Whether this is an Int or a Float.
    bool isNumber() const { return isInt() || isFloat(); }
    /// Whether this is a String.
    bool isString() const { return kind() == Kind::String; }
    /// Whether this is an array.
    bool isArray() const { return kind() == Kind::Array; }
    /// Whether this is an anonymous object.
    bool isObject() const { return kind() == Kind::Object; }

    /// The Bool, or fallback for any other kind.
    bool asBool(bool fallback = false) const;
    /// The Int, or fallback for any other kind (a Float is not converted).
    int asInt(int fallback = 0) const;
    /// The number of an Int or a Float, or fallback for any other kind.
    double asNumber(double fallback = 0) const;
    /// The String, or fallback for any other kind.
    const std::string& asString(const std::string& fallback = emptyString()) const;
    /// The array, or null when this is not an array.
    const Array* asArray() const { return std::get_if<Array>(&_value); }
    /// The array for changing in place, or null when this is not an array.
    Array* asArray() { return std::get_if<Array>(&_value); }
    /// The object, or null when this is not an object.
    const DynamicObject* asObject() const { return std::get_if<DynamicObject>(&_value); }
    /// The object for changing in place, or null when this is not an object.
    DynamicObject* asObject() { return std::get_if<DynamicObject>(&_value); }

    /// The named field of an object, or null when this is not an object or has no such field.
    const Dynamic* get(std::string_view name) const;
    /// The named field of an object; a null value when this is not an object or has no such field.
    const Dynamic& operator[](std::string_view name) const;
    /// The element of an array; a null value when this is not an array or the index is out of range.
    const Dynamic& operator[](std::size_t index) const;
    /// The element of an array (int index, so that literals are not ambiguous).
    const Dynamic& operator[](int index) const;

    /// Same kind and equal contents; Int 1 and Float 1 differ, and NaN equals NaN, so that a value
    /// read back from its text compares equal to what was written.
    bool operator==(const Dynamic& other) const;

    /// A shared null value, for accessors that answer by reference.
    static const Dynamic& null();
    /// A shared empty string, the default fallback of asString.
    static const std::string& emptyString();

private:
    std::variant<std::monostate, bool, int, double, std::string, Array, DynamicObject> _value;
};

// Defined here because a field's value type is complete only now.
inline std::size_t DynamicObject::size() const {
    return _fields.size();
}
inline bool DynamicObject::empty() const {
    return _fields.empty();
}
inline DynamicObject::const_iterator DynamicObject::begin() const {
    return _fields.begin();
}
inline DynamicObject::const_iterator DynamicObject::end() const {
    return _fields.end();
}

} // namespace platform
