/*
 * Writes dynamic values as tagged text. Each value kind gets one letter; ints and floats follow
 * their tag in digits that no locale changes. Strings are written percent-encoded behind their
 * encoded length, or as "R" and the index of their first occurrence. Runs of nulls in an array
 * become one count. write dispatches by kind and recurses through writeArray and writeObject,
 * which carry the nesting depth. The string table and the null total belong to the serializer and
 * span all of its calls, so several serialize calls build one text.
 */
#include "platform/Serializer.h"
#include "platform/Unserializer.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

bool isPlain(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
        return true;
    default:
        return false;
    }
}

template <typename T> void appendNumber(std::string& out, T value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // result.ptr marks where to_chars stopped, so only the digits it wrote are appended.
    out.append(buffer, result.ptr);
}

} // namespace

void Serializer::encodeString(std::string& out, const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (isPlain(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first: a space (32) gives 32 >> 4 = 2 and 32 & 15 = 0, so "%20".
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
}

void Serializer::writeFloat(std::string& out, double value) {
    if (std::isnan(value)) {
        out += 'k';
    } else if (std::isinf(value)) {
        out += value > 0 ? 'p' : 'm';
    } else {
        // to_chars with a precision formats as "%.15g" would in the "C" locale, whatever the
        // process locale is.
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
        out += 'd';
        out.append(buffer, result.ptr);
    }
}

void Serializer::serialize(const Dynamic& value) {
    write(value, 0);
}

void Serializer::serializeObject(const DynamicObject& object) {
    // The object itself counts as one level, as write would count an object met at depth 0.
    writeObject(object, 1);
}

std::string Serializer::run(const Dynamic& value) {
    Serializer serializer;
    serializer.serialize(value);
    return std::move(serializer._text);
}

std::string Serializer::run(const DynamicObject& object) {
    Serializer serializer;
    serializer.serializeObject(object);
    return std::move(serializer._text);
}

void Serializer::write(const Dynamic& value, int depth) {
    switch (value.kind()) {
    case Dynamic::Kind::Null:
        _text += 'n';
        break;
    case Dynamic::Kind::Bool:
        _text += value.asBool() ? 't' : 'f';
        break;
    case Dynamic::Kind::Int:
        // Zero takes a tag of its own with no digits: 0 is "z" and 42 is "i42".
        if (value.asInt() == 0) {
            _text += 'z';
        } else {
            _text += 'i';
            appendNumber(_text, value.asInt());
        }
        break;
    case Dynamic::Kind::Float:
        writeFloat(_text, value.asNumber());
        break;
    case Dynamic::Kind::String:
        writeString(value.asString());
        break;
    case Dynamic::Kind::Array:
        // Each container adds a level, so with MAX_DEPTH 256 the 257th nested container throws.
        writeArray(*value.asArray(), depth + 1);
        break;
    case Dynamic::Kind::Object:
        writeObject(*value.asObject(), depth + 1);
        break;
    }
}

void Serializer::writeObject(const DynamicObject& object, int depth) {
    if (depth > MAX_DEPTH)
        throw SerializationError("Value nested deeper than " + std::to_string(MAX_DEPTH) + " levels");
    _text += 'o';
    for (const auto& [name, value] : object) {
        // Field names go through the string table too, so a name repeated in other objects becomes
        // a back-reference.
        writeString(name);
        write(value, depth);
    }
    _text += 'g';
}

void Serializer::writeArray(const Dynamic::Array& array, int depth) {
    if (depth > MAX_DEPTH)
        throw SerializationError("Value nested deeper than " + std::to_string(MAX_DEPTH) + " levels");
    _text += 'a';
    std::size_t nulls = 0;
    // Only the current run is counted here: one null is "n" and three are "u3", so [null, null,
    // null, 1] is "au3i1h".
    auto flushNulls = [&] {
        if (nulls == 1) {
            _text += 'n';
        } else if (nulls > 1) {
            _text += 'u';
            appendNumber(_text, nulls);
        }
        nulls = 0;
    };
    for (const Dynamic& element : array) {
        if (element.isNull()) {
            // The reader's bound, kept here too so that whatever is written reads back.
            if (++_nulls > Unserializer::MAX_NULLS)
                throw SerializationError("The arrays hold more than " +
                                         std::to_string(Unserializer::MAX_NULLS) + " nulls");
            ++nulls;
            continue;
        }
        // The pending run is written before the element so that its count comes first.
        flushNulls();
        write(element, depth);
    }
    flushNulls();
    _text += 'h';
}

void Serializer::writeString(const std::string& text) {
    auto it = _strings.find(text);
    if (it != _strings.end()) {
        _text += 'R';
        appendNumber(_text, it->second);
        return;
    }
    // The index is the table's size before the insert, so "ab" written twice gives "y2:ab" and
    // then "R0".
    _strings.emplace(text, static_cast<int>(_strings.size()));
    std::string encoded;
    encodeString(encoded, text);
    _text += 'y';
    // The length is that of the encoded text: "a b" is "y5:a%20b".
    appendNumber(_text, encoded.size());
    _text += ':';
    _text += encoded;
}

} // namespace platform
