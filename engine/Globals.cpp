#include "engine/Globals.h"

#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/graphics/Draw.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/atlas/Atlas.h"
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
    Atlas::smooth = false;
    Image::resetStatics();
    platform::resetGlobals();
    QRW::reset();
    // After QRW: the drawing target and camera are taken from the engine state just reset.
    Draw::reset();
    // Last: every entity that the resets above let go of has compared itself against it.
    Entity::releaseEmpty();
}

} // namespace quarrow
