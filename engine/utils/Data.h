// The save store: the game writes values under string keys into an in-memory map, save writes the
// whole map into a named store file (a platform SharedObject under the name prefix "Quarrow"), and
// load reads a store back into the map. It is the program's only persistent state.
#pragma once

#include "engine/utils/Dynamic.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class SharedObject;
}

namespace quarrow {

/// The static key-value save store.
class Data {
public:
    Data() = delete;

    /// Optional sub-folder of every store name; empty unless set.
    static inline std::string id;
    /// First part of every store name.
    static inline const std::string PREFIX = "Quarrow";
    /// Store name used by loadData when it is given no name.
    static inline const std::string DEFAULT_FILE = "_file";
    /// Minimum size passed to the platform's flush.
    static constexpr int SIZE = 10000;

    /// Replaces the in-memory map with the contents of the store called file; anything written since
    /// the last save is lost. A missing or unreadable store gives an empty map.
    static void load(const std::string& file = "");
    /// Writes the in-memory map into the store called file: with overwrite, the store then holds exactly
    /// the map; without, the map's keys are merged into what the store holds. The file is replaced
    /// atomically and no other store is touched. False (and a trace) when the file cannot be written;
    /// the map and the old file stay as they were.
    static bool save(const std::string& file = "", bool overwrite = true);
    /// The value stored under name when there is one and it is not null, else defaultValue.
    static Dynamic read(const std::string& name, const Dynamic& defaultValue = Dynamic());
    /// read as a number (null 0, a Bool 1 or 0, a String by its leading decimal number, others 0),
    /// truncated toward zero; NaN gives 0 and values beyond the Int range saturate.
    static int readInt(const std::string& name, int defaultValue = 0);
    /// read as a Bool: a Bool gives itself, a number is true when its integer part is not 0; any
    /// other kind gives defaultValue.
    static bool readBool(const std::string& name, bool defaultValue = true);
    /// read as text: a String gives itself, an Int its decimal digits, a Float its shortest exact
    /// text ("NaN", "Infinity", "-Infinity" for the special values), a Bool "true" or "false"; an
    /// array or object gives defaultValue.
    static std::string readString(const std::string& name, const std::string& defaultValue = "");
    /// Sets name in the in-memory map only (a null value makes read answer its default).
    static void write(const std::string& name, Dynamic value);
    /// Opens the store called file (DEFAULT_FILE when there is no name), keeps it as the current
    /// store and returns its data object, valid until the next loadData, load or save.
    static DynamicObject& loadData(const std::optional<std::string>& file);

    /// Tests only: empties the map, forgets the current store and clears id.
    static void reset();

private:
    static inline DynamicObject _data;
    static inline std::shared_ptr<platform::SharedObject> _shared;
};

} // namespace quarrow
