#include "game/Layout.h"

#include "app/Main.h"
#include "engine/QRW.h"

namespace tessolin::layout {

double W() {
    return quarrow::QRW::width;
}

double H() {
    return Main::screenHeight;
}

} // namespace tessolin::layout
