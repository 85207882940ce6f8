// Writes dynamic values in the tagged text form: one letter per value kind, strings percent-encoded
// with their length, and every repeated string (field names included) written as a back-reference
// to its first occurrence. Numbers are written the same way in every locale. The text has no
// header, no separators and no line break; Unserializer reads it back.
#pragma once

#include "platform/Dynamic.h"
#include "platform/SerializationError.h"

#include <string>
#include <unordered_map>

namespace platform {

class Serializer {
public:
    /// Containers nested deeper than this are refused, so that whatever is written can be read back.
    static constexpr int MAX_DEPTH = 256;

    /// Appends one value to the text; strings already written by this serializer become
    /// back-references. Throws SerializationError for a value nested deeper than MAX_DEPTH.
    void serialize(const Dynamic& value);
    /// Appends an anonymous object.
    void serializeObject(const DynamicObject& object);
    /// The text written so far.
    const std::string& toString() const { return _text; }

    /// The text of one value.
    static std::string run(const Dynamic& value);
    /// The text of one anonymous object.
    static std::string run(const DynamicObject& object);

    /// Appends the text of a Float: "d" with at most 15 significant digits, or k / p / m for
    /// NaN / +infinity / -infinity.
    static void writeFloat(std::string& out, double value);
    /// Appends a string's bytes with everything but A-Z a-z 0-9 ! ' ( ) * - . _ written as %XX.
    static void encodeString(std::string& out, const std::string& text);

private:
    void write(const Dynamic& value, int depth);
    void writeObject(const DynamicObject& object, int depth);
    void writeArray(const Dynamic::Array& array, int depth);
    void writeString(const std::string& text);

    std::string _text;
    std::size_t _nulls = 0;
    std::unordered_map<std::string, int> _strings;
};

} // namespace platform
