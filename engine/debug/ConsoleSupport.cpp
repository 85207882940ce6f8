#include "engine/debug/ConsoleSupport.h"

#include "engine/QRW.h"
#include "engine/graphics/Text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace quarrow::consolesupport {

namespace {

// A quarter ellipse around (cx, cy) from angle a0 to a0 + 90° (radians, y down), as two quadratic
// curves, continuing the current path.
void quarterEllipse(platform::Graphics& g, double cx, double cy, double rx, double ry, double a0) {
    constexpr double half = std::numbers::pi / 4;
    // The control point of a quadratic arc of angle 2h lies on the bisector at radius r / cos(h).
    const double reach = 1 / std::cos(half / 2);
    for (int i = 0; i < 2; ++i) {
        double start = a0 + half * i;
        double mid = start + half / 2;
        double end = start + half;
        g.curveTo(cx + std::cos(mid) * rx * reach, cy + std::sin(mid) * ry * reach, cx + std::cos(end) * rx,
                  cy + std::sin(end) * ry);
    }
}

} // namespace

void drawRoundRect(platform::Graphics& g, double x, double y, double width, double height,
                   double ellipseWidth, double ellipseHeight) {
    if (!(width > 0) || !(height > 0)) return;
    double rx = std::clamp(ellipseWidth / 2, 0.0, width / 2);
    double ry = std::clamp(ellipseHeight / 2, 0.0, height / 2);
    if (rx <= 0 || ry <= 0) {
        g.drawRect(x, y, width, height);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    double right = x + width;
    double bottom = y + height;
    g.moveTo(right, y + ry);
    g.lineTo(right, bottom - ry);
    quarterEllipse(g, right - rx, bottom - ry, rx, ry, 0);
    g.lineTo(x + rx, bottom);
    quarterEllipse(g, x + rx, bottom - ry, rx, ry, quarter);
    g.lineTo(x, y + ry);
    quarterEllipse(g, x + rx, y + ry, rx, ry, 2 * quarter);
    g.lineTo(right - rx, y);
    quarterEllipse(g, right - rx, y + ry, rx, ry, 3 * quarter);
}

void drawTitleTab(platform::Graphics& g, double w) {
    g.drawRect(0, 0, w - 20, 20);
    g.moveTo(w, 20);
    g.lineTo(w - 20, 20);
    g.lineTo(w - 20, 0);
    g.curveTo(w, 0, w, 20);
}

std::string fontName() {
    std::shared_ptr<platform::Font> font = Text::findFont("font/04B_03__.ttf");
    if (!font) font = Text::findFont(QRW::defaultFont);
    return font ? font->fontName : std::string();
}

double processMemory() {
#if defined(__unix__)
    // The second field of statm is the resident set in pages.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    long pageSize = ::sysconf(_SC_PAGESIZE);
    return pageSize > 0 ? static_cast<double>(resident) * static_cast<double>(pageSize) : 0;
#else
    return 0;
#endif
}

} // namespace quarrow::consolesupport
