#include "support/Reset.h"

#include "app/ApplicationMain.h"
#include "engine/Globals.h"
#include "platform/Lib.h"

namespace test {

void resetEverything() {
    quarrow::resetGlobals();
    tessolin::resetApplication();
    platform::seedRandom(RANDOM_SEED);
}

} // namespace test
