// Access by name: objects whose numbers are driven by name (property tweens, positions, the console's
// watch list) answer to the names of their fields and properties through this one interface. Each
// class lists its names once in a PropertyTable; subclasses extend their base's table.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrow {

/// Target values by property name, in the order the properties are listed.
using PropertyValues = std::vector<std::pair<std::string, double>>;

class PropertyAccess {
public:
    virtual ~PropertyAccess() = default;
    /// The named property read through its getter; nullopt when the object has no such name.
    virtual std::optional<double> getProperty(std::string_view name) const = 0;
    /// Writes the named property through its setter (which applies its own rules, such as truncating
    /// integer properties toward zero). False when the object has no such name.
    virtual bool setProperty(std::string_view name, double value) = 0;
    /// The stored field itself, without the getter's additions; defaults to the getter.
    virtual std::optional<double> getField(std::string_view name) const { return getProperty(name); }
    /// Writes the stored field itself, bypassing the setter; defaults to the setter.
    virtual bool setField(std::string_view name, double value) { return setProperty(name, value); }
    bool hasProperty(std::string_view name) const { return getProperty(name).has_value(); }
};

/// A per-class table of named numeric accessors for objects of type T.
template <typename T> class PropertyTable {
public:
    using Getter = std::function<double(const T&)>;
    using Setter = std::function<void(T&, double)>;

    PropertyTable() = default;
    /// Starts from a copy of a base class's table.
    template <typename Base>
    explicit PropertyTable(const PropertyTable<Base>& base) {
        // A read-only entry stays read-only: wrapping an empty setter would make it look writable.
        for (const auto& [name, entry] : base.entries()) {
            Setter set;
            if (entry.set) set = [s = entry.set](T& o, double v) { s(o, v); };
            _entries.emplace(name, Entry{[g = entry.get](const T& o) { return g(o); }, std::move(set)});
        }
    }

    PropertyTable& add(const std::string& name, Getter get, Setter set) {
        _entries[name] = Entry{std::move(get), std::move(set)};
        return *this;
    }
    std::optional<double> get(const T& object, std::string_view name) const {
        auto it = _entries.find(name);
        if (it == _entries.end()) return std::nullopt;
        return it->second.get(object);
    }
    bool set(T& object, std::string_view name, double value) const {
        auto it = _entries.find(name);
        if (it == _entries.end() || !it->second.set) return false;
        it->second.set(object, value);
        return true;
    }

    struct Entry {
        Getter get;
        Setter set;
    };
    const std::map<std::string, Entry, std::less<>>& entries() const { return _entries; }

private:
    std::map<std::string, Entry, std::less<>> _entries;
};

} // namespace quarrow
