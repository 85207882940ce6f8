// An image of a polygon mask's shape.
#include "engine/graphics/Image.h"

#include "engine/BitmapCache.h"
#include "engine/QRW.h"
#include "engine/masks/Polygon.h"
#include "engine/utils/MathUtil.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

std::shared_ptr<Image> Image::createPolygon(const masks::Polygon& polygon, int color, double alpha, bool fill,
                                            int thick) {
    const double saved = polygon.get_angle();
    // The picture is of the unturned shape, turned back by the image's own angle. A copy is turned back
    // rather than the polygon itself, which would gather rounding error from every round trip.
    masks::Polygon unturned(polygon.get_points(), polygon.origin);
    if (saved != 0) unturned.rotate(-saved);
    unturned.update();
    const std::vector<platform::Point>& points = unturned.get_points();

    double minX = QRW::NUMBER_MAX_VALUE, minY = QRW::NUMBER_MAX_VALUE;
    double maxX = -QRW::NUMBER_MAX_VALUE, maxY = -QRW::NUMBER_MAX_VALUE;
    for (const platform::Point& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const int w = toInt(std::ceil(maxX - minX));
    const int h = toInt(std::ceil(maxY - minY));
    if (color > 0xFFFFFF) color &= 0xFFFFFF;

    // The shape is drawn white and takes its colour through the tint, like the rectangle and the circle.
    platform::Graphics& g = QRW::sprite->graphics();
    g.clear();
    if (fill) {
        g.beginFill(0xFFFFFF);
    } else {
        g.lineStyle(thick, 0xFFFFFF, 1, false, platform::LineScaleMode::NORMAL, platform::CapsStyle::NONE,
                    platform::JointStyle::MITER);
    }
    g.moveTo(points.back().x, points.back().y);
    for (const platform::Point& p : points)
        g.lineTo(p.x, p.y);
    g.endFill();
    QRW::matrix.identity();
    QRW::matrix.translate(-minX, -minY);
    auto bitmap = bitmaps::create(w, h, true, 0);
    bitmap->draw(*QRW::sprite, &QRW::matrix);

    auto image = std::make_shared<Image>(ImageType::fromBitmapData(bitmap));
    image->set_x(polygon.get_x() + polygon.origin.x);
    image->set_y(polygon.get_y() + polygon.origin.y);
    // The mask's integer bounds of the unturned shape, as they would read with the mask at angle 0.
    image->originX = image->get_x() - (polygon.get_x() + unturned.minX);
    image->originY = image->get_y() - (polygon.get_y() + unturned.minY);
    image->angle = saved;
    image->set_color(color);
    image->set_alpha(alpha);
    return image;
}

} // namespace quarrow
