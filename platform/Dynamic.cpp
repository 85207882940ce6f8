/*
 * Implements the ordered fields of anonymous objects and the kind-checked accessors of dynamic
 * values. The _fields vector always holds the fields. The _index map from name to position exists
 * only while there are more than INDEX_THRESHOLD fields, and every change to _fields updates or
 * rebuilds it. Dynamic's accessors answer a fallback, or the shared null and empty-string statics,
 * whenever the value is of another kind.
 */
#include "platform/Dynamic.h"

#include <cmath>

namespace platform {

// ---- DynamicObject

DynamicObject::DynamicObject(std::initializer_list<Field> fields) {
    // Going through set makes a repeated name keep its first place and take the last value.
    for (const Field& field : fields)
        set(field.first, field.second);
}

DynamicObject::DynamicObject(const DynamicObject& other) : _fields(other._fields) {
    // The unique_ptr index cannot be copied, so the copy builds its own from the copied fields.
    rebuildIndex();
}

DynamicObject& DynamicObject::operator=(const DynamicObject& other) {
    if (this != &other) {
        _fields = other._fields;
        rebuildIndex();
    }
    return *this;
}

// "Not found" is reported as _fields.size(), which is why callers compare the result with <.
std::size_t DynamicObject::find(std::string_view name) const {
    if (_index) {
        auto it = _index->find(name);
        return it == _index->end() ? _fields.size() : it->second;
    }
    for (std::size_t i = 0; i < _fields.size(); ++i)
        if (_fields[i].first == name) return i;
    return _fields.size();
}

void DynamicObject::rebuildIndex() {
    _index.reset();
    // Objects with 8 or fewer fields carry no index, and find searches them linearly.
    if (_fields.size() <= INDEX_THRESHOLD) return;
    _index = std::make_unique<std::map<std::string, std::size_t, std::less<>>>();
    for (std::size_t i = 0; i < _fields.size(); ++i)
        _index->emplace(_fields[i].first, i);
}

bool DynamicObject::has(std::string_view name) const {
    return find(name) < _fields.size();
}

const Dynamic* DynamicObject::get(std::string_view name) const {
    std::size_t i = find(name);
    return i < _fields.size() ? &_fields[i].second : nullptr;
}

Dynamic* DynamicObject::get(std::string_view name) {
    std::size_t i = find(name);
    return i < _fields.size() ? &_fields[i].second : nullptr;
}

void DynamicObject::set(std::string name, Dynamic value) {
    std::size_t i = find(name);
    if (i < _fields.size()) {
        _fields[i].second = std::move(value);
        return;
    }
    _fields.emplace_back(std::move(name), std::move(value));
    // The 9th field builds the index over all nine fields; later fields each add one entry.
    if (_fields.size() == INDEX_THRESHOLD + 1)
        rebuildIndex();
    else if (_index)
        _index->emplace(_fields.back().first, _fields.size() - 1);
}

bool DynamicObject::remove(std::string_view name) {
    std::size_t i = find(name);
    if (i >= _fields.size()) return false;
    _fields.erase(_fields.begin() + static_cast<std::ptrdiff_t>(i));
    // erase shifts every later field down one place, which would leave their stored positions
    // stale; rebuilding renumbers them, and drops the index again at 8 fields.
    rebuildIndex();
    return true;
}

void DynamicObject::clear() {
    _fields.clear();
    _index.reset();
}

std::vector<std::string> DynamicObject::fieldNames() const {
    std::vector<std::string> names;
    names.reserve(_fields.size());
    for (const Field& field : _fields)
        names.push_back(field.first);
    return names;
}

bool DynamicObject::operator==(const DynamicObject& other) const {
    // Names are unique within an object, so equal sizes plus every name found with an equal value
    // means the same set of names.
    if (_fields.size() != other._fields.size()) return false;
    for (const Field& field : _fields) {
        const Dynamic* theirs = other.get(field.first);
        if (!theirs || !(*theirs == field.second)) return false;
    }
    return true;
}

// ---- Dynamic

const char* Dynamic::kindName(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return "Null";
    case Kind::Bool:
        return "Bool";
    case Kind::Int:
        return "Int";
    case Kind::Float:
        return "Float";
    case Kind::String:
        return "String";
    case Kind::Array:
        return "Array";
    case Kind::Object:
        return "Object";
    }
    return "?";
}

bool Dynamic::asBool(bool fallback) const {
    const bool* value = std::get_if<bool>(&_value);
    return value ? *value : fallback;
}

int Dynamic::asInt(int fallback) const {
    const int* value = std::get_if<int>(&_value);
    return value ? *value : fallback;
}

double Dynamic::asNumber(double fallback) const {
    // An Int is widened to double, so asNumber works for both number kinds.
    if (const int* i = std::get_if<int>(&_value)) return *i;
    if (const double* d = std::get_if<double>(&_value)) return *d;
    return fallback;
}

const std::string& Dynamic::asString(const std::string& fallback) const {
    const std::string* value = std::get_if<std::string>(&_value);
    return value ? *value : fallback;
}

const Dynamic* Dynamic::get(std::string_view name) const {
    const DynamicObject* object = asObject();
    return object ? object->get(name) : nullptr;
}

const Dynamic& Dynamic::operator[](std::string_view name) const {
    const Dynamic* field = get(name);
    return field ? *field : null();
}

const Dynamic& Dynamic::operator[](std::size_t index) const {
    const Array* array = asArray();
    return array && index < array->size() ? (*array)[index] : null();
}

const Dynamic& Dynamic::operator[](int index) const {
    // A negative index would wrap to a huge size_t, so it answers null directly.
    return index < 0 ? null() : (*this)[static_cast<std::size_t>(index)];
}

bool Dynamic::operator==(const Dynamic& other) const {
    // Comparing the variant index first makes Int 1 and Float 1 unequal.
    if (_value.index() != other._value.index()) return false;
    if (const double* d = std::get_if<double>(&_value)) {
        double e = std::get<double>(other._value);
        // NaN == NaN is false in IEEE arithmetic, so it is matched explicitly.
        return *d == e || (std::isnan(*d) && std::isnan(e));
    }
    // Arrays and objects compare element by element through Dynamic's and DynamicObject's own
    // operator==, so the NaN rule holds at any depth.
    return _value == other._value;
}

const Dynamic& Dynamic::null() {
    // A function-local static is built on first use and shared by every accessor that answers by
    // reference.
    static const Dynamic value;
    return value;
}

const std::string& Dynamic::emptyString() {
    static const std::string value;
    return value;
}

} // namespace platform
