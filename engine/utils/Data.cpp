/*
 * Backs Data's static store: read, write and the typed readers work on the in-memory object _data,
 * while loadData opens a platform SharedObject named from PREFIX, the optional id and the file
 * name, and keeps it in _shared. load fills _data from an opened store. save opens its target,
 * optionally empties it, sets each key of _data into it and flushes. Every typed reader goes
 * through read, so a missing or null key yields the default before any conversion.
 */
#include "engine/utils/Data.h"

#include "engine/utils/MathUtil.h"
#include "platform/SharedObject.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace quarrow {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number at the start of text (after blanks): sign, digits, fraction and exponent; NaN
// when the text does not start with one.
double leadingNumber(std::string_view text) {
    // Empty or all-blank text has no number and gives NaN.
    std::size_t i = text.find_first_not_of(" \t\n\r");
    if (i == std::string_view::npos) return NAN;
    text.remove_prefix(i);
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    std::size_t digits = 0;
    while (end < text.size() && isDigit(text[end]))
        ++end, ++digits;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end]))
            ++end, ++digits;
    }
    // Digits are counted over both the whole and the fraction part, so ".5" and "5." parse while
    // "-", "." or "-.e3" give NaN.
    if (digits == 0) return NAN;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
        // The exponent is kept only when a digit follows its optional sign: "2e" and "2e+x" stop
        // after the 2, while "1.5e-3x" takes "1.5e-3".
        if (exponent < text.size() && isDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && isDigit(text[end]))
                ++end;
        }
    }
    double value = NAN;
    Unserializer::parseDecimal(text.substr(0, end), value);
    return value;
}

double toNumber(const Dynamic& value) {
    switch (value.kind()) {
    case Dynamic::Kind::Bool:
        return value.asBool() ? 1 : 0;
    case Dynamic::Kind::Int:
    case Dynamic::Kind::Float:
        return value.asNumber();
    case Dynamic::Kind::String:
        return leadingNumber(value.asString());
    // Null and every other kind count as 0.
    default:
        return 0;
    }
}

std::string floatText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    // to_chars without a format writes the shortest text that reads back to the same double, and
    // 32 chars hold the longest such text.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

DynamicObject& Data::loadData(const std::optional<std::string>& file) {
    // Only an empty optional picks DEFAULT_FILE; a present string, even an empty one, is used as
    // the name.
    const std::string& name = file ? *file : DEFAULT_FILE;
    // With id empty and file "slot" the store is "Quarrow/slot"; with id "p1" it is
    // "Quarrow/p1/slot".
    if (id.empty())
        _shared = platform::SharedObject::getLocal(PREFIX + "/" + name);
    else
        _shared = platform::SharedObject::getLocal(PREFIX + "/" + id + "/" + name, "/");
    return _shared->data;
}

void Data::load(const std::string& file) {
    // _data takes the store's contents, and _shared stays as the current store until the next
    // loadData.
    _data = loadData(file);
}

bool Data::save(const std::string& file, bool overwrite) {
    // The target store is reopened as it is on disk; nothing is deleted first, and the file of any
    // other store stays as it is.
    DynamicObject& data = loadData(file);
    // Without overwrite, keys found only in the store keep their values, while keys present in
    // _data replace theirs.
    if (overwrite) data.clear();
    for (const auto& [key, value] : _data)
        data.set(key, value);
    return _shared->flush(SIZE);
}

Dynamic Data::read(const std::string& name, const Dynamic& defaultValue) {
    const Dynamic* value = _data.get(name);
    // A stored null counts as missing, so writing a null value makes read answer the default
    // again.
    return value && !value->isNull() ? *value : defaultValue;
}

int Data::readInt(const std::string& name, int defaultValue) {
    // The default passes through toNumber too; for example, a stored "  -3e2px" gives
    // leadingNumber -300 before toInt.
    return toInt(toNumber(read(name, defaultValue)));
}

bool Data::readBool(const std::string& name, bool defaultValue) {
    Dynamic value = read(name, defaultValue);
    if (value.isBool()) return value.asBool();
    if (value.isNumber()) return toInt(value.asNumber()) != 0;
    // Strings, arrays and objects give the default; text such as "true" or "1" is not parsed.
    return defaultValue;
}

std::string Data::readString(const std::string& name, const std::string& defaultValue) {
    Dynamic value = read(name, defaultValue);
    switch (value.kind()) {
    case Dynamic::Kind::String:
        return value.asString();
    case Dynamic::Kind::Int:
        return std::to_string(value.asInt());
    case Dynamic::Kind::Float:
        return floatText(value.asNumber());
    case Dynamic::Kind::Bool:
        return value.asBool() ? "true" : "false";
    default:
        return defaultValue;
    }
}

void Data::write(const std::string& name, Dynamic value) {
    _data.set(name, std::move(value));
}

void Data::reset() {
    _data.clear();
    // Drops this module's hold on the current store; loadData opens one again.
    _shared.reset();
    id.clear();
}

} // namespace quarrow
