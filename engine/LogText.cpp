#include "engine/LogText.h"

#include "engine/QRW.h"
#include "engine/debug/Console.h"

#include <charconv>
#include <cmath>

namespace quarrow::logtext {

std::string number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // to_chars with a precision writes what "%.15g" writes in the "C" locale, whatever the process's
    // locale is.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

bool consoleListens() { return QRW::consoleEnabled(); }

void sendToLog(std::vector<std::string> texts) { QRW::_console->log(texts); }

void sendToWatch(std::vector<std::string> names) { QRW::_console->watch(names); }

} // namespace quarrow::logtext
