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

// Writes the two triangles of one tile. A point (px, py) of the source rectangle, measured from its corner,
// lands at (x0 + a·px + c·py, y0 + b·px + d·py). Returns false (writing nothing) for a tile that cannot
// be placed or that shows nothing (alpha 0).
inline bool writeQuad(Vertex* w, double x0, double y0, double a, double b, double c, double d, double rx,
                      double ry, double rw, double rh, double invW, double invH, float cr, float cg, float cb,
                      float ca) {
    // One sum catches a NaN or an infinity anywhere in the tile's geometry.
    if (!std::isfinite(x0 + y0 + a + b + c + d + rx + ry + rw + rh)) return false;
    if (!(ca > 0)) return false;
    double ax = a * rw, ay = b * rw; // the tile's top edge
    double cx = c * rh, cy = d * rh; // its left edge
    // Texture coordinates stay within the texture: a rectangle reaching outside it is clamped.
    auto u0 = static_cast<float>(std::clamp(rx * invW, 0.0, 1.0));
    auto v0 = static_cast<float>(std::clamp(ry * invH, 0.0, 1.0));
    auto u1 = static_cast<float>(std::clamp((rx + rw) * invW, 0.0, 1.0));
    auto v1 = static_cast<float>(std::clamp((ry + rh) * invH, 0.0, 1.0));
    auto fx = static_cast<float>(x0), fy = static_cast<float>(y0);
    auto trx = static_cast<float>(x0 + ax), try_ = static_cast<float>(y0 + ay);
    auto blx = static_cast<float>(x0 + cx), bly = static_cast<float>(y0 + cy);
    auto brx = static_cast<float>(x0 + ax + cx), bry = static_cast<float>(y0 + ay + cy);
    w[0] = Vertex{fx, fy, u0, v0, cr, cg, cb, ca};
    w[1] = Vertex{trx, try_, u1, v0, cr, cg, cb, ca};
    w[2] = Vertex{brx, bry, u1, v1, cr, cg, cb, ca};
    w[3] = w[0];
    w[4] = w[2];
    w[5] = Vertex{blx, bly, u0, v1, cr, cg, cb, ca};
    return true;
}

// The layouts the engine's atlases use (a rectangle and a 2×2 transform, with or without colour and
// alpha), decoded with fixed offsets. Returns the end of what was written.
template <bool RGB, bool ALPHA>
Vertex* writeAtlasTiles(Vertex* w, const double* data, std::size_t tiles, double invW, double invH) {
    constexpr std::size_t stride = 10 + (RGB ? 3 : 0) + (ALPHA ? 1 : 0);
    for (std::size_t t = 0; t < tiles; ++t, data += stride) {
        float cr = 1, cg = 1, cb = 1, ca = 1;
        if constexpr (RGB) {
            cr = static_cast<float>(data[10]);
            cg = static_cast<float>(data[11]);
            cb = static_cast<float>(data[12]);
        }
        if constexpr (ALPHA) ca = static_cast<float>(data[RGB ? 13 : 10]);
        if (writeQuad(w, data[0], data[1], data[6], data[7], data[8], data[9], data[2], data[3], data[4],
                      data[5], invW, invH, cr, cg, cb, ca)) {
            w += 6;
        }
    }
    return w;
}

// A rectangle (x, y, width, height) or a matrix (a, b, c, d): four numbers in a row of a record.
void readFour(const double* from, double& first, double& second, double& third, double& fourth) {
    first = from[0];
    second = from[1];
    third = from[2];
    fourth = from[3];
}

// Any other layout: ids or rectangles, origins, scale and rotation, decoded by offsets found at run time.
Vertex* writeGeneralTiles(Vertex* w, const Tilesheet& sheet, const RecordLayout& layout, const double* data,
                          std::size_t tiles, double invW, double invH) {
    const auto& rects = sheet.tileRects();
    const auto& centers = sheet.tileCenters();
    const auto stride = static_cast<std::size_t>(layout.stride);
    for (std::size_t t = 0; t < tiles; ++t) {
        const double* rec = data + t * stride;
        double rx, ry, rw, rh, ox = 0, oy = 0;
        if (layout.rect >= 0) {
            readFour(rec + layout.rect, rx, ry, rw, rh);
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
            readFour(rec + layout.matrix, a, b, c, d);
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
        // The origin (ox, oy) of the tile is the point that lands on (x, y).
        double x0 = rec[0] - a * ox - c * oy, y0 = rec[1] - b * ox - d * oy;
        if (writeQuad(w, x0, y0, a, b, c, d, rx, ry, rw, rh, invW, invH, cr, cg, cb, ca)) w += 6;
    }
    return w;
}

} // namespace

void Graphics::appendTiles(const Tilesheet& sheet, const double* data, std::size_t count, bool smooth,
                           int flags) {
    const auto& image = sheet.image();
    if (!image || image->disposed() || image->width() <= 0 || image->height() <= 0 || !data) return;
    const RecordLayout layout(flags);
    const std::size_t stride = static_cast<std::size_t>(layout.stride);
    const std::size_t tiles = count / stride;
    if (tiles == 0) return;

    DrawBatch& batch = tileBatch(image, blendOfFlags(flags), smooth);
    VertexList& out = batch.vertices;
    std::size_t start = out.size();
    std::size_t needed = start + tiles * 6;
    if (out.capacity() < needed) out.reserve(std::max(needed, out.capacity() * 2));
    out.resize(needed);
    Vertex* w = out.data() + start;

    const double invW = 1.0 / image->width(), invH = 1.0 / image->height();
    constexpr int ATLAS = Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2;
    constexpr int ATLAS_MASK = ATLAS | Tilesheet::TILE_RGB | Tilesheet::TILE_ALPHA | Tilesheet::TILE_ORIGIN |
                               Tilesheet::TILE_SCALE | Tilesheet::TILE_ROTATION;
    switch (flags & ATLAS_MASK) {
    case ATLAS | Tilesheet::TILE_RGB | Tilesheet::TILE_ALPHA:
        w = writeAtlasTiles<true, true>(w, data, tiles, invW, invH);
        break;
    case ATLAS | Tilesheet::TILE_RGB:
        w = writeAtlasTiles<true, false>(w, data, tiles, invW, invH);
        break;
    case ATLAS | Tilesheet::TILE_ALPHA:
        w = writeAtlasTiles<false, true>(w, data, tiles, invW, invH);
        break;
    case ATLAS:
        w = writeAtlasTiles<false, false>(w, data, tiles, invW, invH);
        break;
    default:
        w = writeGeneralTiles(w, sheet, layout, data, tiles, invW, invH);
        break;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

} // namespace platform
