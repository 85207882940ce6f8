#include "engine/Globals.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/utils/Data.h"
#include "engine/utils/Input.h"
#include "engine/utils/Sfx.h"
#include "platform/Globals.h"

namespace quarrow {

void resetGlobals() {
    // Input first: its listeners sit on the stage that the platform reset takes down.
    Input::reset();
    Data::reset();
    Sfx::resetStatics();
    AtlasData::resetStatics();
    platform::resetGlobals();
    QRW::reset();
    // Last: every entity that the resets above let go of has compared itself against it.
    Entity::releaseEmpty();
}

} // namespace quarrow
