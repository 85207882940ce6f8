// Batched tile drawing: flat records of doubles decoded straight into textured triangles. This runs for
// every tile of every frame, so it writes into vertex storage that survives Graphics::clear and does
// no allocation once that storage has grown to the largest frame.
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>

namespace platform {

Tilesheet::Tilesheet(std::shared_ptr<BitmapData> image) : _image(std::move(image)) {}

int Tilesheet::addTileRect(const Rectangle& rect, const Point* centerPoint) {
    _rects.push_back(rect);
    _centers.push_back(centerPoint ? *centerPoint : Point());
    return static_cast<int>(_rects.size()) - 1;
}

void Tilesheet::drawTiles(Graphics& graphics, const std::vector<double>& data, bool smooth, int flags,
                          int count) const {
    std::size_t n = count < 0 ? data.size() : std::min(data.size(), static_cast<std::size_t>(count));
    graphics.appendTiles(*this, data.data(), n, smooth, flags);
}

namespace {

BlendMode blendOfFlags(int flags) {
    if (flags & Tilesheet::TILE_BLEND_ADD) return BlendMode::ADD;
    if (flags & Tilesheet::TILE_BLEND_MULTIPLY) return BlendMode::MULTIPLY;
    if (flags & Tilesheet::TILE_BLEND_SCREEN) return BlendMode::SCREEN;
    return BlendMode::NORMAL;
}

// Where each field sits within a record, decided once per call.
struct RecordLayout {
    int stride = 2;
    int id = -1, rect = -1, origin = -1, scale = -1, rotation = -1, matrix = -1, rgb = -1, alpha = -1;

    explicit RecordLayout(int flags) {
        if (flags & Tilesheet::TILE_RECT) {
            rect = stride;
            stride += 4;
        } else {
            id = stride;
            stride += 1;
        }
        if (flags & Tilesheet::TILE_ORIGIN) {
            origin = stride;
            stride += 2;
        }
        // A full 2×2 transform makes scale and rotation redundant; their slots are then absent.
        if (flags & Tilesheet::TILE_TRANS_2x2) {
            matrix = stride;
            stride += 4;
        } else {
            if (flags & Tilesheet::TILE_SCALE) scale = stride++;
            if (flags & Tilesheet::TILE_ROTATION) rotation = stride++;
        }
        if (flags & Tilesheet::TILE_RGB) {
            rgb = stride;
            stride += 3;
        }
        if (flags & Tilesheet::TILE_ALPHA) alpha = stride++;
    }
};

inline Vertex vertexAt(double x, double y, float u, float v, float r, float g, float b, float a) {
    return Vertex{static_cast<float>(x), static_cast<float>(y), u, v, r, g, b, a};
}

} // namespace

void Graphics::appendTiles(const Tilesheet& sheet, const double* data, std::size_t count, bool smooth, int flags) {
    const auto& image = sheet.image();
    if (!image || image->disposed() || image->width() <= 0 || image->height() <= 0 || !data) return;
    const RecordLayout layout(flags);
    const std::size_t stride = static_cast<std::size_t>(layout.stride);
    const std::size_t tiles = count / stride;
    if (tiles == 0) return;

    DrawBatch& batch = tileBatch(image, blendOfFlags(flags), smooth);
    std::vector<Vertex>& out = batch.vertices;
    std::size_t start = out.size();
    std::size_t needed = start + tiles * 6;
    if (out.capacity() < needed) out.reserve(std::max(needed, out.capacity() * 2));
    out.resize(needed);
    Vertex* w = out.data() + start;

    const double invW = 1.0 / image->width(), invH = 1.0 / image->height();
    const auto& rects = sheet.tileRects();
    const auto& centers = sheet.tileCenters();

    for (std::size_t t = 0; t < tiles; ++t) {
        const double* rec = data + t * stride;
        double rx, ry, rw, rh, ox = 0, oy = 0;
        if (layout.rect >= 0) {
            rx = rec[layout.rect];
            ry = rec[layout.rect + 1];
            rw = rec[layout.rect + 2];
            rh = rec[layout.rect + 3];
        } else {
            double id = rec[layout.id];
            if (!(id >= 0 && id < static_cast<double>(rects.size()))) continue; // unknown tile: nothing drawn
            auto i = static_cast<std::size_t>(id);
            rx = rects[i].x;
            ry = rects[i].y;
            rw = rects[i].width;
            rh = rects[i].height;
            ox = centers[i].x;
            oy = centers[i].y;
        }
        if (layout.origin >= 0) {
            ox = rec[layout.origin];
            oy = rec[layout.origin + 1];
        }
        double a = 1, b = 0, c = 0, d = 1;
        if (layout.matrix >= 0) {
            a = rec[layout.matrix];
            b = rec[layout.matrix + 1];
            c = rec[layout.matrix + 2];
            d = rec[layout.matrix + 3];
        } else {
            double s = layout.scale >= 0 ? rec[layout.scale] : 1;
            if (layout.rotation >= 0) {
                // Radians, turning like Matrix::rotate: clockwise on the y-down stage.
                double rot = rec[layout.rotation];
                double cs = std::cos(rot), sn = std::sin(rot);
                a = s * cs;
                b = s * sn;
                c = -s * sn;
                d = s * cs;
            } else {
                a = d = s;
            }
        }
        float cr = 1, cg = 1, cb = 1, ca = 1;
        if (layout.rgb >= 0) {
            cr = static_cast<float>(rec[layout.rgb]);
            cg = static_cast<float>(rec[layout.rgb + 1]);
            cb = static_cast<float>(rec[layout.rgb + 2]);
        }
        if (layout.alpha >= 0) ca = static_cast<float>(rec[layout.alpha]);

        // Corner (px, py) of the tile, measured from its source rectangle's corner, lands at
        // (x + a·(px − ox) + c·(py − oy), y + b·(px − ox) + d·(py − oy)).
        double x0 = rec[0] - a * ox - c * oy, y0 = rec[1] - b * ox - d * oy;
        double ax = a * rw, ay = b * rw; // the tile's top edge
        double cx = c * rh, cy = d * rh; // its left edge
        double tlx = x0, tly = y0;
        double trx = x0 + ax, try_ = y0 + ay;
        double blx = x0 + cx, bly = y0 + cy;
        double brx = trx + cx, bry = try_ + cy;
        if (!std::isfinite(brx + bry + blx + bly + trx + try_)) continue;

        // Texture coordinates stay within the texture: a rectangle reaching outside it is clamped.
        float u0 = static_cast<float>(std::clamp(rx * invW, 0.0, 1.0));
        float v0 = static_cast<float>(std::clamp(ry * invH, 0.0, 1.0));
        float u1 = static_cast<float>(std::clamp((rx + rw) * invW, 0.0, 1.0));
        float v1 = static_cast<float>(std::clamp((ry + rh) * invH, 0.0, 1.0));
        if (!(u0 == u0 && v0 == v0 && u1 == u1 && v1 == v1)) continue; // NaN rectangle

        w[0] = vertexAt(tlx, tly, u0, v0, cr, cg, cb, ca);
        w[1] = vertexAt(trx, try_, u1, v0, cr, cg, cb, ca);
        w[2] = vertexAt(brx, bry, u1, v1, cr, cg, cb, ca);
        w[3] = w[0];
        w[4] = w[2];
        w[5] = vertexAt(blx, bly, u0, v1, cr, cg, cb, ca);
        w += 6;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

} // namespace platform
