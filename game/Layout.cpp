/*
 * Each call reads the engine's width or the theme's screen height afresh.
 */
#include "game/Layout.h"

#include "engine/QRW.h"
#include "game/Theme.h"

namespace tessolin::layout {

double W() {
    return quarrow::QRW::width;
}

double H() {
    return Theme::screenHeight;
}

} // namespace tessolin::layout
