// A picture made entirely in code that shows the layer drawing before any game art exists: a small
// generated image repeated as a grid of tinted, slightly turned tiles through Tilesheet::drawTiles.
#pragma once

#include "platform/DisplayObject.h"

namespace platform {

/// Draws the test card into sprite's graphics, centred in a width × height area.
void drawTestCard(Sprite& sprite, int width, int height);

} // namespace platform
