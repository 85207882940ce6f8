#include "game/StoredValues.h"

#include "game/Theme.h"
#include "platform/Lib.h"
#include "platform/ReportOnce.h"

#include <cmath>

namespace tessolin::stored {

using quarrow::Data;
using quarrow::Dynamic;

namespace {
std::optional<int> checked(std::optional<int> value, const std::string& key) {
    if (!value && present(key)) reportIgnored(key);
    return value;
}
} // namespace

std::optional<int> wholeNumber(const Dynamic& value, int low, int high) {
    if (!value.isNumber()) return std::nullopt;
    double number = value.asNumber();
    if (!(number >= low && number <= high) || number != std::floor(number)) return std::nullopt;
    return static_cast<int>(number);
}

std::optional<int> truncatedNumber(const Dynamic& value, int low, int high) {
    if (!value.isNumber()) return std::nullopt;
    double number = value.asNumber();
    if (!std::isfinite(number)) return std::nullopt;
    double integer = std::trunc(number);
    if (integer < low || integer > high) return std::nullopt;
    return static_cast<int>(integer);
}

bool flag(const std::string& key) {
    Dynamic value = Data::read(key);
    if (value.isBool()) return value.asBool();
    if (!value.isNull()) reportIgnored(key);
    return false;
}

int whole(const std::string& key, int low, int high, int fallback) {
    return checked(wholeNumber(Data::read(key), low, high), key).value_or(fallback);
}

int truncated(const std::string& key, int low, int high, int fallback) {
    return checked(truncatedNumber(Data::read(key), low, high), key).value_or(fallback);
}

int palette() {
    return whole("palette", 0, Theme::numPalettes, 0);
}

bool present(const std::string& key) {
    return !Data::read(key).isNull();
}

// The start-up reads some keys twice (the title and the board both read the best score) and every new
// game reads the store again: one line per damaged key is enough to tell what happened.
void reportIgnored(const std::string& key, const std::string& why) {
    if (!platform::firstReport("ignored stored key", key)) return;
    PLATFORM_TRACE("Ignoring the stored \"" + key + "\": " + why);
}

} // namespace tessolin::stored
