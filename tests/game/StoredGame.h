// What the game under test finds in its store when it starts.
#pragma once

#include "engine/utils/Data.h"
#include "engine/utils/Dynamic.h"

#include <vector>

namespace gametest {

/// Stores values for the next start: the deal list (dealing takes from its end) and other keys.
inline void storeDeck(const std::vector<int>& deck) {
    quarrow::Data::write("numberList", quarrow::Dynamic::Array(deck.begin(), deck.end()));
    quarrow::Data::save("save");
}

} // namespace gametest
