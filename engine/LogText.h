// How a value reads in the console, in its log and its read-outs alike: null pointers as "null",
// numbers with up to 15 significant digits. The log and the watch list turn every value into text
// through these, so both read alike; log and watch here are how code reaches the console's lists.
#pragma once

#include <charconv>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace quarrow::logtext {

/// A number as "%.15g" writes it in the "C" locale (3.0 reads "3", 0.1 + 0.2 reads "0.3"); "NaN",
/// "Infinity" and "-Infinity" for the values that have no digits.
std::string number(double value);
/// A text as it is.
inline std::string of(const std::string& s) { return s; }
/// A C string; null reads "null".
inline std::string of(const char* s) { return s ? std::string(s) : std::string("null"); }
/// "null".
inline std::string of(std::nullptr_t) { return "null"; }
/// "true" or "false".
inline std::string of(bool b) { return b ? "true" : "false"; }
/// A whole number in decimal, any other number as number() writes it.
template <typename T>
    requires std::is_arithmetic_v<T>
std::string of(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        return number(static_cast<double>(v));
    } else {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, result.ptr);
    }
}
/// A shared object: "[object]", or "null" for none.
template <typename T> std::string of(const std::shared_ptr<T>& p) { return p ? "[object]" : "null"; }

/// True once the console exists (QRW::consoleEnabled); the texts below go nowhere before.
bool consoleListens();
/// Hands one list of texts to the console's log.
void sendToLog(std::vector<std::string> texts);
/// Hands property names to the console's watch list.
void sendToWatch(std::vector<std::string> names);

/// Sends the values, as one list of texts, to the console's log when a console exists; without one
/// nothing is formatted.
template <typename... Values> void log(const Values&... values) {
    if (!consoleListens()) return;
    sendToLog(std::vector<std::string>{of(values)...});
}

/// Sends the property names to the console's watch list when a console exists.
template <typename... Values> void watch(const Values&... values) {
    if (!consoleListens()) return;
    sendToWatch(std::vector<std::string>{of(values)...});
}

} // namespace quarrow::logtext
