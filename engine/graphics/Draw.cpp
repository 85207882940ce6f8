/*
 * Implements the static drawing calls by choosing, for each call, a pixel path or a vector path.
 * In BUFFER mode, lines and circles are walked pixel by pixel into _target and opaque rectangles
 * go through fillRect. Other shapes are drawn on QRW::sprite after openShape clears it, and
 * closeShape transfers them with drawToScreen. In HARDWARE mode every shape goes to the overlay
 * that init creates, and closeShape only ends the open line or fill. Shape coordinates subtract
 * the current camera, which setTarget or resetTarget chooses; resetTarget also clears the overlay
 * and gives it the screen's transform.
 */
#include "engine/graphics/Draw.h"

#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Graphic.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/utils/MathUtil.h"
#include "platform/Stage.h"

#include <climits>
#include <cstdlib>

namespace quarrow {

namespace {

// Keeps the low 24 colour bits and forces full alpha, so 0x12345678 becomes 0xFF345678.
std::uint32_t opaque(std::uint32_t color) {
    return (color & 0xFFFFFF) | 0xFF000000u;
}

// The vector surface: the scratch sprite (BUFFER) or the overlay (HARDWARE); null before init.
platform::Graphics* surface(bool buffer, const std::shared_ptr<platform::Sprite>& overlay) {
    if (buffer) return QRW::sprite ? &QRW::sprite->graphics() : nullptr;
    return overlay ? &overlay->graphics() : nullptr;
}

// Sets one pixel of the target, where x and y are ints at all: the line and circle walks run in 64 bits
// so that no coordinate overflows.
void plot(platform::BitmapData& target, long long x, long long y, std::uint32_t color) {
    if (x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX)
        target.setPixel32(static_cast<int>(x), static_cast<int>(y), color);
}

} // namespace

bool Draw::bufferMode() {
    return QRW::renderMode == RenderMode::BUFFER;
}

platform::Point Draw::camera() {
    // A null camera means no offset at all.
    return _camera ? *_camera : platform::Point();
}

platform::Graphics* Draw::openShape() {
    // The scratch sprite shows only once transferred into a target.
    const bool buffer = bufferMode();
    if (buffer && !_target) return nullptr;
    platform::Graphics* g = surface(buffer, _overlay);
    // Only the scratch sprite is cleared, so each transfer carries just this shape; the overlay
    // keeps every shape until resetTarget.
    if (g && buffer) g->clear();
    return g;
}

void Draw::closeShape(platform::Graphics& g, Left left) {
    if (bufferMode()) {
        drawToScreen(); // a fill left open shows all the same
        return;
    }
    // A thickness of 0 would mean a hairline, which every later fill on the overlay would get as an
    // outline; "no line" is what ends a shape here.
    if (left == Left::Line)
        g.lineStyle();
    else if (left == Left::Fill)
        g.endFill();
}

void Draw::init() {
    if (!bufferMode()) {
        // The overlay is made once and kept across init calls until reset drops it.
        if (!_overlay) _overlay = std::make_shared<platform::Sprite>();
        if (QRW::stage) QRW::stage->addChild(_overlay); // on top, once
    }
}

void Draw::resetTarget() {
    _camera = QRW::camera;
    _target = QRW::buffer;
    blend.reset();
    // In HARDWARE mode this wipes the shapes the overlay gathered; before init there is nothing to
    // clear.
    if (auto* g = surface(bufferMode(), _overlay)) g->clear();
    // The overlay takes the screen's transform, so its shapes land where the scene's tiles do.
    if (!bufferMode() && _overlay) {
        double fsx = QRW::screen ? QRW::screen->get_fullScaleX() : 1;
        double fsy = QRW::screen ? QRW::screen->get_fullScaleY() : 1;
        // With no screen the scale is 1, and with no engine the matrix is the plain scale.
        platform::Matrix m(fsx, 0, 0, fsy, 0, 0);
        if (QRW::engine) m.concat(QRW::engine->getMatrix());
        _overlay->setMatrix(m);
    }
}

void Draw::reset() {
    _overlay.reset();
    _graphics = nullptr;
    // Runs after the overlay is gone, so only the scratch sprite (BUFFER) is cleared and no
    // overlay matrix is set.
    resetTarget();
}

void Draw::setTarget(std::shared_ptr<platform::BitmapData> target, std::shared_ptr<platform::Point> camera,
                     std::optional<platform::BlendMode> blendMode) {
    _target = std::move(target);
    // With no camera given, an aliasing pointer with no owner points at QRW::zero, so nothing is
    // freed when it is replaced, and camera() reads QRW::zero's value at each call.
    _camera = camera ? std::move(camera)
                     : std::shared_ptr<platform::Point>(std::shared_ptr<platform::Point>(), &QRW::zero);
    blend = blendMode;
}

void Draw::drawToScreen() {
    if (!_target || !QRW::sprite) return;
    // The transfer uses no matrix, no colour transform and no smoothing; without a blend mode it
    // is NORMAL.
    _target->draw(*QRW::sprite, nullptr, nullptr, blend.value_or(platform::BlendMode::NORMAL), nullptr,
                  false);
}

void Draw::line(int x1, int y1, int x2, int y2, std::uint32_t color) {
    if (!bufferMode()) {
        linePlus(x1, y1, x2, y2, color, 1, 1);
        return;
    }
    if (!_target) return;
    // Ors in full alpha; the low 24 bits stay as given.
    std::uint32_t c = color | 0xFF000000u;
    long long ax = x1, ay = y1, bx = x2, by = y2;
    // The spans are taken before the camera shift, which moves both ends alike.
    long long dx = std::llabs(bx - ax), dy = std::llabs(by - ay);
    platform::Point cam = camera();
    // The camera is truncated to whole pixels so the walk stays on integers.
    ax -= toInt(cam.x), bx -= toInt(cam.x), ay -= toInt(cam.y), by -= toInt(cam.y);
    // Straight lines and single points need no case of their own: a slope of 0 never carries the error.
    auto pixel = [&](long long x, long long y) { plot(*_target, x, y, c); };
    long long xs = bx > ax ? 1 : -1, ys = by > ay ? 1 : -1;
    // Starting at one half makes the cross axis step at the midpoint: for (0,0) to (4,2) the slope
    // is 0.5 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
    double error = 0.5;
    // Step along the longer axis and carry the error onto the other.
    const bool alongX = dx > dy;
    // lead and follow are references to the coordinates, so stepping them moves the point that
    // pixel() reads; equal spans step along y with slope 1, a pure diagonal.
    long long& lead = alongX ? ax : ay;
    long long& follow = alongX ? ay : ax;
    const long long leadEnd = alongX ? bx : by;
    const long long leadStep = alongX ? xs : ys, followStep = alongX ? ys : xs;
    const double slope = alongX ? static_cast<double>(dy) / static_cast<double>(dx)
                                : static_cast<double>(dx) / static_cast<double>(dy);
    while (lead != leadEnd) {
        pixel(ax, ay);
        error += slope;
        lead += leadStep;
        if (error >= 1) {
            follow += followStep;
            error -= 1;
        }
    }
    // The loop stops on reaching the lead end without drawing it, so the end point is drawn here
    // at its exact coordinates.
    pixel(bx, by);
}

void Draw::linePlus(int x1, int y1, int x2, int y2, std::uint32_t color, double alpha, double thick) {
    platform::Graphics* g = openShape();
    if (!g) return;
    platform::Point cam = camera();
    // NONE keeps the thickness in pixels whatever the overlay's scale; pixel hinting is off.
    g->lineStyle(thick, color, alpha, false, platform::LineScaleMode::NONE);
    g->moveTo(x1 - cam.x, y1 - cam.y);
    g->lineTo(x2 - cam.x, y2 - cam.y);
    closeShape(*g, Left::Line);
}

void Draw::rect(int x, int y, int width, int height, std::uint32_t color, double alpha) {
    platform::Point cam = camera();
    // The fillRect shortcut needs full alpha and no blend mode, since a pixel fill replaces
    // pixels; anything else, and every HARDWARE rectangle, takes the vector path.
    if (bufferMode() && _target && alpha >= 1 && !blend) {
        // QRW::rect is a shared scratch rectangle, overwritten by each call that uses it.
        QRW::rect.setTo(x - cam.x, y - cam.y, width, height);
        _target->fillRect(QRW::rect, opaque(color));
        return;
    }
    platform::Graphics* g = openShape();
    if (!g) return;
    g->beginFill(color & 0xFFFFFF, alpha);
    g->drawRect(x - cam.x, y - cam.y, width, height);
    closeShape(*g, Left::Fill);
}

void Draw::rectPlus(double x, double y, double width, double height, std::uint32_t color, double alpha,
                    bool fill, double thick) {
    platform::Graphics* g = openShape();
    if (!g) return;
    color &= 0xFFFFFF;
    platform::Point cam = camera();
    if (fill)
        g->beginFill(color, alpha);
    else
        g->lineStyle(thick, color, alpha);
    g->drawRect(x - cam.x, y - cam.y, width, height);
    // endFill ends a fill if one was begun; closeShape with Line then clears the line style on the
    // overlay.
    g->endFill();
    closeShape(*g, Left::Line);
}

void Draw::circle(int x, int y, int radius, std::uint32_t color) {
    if (!bufferMode()) {
        circlePlus(x, y, radius, color, 1, false);
        return;
    }
    if (!_target) return;
    std::uint32_t c = color | 0xFF000000u;
    platform::Point cam = camera();
    long long cx = static_cast<long long>(x) - toInt(cam.x), cy = static_cast<long long>(y) - toInt(cam.y);
    auto pixel = [&](long long px, long long py) { plot(*_target, px, py, c); };
    long long r = radius;
    // Midpoint walk over one octant: f is the decision value, ddx and ddy are its increments, and
    // (i, j) is the octant point, mirrored eight ways.
    long long f = 1 - r, ddx = 1, ddy = -2 * r, i = 0, j = r;
    // The four axis points are drawn before the loop, which starts at i = 1; for radius 0 all four
    // land on the centre, and for radius 1 the loop only redraws them.
    pixel(cx, cy + r);
    pixel(cx, cy - r);
    pixel(cx + r, cy);
    pixel(cx - r, cy);
    // Ends when the octant point reaches the diagonal.
    while (i < j) {
        if (f >= 0) {
            j -= 1;
            ddy += 2;
            f += ddy;
        }
        i += 1;
        ddx += 2;
        f += ddx;
        pixel(cx + i, cy + j);
        pixel(cx - i, cy + j);
        pixel(cx + i, cy - j);
        pixel(cx - i, cy - j);
        pixel(cx + j, cy + i);
        pixel(cx - j, cy + i);
        pixel(cx + j, cy - i);
        pixel(cx - j, cy - i);
    }
}

void Draw::circlePlus(int x, int y, double radius, std::uint32_t color, double alpha, bool fill, int thick) {
    platform::Graphics* g = openShape();
    if (!g) return;
    color &= 0xFFFFFF;
    platform::Point cam = camera();
    if (fill) {
        g->beginFill(color, alpha);
        g->drawCircle(x - cam.x, y - cam.y, radius);
        g->endFill();
    } else {
        g->lineStyle(thick, color, alpha);
        g->drawCircle(x - cam.x, y - cam.y, radius);
    }
    // A filled circle has already ended its fill and leaves nothing open; an outline leaves its
    // line style.
    closeShape(*g, fill ? Left::Nothing : Left::Line);
}

void Draw::hitbox(const std::shared_ptr<Entity>& e, bool outline, std::uint32_t color, double alpha) {
    if (!e) return;
    bool buffer = bufferMode();
    if (buffer && !_target) return;
    platform::Point cam = camera();
    // The hitbox corner is the entity's position less its origin and the camera.
    double bx = e->get_x() - e->originX - cam.x, by = e->get_y() - e->originY - cam.y;
    // Four one-pixel bands: top row, bottom row, left and right columns; a 10 × 4 box at (0, 0)
    // gets rows 0 and 3 and columns 0 and 9. In HARDWARE an outline request falls through to the
    // filled vector rectangle.
    if (buffer && outline) {
        std::uint32_t c = opaque(color);
        int X = toInt(bx), Y = toInt(by);
        QRW::rect.setTo(X, Y, e->width, 1);
        _target->fillRect(QRW::rect, c);
        QRW::rect.setTo(X, Y + e->height - 1, e->width, 1);
        _target->fillRect(QRW::rect, c);
        QRW::rect.setTo(X, Y, 1, e->height);
        _target->fillRect(QRW::rect, c);
        QRW::rect.setTo(X + e->width - 1, Y, 1, e->height);
        _target->fillRect(QRW::rect, c);
        return;
    }
    // Unlike the outline, the solid fill takes the unrounded corner.
    if (buffer && alpha >= 1 && !blend) {
        QRW::rect.setTo(bx, by, e->width, e->height);
        _target->fillRect(QRW::rect, opaque(color));
        return;
    }
    platform::Graphics* g = openShape();
    if (!g) return;
    g->beginFill(color & 0xFFFFFF, alpha);
    g->drawRect(bx, by, e->width, e->height);
    closeShape(*g, Left::Fill);
}

void Draw::curve(int x1, int y1, int x2, int y2, int x3, int y3, double thick, std::uint32_t color,
                 double alpha) {
    platform::Graphics* g = openShape();
    if (!g) return;
    platform::Point cam = camera();
    g->lineStyle(thick, color & 0xFFFFFF, alpha);
    g->moveTo(x1 - cam.x, y1 - cam.y);
    // curveTo takes the control point first, then the end point.
    g->curveTo(x2 - cam.x, y2 - cam.y, x3 - cam.x, y3 - cam.y);
    closeShape(*g, Left::Line);
}

void Draw::graphic(const std::shared_ptr<Graphic>& g, int x, int y, int layer) {
    if (!g || !g->get_visible()) return;
    // Only relative graphics take (x, y); the others are drawn from the origin.
    if (g->relative)
        QRW::point = platform::Point(x, y);
    else
        QRW::point = platform::Point(0, 0);
    // The engine camera is used here, not the one setTarget gave.
    QRW::point2 = QRW::camera ? *QRW::camera : platform::Point();
    if (bufferMode()) {
        if (_target) g->render(*_target, QRW::point, QRW::point2);
    } else {
        // Only HARDWARE drawing uses the layer; BUFFER ignores it.
        g->renderAtlas(layer, QRW::point, QRW::point2);
    }
}

void Draw::entity(const std::shared_ptr<Entity>& e, int x, int y, bool addEntityPosition) {
    if (!e || !e->visible) return;
    std::shared_ptr<Graphic> g = e->get_graphic();
    if (!g) return;
    // The sum is truncated to an int before it reaches graphic.
    if (addEntityPosition)
        graphic(g, toInt(x + e->get_x()), toInt(y + e->get_y()));
    else
        graphic(g, x, y);
}

void Draw::text(const std::string& text, double x, double y, TextOptions* options) {
    // Text is always drawn in software; in HARDWARE mode only a target given by setTarget takes it.
    if (!_target) return;
    // Width and height 0 are passed to Text; it is placed by x and y and shifted by the current
    // camera.
    Text t(text, x, y, 0, 0, options);
    t.render(*_target, QRW::zero, camera());
}

} // namespace quarrow
