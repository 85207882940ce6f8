// Reads dynamic values from the tagged text form that Serializer writes. The text may come from a
// file anyone can edit, so reading is bounded: nesting depth, string lengths, back-reference
// indexes, number ranges and the memory the result may take are all checked, and any fault throws
// SerializationError naming it and its byte position. Numbers are read the same way in every locale.
#pragma once

#include "platform/Dynamic.h"
#include "platform/SerializationError.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Unserializer {
public:
    /// Containers nested deeper than this are refused (the stack stays small on any input).
    static constexpr int MAX_DEPTH = 256;
    /// The nulls that the arrays of one text may hold in all, in runs or one by one: a run costs a few
    /// bytes of text however long it is, and the reader's time should follow the text's length.
    static constexpr std::size_t MAX_NULLS = 65536;
    /// The memory, in bytes, that the values of one text may take (counted per value and per string
    /// byte), so that short texts with large null runs or many back-references cannot exhaust memory.
    static constexpr std::size_t DEFAULT_MEMORY_LIMIT = std::size_t(64) << 20;

    /// Reads from text; the text must outlive the reader.
    explicit Unserializer(std::string_view text, std::size_t memoryLimit = DEFAULT_MEMORY_LIMIT);

    /// Reads the next value; strings read before stay available as back-references. Throws
    /// SerializationError on malformed text.
    Dynamic unserialize();
    /// The byte position after the last value read.
    std::size_t position() const { return _pos; }

    /// Reads the first value of text; bytes after it are ignored.
    static Dynamic run(std::string_view text);

    /// Reads a whole decimal number (optional sign, digits with an optional point, optional exponent)
    /// in any locale. A number beyond the double range gives infinity and one too small for it zero,
    /// both with the number's sign. False, with value untouched, when text is not such a number.
    static bool parseDecimal(std::string_view text, double& value);

private:
    Dynamic read(int depth);
    Dynamic readArray(int depth);
    Dynamic readObject(int depth);
    void enterContainer(int depth) const;
    bool atContainerEnd(char closing, const char* container);
    std::string readString(char tag);
    int readInt();
    double readFloat();
    std::size_t readCount(const char* what);
    std::string decode(std::string_view encoded, std::size_t start);
    void charge(std::size_t bytes);
    [[noreturn]] void fail(const std::string& message, std::size_t at) const;

    std::string_view _text;
    std::size_t _pos = 0;
    std::size_t _budget;
    std::size_t _nulls = 0;
    std::vector<std::string> _strings;
};

} // namespace platform
