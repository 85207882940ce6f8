// The board screen, the title and the tutorial are laid out in fractions of the logical width W and of the
// layout height H, which the screen-scale variant sets.
#pragma once

namespace tessolin::layout {

/// The logical width, 1242.
double W();
/// The layout height (2208 in the game's window).
double H();

} // namespace tessolin::layout
