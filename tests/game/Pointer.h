// The player's finger on the game under test: logical positions turned into the window coordinates
// that injected mouse events use (for the 320 × 568 window the fixture opens), presses, taps and drags.
#pragma once

#include "Frames.h"

#include "app/Main.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "game/Button.h"
#include "game/Piece.h"
#include "platform/Headless.h"

namespace gametest {

/// The window x at which the game reads logical x (the middle of that logical pixel), wherever the
/// camera shows the scene.
inline double windowX(double logicalX) {
    return (logicalX + 0.5) * 320.0 / tessolin::Main::WIDTH + (quarrow::QRW::screen ? quarrow::QRW::screen->get_x() : 0);
}
/// The window y at which the game reads logical y.
inline double windowY(double logicalY) {
    return (logicalY + 0.5) * 568.0 / tessolin::Main::HEIGHT + (quarrow::QRW::screen ? quarrow::QRW::screen->get_y() : 0);
}

inline void mouseDown(double x, double y) { platform::Headless::mouseDown(windowX(x), windowY(y)); }
inline void mouseMove(double x, double y) { platform::Headless::mouseMove(windowX(x), windowY(y)); }
inline void mouseUp(double x, double y) { platform::Headless::mouseUp(windowX(x), windowY(y)); }
/// A press and release within one frame, then that frame.
inline void tap(double x, double y) {
    platform::Headless::click(windowX(x), windowY(y));
    step();
}
/// A tap on the middle of a button's hit area.
inline void tap(const tessolin::Button& button) { tap(button.x, button.y); }

/// Drags piece by its centre so that its top-left corner ends at (x, y), one frame per stage.
inline void drag(const tessolin::Piece& piece, double x, double y) {
    double grabX = piece.x + piece.width / 2.0;
    double grabY = piece.y + piece.height / 2.0;
    double offsetX = grabX - piece.x;
    double offsetY = grabY - piece.y;
    mouseDown(grabX, grabY);
    step();
    mouseMove(x + offsetX, y + offsetY);
    step();
    mouseUp(x + offsetX, y + offsetY);
    step();
}

} // namespace gametest
