// Small helpers shared by the console's panels: the shapes its panel backgrounds are made of, its font
// and the process's memory in use. Values read in its texts as logtext (engine/QRW.h) writes them.
#pragma once

#include "platform/Graphics.h"

#include <string>

namespace quarrow::consolesupport {

/// A rounded rectangle of the current fill: corners are quarter ellipses of ellipseWidth × ellipseHeight
/// (limited to the rectangle's size).
void drawRoundRect(platform::Graphics& graphics, double x, double y, double width, double height,
                   double ellipseWidth, double ellipseHeight);

/// The 20-pixel-high title strip of a panel, w wide, with a rounded right end; drawn with the current fill.
void drawTitleTab(platform::Graphics& graphics, double w);

/// Family name of the console's font ("font/04B_03__.ttf", else the engine's default font); empty when
/// no font is to be had, which leaves text fields on the platform's first font.
std::string fontName();

/// Bytes of memory the process uses now (its resident set); 0 where the system does not tell.
double processMemory();

} // namespace quarrow::consolesupport
