// Values of the store "save" read back by the game. The file is outside the program's control, so every
// value is checked before use: one of the wrong kind or out of range counts as absent, and the first time
// a key is found unusable one trace line names it. Absent keys and stored nulls are normal (a cleared
// game holds nulls) and are not reported.
#pragma once

#include "engine/utils/Data.h"

#include <optional>
#include <string>

namespace tessolin::stored {

/// A stored integer from low to high: an Int, or a Float without fraction.
std::optional<int> wholeNumber(const quarrow::Dynamic& value, int low, int high);
/// A stored number read as an Int (truncated toward zero), when that lies from low to high.
std::optional<int> truncatedNumber(const quarrow::Dynamic& value, int low, int high);

/// The Bool stored under key; false when it is absent or not a Bool.
bool flag(const std::string& key);
/// The integer stored under key, from low to high; fallback when it is absent or unusable.
int whole(const std::string& key, int low, int high, int fallback);
/// The number stored under key read as an Int, from low to high; fallback when absent or unusable.
int truncated(const std::string& key, int low, int high, int fallback);
/// The stored palette index, 0 to Theme::numPalettes; 0 when absent or unusable.
int palette();

/// Whether key holds something other than null (a value that is then found unusable gets reported).
bool present(const std::string& key);
/// Traces once per run that the stored key, or the part of it that why names, is not used.
void reportIgnored(const std::string& key, const std::string& why = "not a usable value");

} // namespace tessolin::stored
