#include "platform/Renderer.h"

#include "platform/Lib.h"
#include "platform/ReportOnce.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

namespace {

bool isIdentity(const Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0;
}

// Written so that the compiler can keep it free of branches: this runs for every vertex of every frame.
inline Uint8 channel(float v) {
    float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; // NaN becomes 0
    return static_cast<Uint8>(c * 255.0f + 0.5f);
}

const char* blendName(BlendMode mode) {
    switch (mode) {
    case BlendMode::ADD:
        return "add";
    case BlendMode::MULTIPLY:
        return "multiply";
    case BlendMode::SCREEN:
        return "screen";
    default:
        return "normal";
    }
}

// Says once per mode that the renderer cannot blend that way, so the picture differs knowingly.
void traceFallback(BlendMode wanted, BlendMode used) {
    if (!firstReport("blend fallback", blendName(wanted))) return;
    PLATFORM_TRACE(std::string("The renderer cannot blend in ") + blendName(wanted) +
                   " mode; drawing it as " + blendName(used) + ".");
}

struct Bounds {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void add(double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void addRect(const Rectangle& r, const Matrix& m) {
        for (const Point& p :
             {Point(r.x, r.y), Point(r.right(), r.y), Point(r.x, r.bottom()), Point(r.right(), r.bottom())}) {
            Point q = m.transformPoint(p);
            add(q.x, q.y);
        }
    }
};

void collectBounds(const DisplayObject& object, const Matrix& matrix, Bounds& out);

// The pixels filters add around what an object draws.
void filterReach(const DisplayObject& object, int& x, int& y) {
    x = y = 0;
    for (const auto& filter : object.filters) {
        if (!filter) continue;
        x += filter->reachX();
        y += filter->reachY();
    }
}

// An object's bounds as shown: a filtered object covers its filters' reach around what it draws.
void collectShownBounds(const DisplayObject& object, const Matrix& matrix, Bounds& out) {
    if (object.filters.empty()) {
        collectBounds(object, matrix, out);
        return;
    }
    Bounds own;
    collectBounds(object, matrix, own);
    if (!(own.minX <= own.maxX)) return;
    int reachX = 0, reachY = 0;
    filterReach(object, reachX, reachY);
    out.add(std::floor(own.minX) - reachX, std::floor(own.minY) - reachY);
    out.add(std::ceil(own.maxX) + reachX, std::ceil(own.maxY) + reachY);
}

void collectBounds(const DisplayObject& object, const Matrix& matrix, Bounds& out) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&object)) {
        Rectangle r = sprite->graphics().bounds();
        bool drawn = false;
        for (const DrawBatch& batch : sprite->graphics().batches())
            drawn = drawn || !batch.vertices.empty();
        if (drawn) out.addRect(r, matrix);
    } else if (const auto* bitmap = dynamic_cast<const Bitmap*>(&object)) {
        if (bitmap->bitmapData && !bitmap->bitmapData->disposed())
            out.addRect(bitmap->bitmapData->rect(), matrix);
    } else if (const auto* field = dynamic_cast<const TextField*>(&object)) {
        if (auto pixels = field->renderedBitmap()) out.addRect(pixels->rect(), matrix);
    }
    if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            if (!child || !child->visible) continue;
            Matrix m = child->getMatrix();
            m.concat(matrix);
            collectShownBounds(*child, m, out);
        }
    }
}

// The area of the triangle abc within [0, w] × [0, h].
double areaWithin(const float* a, const float* b, const float* c, int w, int h) {
    double minX = std::min({a[0], b[0], c[0]}), maxX = std::max({a[0], b[0], c[0]});
    double minY = std::min({a[1], b[1], c[1]}), maxY = std::max({a[1], b[1], c[1]});
    if (maxX <= 0 || maxY <= 0 || minX >= w || minY >= h) return 0;
    if (minX >= 0 && minY >= 0 && maxX <= w && maxY <= h) {
        return std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    }
    // Cut the triangle by each side of the target in turn (at most seven corners remain), then measure
    // what is left.
    std::array<Point, 8> poly{Point(a[0], a[1]), Point(b[0], b[1]), Point(c[0], c[1])}, next;
    std::size_t corners = 3;
    auto cut = [&](auto inside, auto cross) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < corners; ++i) {
            const Point& p = poly[i];
            const Point& q = poly[(i + 1) % corners];
            bool pin = inside(p), qin = inside(q);
            if (pin) next[kept++] = p;
            if (pin != qin) next[kept++] = cross(p, q);
        }
        poly = next;
        corners = kept;
    };
    auto alongX = [](double edge) {
        return [edge](const Point& p, const Point& q) {
            return Point(edge, p.y + (q.y - p.y) * (edge - p.x) / (q.x - p.x));
        };
    };
    auto alongY = [](double edge) {
        return [edge](const Point& p, const Point& q) {
            return Point(p.x + (q.x - p.x) * (edge - p.y) / (q.y - p.y), edge);
        };
    };
    cut([](const Point& p) { return p.x >= 0; }, alongX(0));
    cut([w](const Point& p) { return p.x <= w; }, alongX(w));
    cut([](const Point& p) { return p.y >= 0; }, alongY(0));
    cut([h](const Point& p) { return p.y <= h; }, alongY(h));
    double twice = 0;
    for (std::size_t i = 0; i < corners; ++i) {
        const Point& p = poly[i];
        const Point& q = poly[(i + 1) % corners];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2;
}

} // namespace

std::uint32_t unpremultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 0) return 0;
    if (a == 255) return p;
    auto straight = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (straight((p >> 16) & 0xFF) << 16) | (straight((p >> 8) & 0xFF) << 8) |
           straight(p & 0xFF);
}

Renderer::Renderer(SDL_Renderer* renderer) : _renderer(renderer) {
    _quad.vertices.resize(6);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (info.max_texture_width > 0 && info.max_texture_height > 0)
            largestTexture = std::min(info.max_texture_width, info.max_texture_height);
    }
    // Screen: src + dst·(1 − src) with the source faded by its alpha; exact for opaque sources.
    _screenBlend = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

Renderer::~Renderer() = default;

void Renderer::renderStage(const Stage& stage) {
    _stats = FrameStats();
    ++_frame;
    _texturesPending = false;
    if (SDL_GetRendererOutputSize(_renderer, &_targetWidth, &_targetHeight) != 0)
        _targetWidth = _targetHeight = 0;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, static_cast<Uint8>((stage.color >> 16) & 0xFF),
                           static_cast<Uint8>((stage.color >> 8) & 0xFF),
                           static_cast<Uint8>(stage.color & 0xFF), 255);
    SDL_RenderClear(_renderer);
    Matrix identity;
    for (const auto& child : stage.children()) {
        if (child) renderObject(*child, identity, 1, BlendMode::NORMAL);
    }
    releaseStaleTextures();
    _stats.textureBytes = _textureBytes;
    _stats.aheadBytes = _aheadBytes;
}

void Renderer::renderObject(const DisplayObject& object, const Matrix& parent, double alpha,
                            BlendMode inherited) {
    if (!object.visible) return;
    double a = alpha * object.alpha;
    if (!(a > 0)) return;
    Matrix m = object.getMatrix();
    m.concat(parent);
    BlendMode blend = object.blendMode != BlendMode::NORMAL ? object.blendMode : inherited;
    renderShown(object, m, a, blend, false);
}

void Renderer::renderShown(const DisplayObject& object, const Matrix& matrix, double alpha, BlendMode blend,
                           bool smoothing) {
    if (object.filters.empty()) {
        renderContent(object, matrix, alpha, blend, smoothing);
    } else {
        renderFiltered(object, matrix, alpha, blend, smoothing);
    }
}

void Renderer::renderContent(const DisplayObject& object, const Matrix& matrix, double alpha, BlendMode blend,
                             bool smoothing) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&object)) {
        for (const DrawBatch& batch : sprite->graphics().batches())
            drawBatch(batch, matrix, alpha, blend, smoothing);
    } else if (const auto* bitmap = dynamic_cast<const Bitmap*>(&object)) {
        drawBitmap(*bitmap, matrix, alpha, blend, smoothing);
    } else if (const auto* field = dynamic_cast<const TextField*>(&object)) {
        // A text field shows the bitmap its text was rasterised into.
        if (auto pixels = field->renderedBitmap())
            drawBitmap(Bitmap(pixels), matrix, alpha, blend, smoothing);
    }
    if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            if (!child || !child->visible) continue;
            double a = alpha * child->alpha;
            if (!(a > 0)) continue;
            Matrix m = child->getMatrix();
            m.concat(matrix);
            BlendMode b = child->blendMode != BlendMode::NORMAL ? child->blendMode : blend;
            renderShown(*child, m, a, b, smoothing);
        }
    }
}

void Renderer::drawBitmap(const Bitmap& bitmap, const Matrix& matrix, double alpha, BlendMode blend,
                          bool forceSmooth) {
    const auto& data = bitmap.bitmapData;
    if (!data || data->disposed()) return;
    float w = static_cast<float>(data->width()), h = static_cast<float>(data->height());
    Vertex* v = _quad.vertices.data();
    v[0] = Vertex{0, 0, 0, 0, 1, 1, 1, 1};
    v[1] = Vertex{w, 0, 1, 0, 1, 1, 1, 1};
    v[2] = Vertex{w, h, 1, 1, 1, 1, 1, 1};
    v[3] = v[0];
    v[4] = v[2];
    v[5] = Vertex{0, h, 0, 1, 1, 1, 1, 1};
    _quad.texture = data;
    _quad.smooth = bitmap.smoothing;
    _quad.blend = BlendMode::NORMAL;
    drawBatch(_quad, matrix, alpha, blend, forceSmooth);
    _quad.texture.reset();
}

SDL_BlendMode Renderer::sdlBlend(BlendMode mode) {
    switch (mode) {
    case BlendMode::ADD:
        return SDL_BLENDMODE_ADD;
    case BlendMode::MULTIPLY:
        return SDL_BLENDMODE_MUL;
    case BlendMode::SCREEN:
        return _screenBlend;
    default:
        return SDL_BLENDMODE_BLEND;
    }
}

void Renderer::drawBatch(const DrawBatch& batch, const Matrix& matrix, double alpha, BlendMode blend,
                         bool forceSmooth) {
    if (_signing) {
        signBatch(batch, matrix, alpha, blend, forceSmooth);
        return;
    }
    const VertexList& vertices = batch.vertices;
    int count = static_cast<int>(vertices.size() - vertices.size() % 3);
    if (count <= 0) return;
    BlendMode mode = blend != BlendMode::NORMAL ? blend : batch.blend;
    if (mode != BlendMode::ADD && mode != BlendMode::MULTIPLY && mode != BlendMode::SCREEN)
        mode = BlendMode::NORMAL;
    SDL_BlendMode sdlMode = sdlBlend(mode);

    SDL_Texture* texture = nullptr;
    bool tintOnly = true; // the colours alone make the picture: no texture, or the white one
    if (batch.texture) {
        CachedTexture* cached =
            textureFor(batch.texture,
                       texturesAsDrawn ? neededTextureScale(batch, matrix, batch.smooth || forceSmooth) : 1);
        if (!cached) return;
        texture = cached->texture.get();
        tintOnly = cached == &_white;
        SDL_ScaleMode scale = (batch.smooth || forceSmooth) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (cached->scale != scale) {
            SDL_SetTextureScaleMode(texture, scale);
            cached->scale = scale;
        }
        if (cached->blend != sdlMode) {
            if (SDL_SetTextureBlendMode(texture, sdlMode) != 0) {
                // The nearest this renderer has: screen and multiply both brighten or darken like add or
                // plain blending would.
                BlendMode used = mode == BlendMode::SCREEN ? BlendMode::ADD : BlendMode::NORMAL;
                traceFallback(mode, used);
                sdlMode = sdlBlend(used);
                SDL_SetTextureBlendMode(texture, sdlMode);
            }
            cached->blend = sdlMode;
        }
    } else if (SDL_SetRenderDrawBlendMode(_renderer, sdlMode) != 0) {
        BlendMode used = mode == BlendMode::SCREEN ? BlendMode::ADD : BlendMode::NORMAL;
        traceFallback(mode, used);
        SDL_SetRenderDrawBlendMode(_renderer, sdlBlend(used));
    }

    auto n = static_cast<std::size_t>(count);
    if (_colors.size() < n) _colors.resize(n);
    float a = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    const Vertex* src = vertices.data();
    SDL_Color* col = _colors.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbouring vertices mostly share their colour (six per tile, three per solid triangle).
        if (i > 0 && std::memcmp(&src[i].r, &src[i - 1].r, 4 * sizeof(float)) == 0) {
            col[i] = col[i - 1];
        } else {
            col[i] =
                SDL_Color{channel(src[i].r), channel(src[i].g), channel(src[i].b), channel(src[i].a * a)};
        }
    }

    const float* xy = &src[0].x;
    int xyStride = static_cast<int>(sizeof(Vertex));
    if (!isIdentity(matrix)) {
        if (_xy.size() < 2 * n) _xy.resize(2 * n);
        float ma = static_cast<float>(matrix.a), mb = static_cast<float>(matrix.b);
        float mc = static_cast<float>(matrix.c), md = static_cast<float>(matrix.d);
        float mtx = static_cast<float>(matrix.tx), mty = static_cast<float>(matrix.ty);
        float* out = _xy.data();
        for (std::size_t i = 0; i < n; ++i) {
            out[2 * i] = ma * src[i].x + mc * src[i].y + mtx;
            out[2 * i + 1] = mb * src[i].x + md * src[i].y + mty;
        }
        xy = out;
        xyStride = static_cast<int>(2 * sizeof(float));
    }
    const float* uv = texture ? &src[0].u : nullptr;
    submitGeometry(batch.texture.get(), texture, tintOnly && sdlMode == SDL_BLENDMODE_BLEND, xy, xyStride,
                   col, uv, count);
    countTriangles(xy, xyStride, count);
}

// SDL's software renderer (headless, and the window's fallback) draws a textured quad exactly only where
// it can turn the quad into a plain copy: an upright tile. Every other tile, mirrored or turned, goes to
// its triangle rasteriser, which samples one texel off along one of the two triangles, so the seam loses
// a source column and doubles another. Such tiles are resampled here instead and then copied upright.
// A tile that its colour alone makes (a plain fill, or an opaque white picture the stage tints, such as
// the board's bands), upright, of one opaque colour and blended normally, is filled here as the rectangle
// SDL would make of it, but unblended: the same pixels, without SDL stretching the white texture over it
// or blending each pixel with the one it covers.
void Renderer::submitGeometry(const BitmapData* image, SDL_Texture* texture, bool opaqueFills,
                              const float* xy, int xyStride, const SDL_Color* colors, const float* uv,
                              int count) {
    const bool resamples = texture && image;
    if (!_software || (!resamples && !opaqueFills)) {
        drawTriangles(texture, xy, xyStride, colors, uv, 0, count);
        return;
    }
    auto at = [&](const float* base, int stride, int i) {
        return reinterpret_cast<const float*>(reinterpret_cast<const char*>(base) +
                                              static_cast<std::ptrdiff_t>(i) * stride);
    };
    const int uvStride = static_cast<int>(sizeof(Vertex));
    int run = 0;
    int i = 0;
    while (i + 3 <= count) {
        if (i + 6 <= count && opaqueFills && fillsOpaqueRectangle(xy, xyStride, colors, uv, i)) {
            drawTriangles(texture, xy, xyStride, colors, uv, run, i - run);
            fillRectangle(at(xy, xyStride, i), at(xy, xyStride, i + 2), colors[i]);
            i += 6;
            run = i;
            continue;
        }
        if (i + 6 <= count && resamples) {
            const float *p0 = at(xy, xyStride, i), *p1 = at(xy, xyStride, i + 1),
                        *p5 = at(xy, xyStride, i + 5);
            const float *t0 = at(uv, uvStride, i), *t1 = at(uv, uvStride, i + 1),
                        *t5 = at(uv, uvStride, i + 5);
            // Nearly every tile is upright, which SDL draws exactly: that is settled before anything else.
            bool upright = p1[1] == p0[1] && p5[0] == p0[0] && (p1[0] - p0[0]) * (t1[0] - t0[0]) > 0 &&
                           (p5[1] - p0[1]) * (t5[1] - t0[1]) > 0;
            bool tile = false;
            if (!upright) {
                const float *p2 = at(xy, xyStride, i + 2), *p3 = at(xy, xyStride, i + 3),
                            *p4 = at(xy, xyStride, i + 4);
                const float *t2 = at(uv, uvStride, i + 2), *t3 = at(uv, uvStride, i + 3),
                            *t4 = at(uv, uvStride, i + 4);
                auto same = [](const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1]; };
                // The two triangles a tile is written as: corners 0, 1, 2 and 0, 2, 5 of one rectangle of
                // the texture, in one colour.
                tile = same(p3, p0) && same(p4, p2) && same(t3, t0) && same(t4, t2) && t1[1] == t0[1] &&
                       t1[0] == t2[0] && t5[0] == t0[0] && t5[1] == t2[1];
                for (int k = 1; tile && k < 6; ++k)
                    tile = std::memcmp(&colors[i], &colors[i + k], sizeof(SDL_Color)) == 0;
            }
            if (tile) {
                drawTriangles(texture, xy, xyStride, colors, uv, run, i - run);
                drawResampledTile(*image, texture, p0, xyStride, colors[i], t0);
                i += 6;
                run = i;
                continue;
            }
        }
        i += 3;
    }
    drawTriangles(texture, xy, xyStride, colors, uv, run, count - run);
}

// SDL's software renderer takes the triangles 0, 1, 2 and 0, 2, 5 of a tile for one rectangle when they
// are one colour, corners 0 and 2 are its top left and bottom right and each shared corner is the same in
// both (its texture coordinates too), and fills or copies it from corner 0 to corner 2, the position and
// sides cut to whole pixels. Such a rectangle, opaque and at least a pixel a side (below that, a copy
// covers nothing where a fill covers a pixel), is what this looks for.
bool Renderer::fillsOpaqueRectangle(const float* xy, int xyStride, const SDL_Color* colors, const float* uv,
                                    int first) const {
    auto corner = [&](const float* base, int stride, int k) {
        return reinterpret_cast<const float*>(reinterpret_cast<const char*>(base) +
                                              static_cast<std::ptrdiff_t>(first + k) * stride);
    };
    const float *p0 = corner(xy, xyStride, 0), *p1 = corner(xy, xyStride, 1), *p2 = corner(xy, xyStride, 2);
    if (!(p2[0] - p0[0] >= 1 && p2[1] - p0[1] >= 1) || p1[1] != p0[1] || p1[0] != p2[0]) return false;
    const float *p3 = corner(xy, xyStride, 3), *p4 = corner(xy, xyStride, 4), *p5 = corner(xy, xyStride, 5);
    auto same = [](const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1]; };
    if (!same(p3, p0) || !same(p4, p2) || p5[0] != p0[0] || p5[1] != p2[1]) return false;
    if (uv) {
        const int uvStride = static_cast<int>(sizeof(Vertex));
        if (!same(corner(uv, uvStride, 3), corner(uv, uvStride, 0)) ||
            !same(corner(uv, uvStride, 4), corner(uv, uvStride, 2)))
            return false;
    }
    const SDL_Color& color = colors[first];
    if (color.a != 255) return false;
    for (int k = 1; k < 6; ++k) {
        if (std::memcmp(&colors[first + k], &color, sizeof(SDL_Color)) != 0) return false;
    }
    return true;
}

void Renderer::fillRectangle(const float* topLeft, const float* bottomRight, const SDL_Color& color) {
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawBlendMode(_renderer, &blend);
    SDL_GetRenderDrawColor(_renderer, &r, &g, &b, &a);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE); // opaque: blending changes nothing
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    const SDL_FRect area{topLeft[0], topLeft[1], bottomRight[0] - topLeft[0], bottomRight[1] - topLeft[1]};
    SDL_RenderFillRectF(_renderer, &area);
    SDL_SetRenderDrawBlendMode(_renderer, blend);
    SDL_SetRenderDrawColor(_renderer, r, g, b, a);
}

void Renderer::drawTriangles(SDL_Texture* texture, const float* xy, int xyStride, const SDL_Color* colors,
                             const float* uv, int first, int count) {
    if (count <= 0) return;
    const int uvStride = static_cast<int>(sizeof(Vertex));
    const auto* positions = reinterpret_cast<const float*>(reinterpret_cast<const char*>(xy) +
                                                           static_cast<std::ptrdiff_t>(first) * xyStride);
    const float* coords = uv ? reinterpret_cast<const float*>(reinterpret_cast<const char*>(uv) +
                                                              static_cast<std::ptrdiff_t>(first) * uvStride)
                             : nullptr;
    SDL_RenderGeometryRaw(_renderer, texture, positions, xyStride, colors + first,
                          static_cast<int>(sizeof(SDL_Color)), coords, uvStride, count, nullptr, 0, 0);
}

// The tile's pixels as BitmapData::draw makes them: every target pixel whose centre falls inside the tile
// takes the texel that centre maps back to. xy and uv point at the tile's first corner (corners 0, 1 and
// 5 span it); its colour multipliers and the texture's blend mode apply to the copy.
void Renderer::drawResampledTile(const BitmapData& image, SDL_Texture* texture, const float* xy, int xyStride,
                                 const SDL_Color& color, const float* uv) {
    auto corner = [&](int i) {
        const auto* p = reinterpret_cast<const float*>(reinterpret_cast<const char*>(xy) +
                                                       static_cast<std::ptrdiff_t>(i) * xyStride);
        return Point(p[0], p[1]);
    };
    const auto* uv1 = reinterpret_cast<const float*>(reinterpret_cast<const char*>(uv) + sizeof(Vertex));
    const auto* uv5 = reinterpret_cast<const float*>(reinterpret_cast<const char*>(uv) + 5 * sizeof(Vertex));
    Point origin = corner(0), across = corner(1), down = corner(5);
    double ex = across.x - origin.x, ey = across.y - origin.y; // the texture's rows run along e
    double fx = down.x - origin.x, fy = down.y - origin.y;     // its columns along f
    double det = ex * fy - ey * fx;
    if (!(std::abs(det) > 1e-9)) return;

    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(_renderer, &outW, &outH);
    double minX = std::min({origin.x, across.x, down.x, across.x + fx}),
           maxX = std::max({origin.x, across.x, down.x, across.x + fx});
    double minY = std::min({origin.y, across.y, down.y, across.y + fy}),
           maxY = std::max({origin.y, across.y, down.y, across.y + fy});
    int x0 = static_cast<int>(std::max(std::floor(minX), 0.0)),
        y0 = static_cast<int>(std::max(std::floor(minY), 0.0));
    int x1 = static_cast<int>(std::min(std::ceil(maxX), static_cast<double>(outW)));
    int y1 = static_cast<int>(std::min(std::ceil(maxY), static_cast<double>(outH)));
    if (x1 <= x0 || y1 <= y0) return;
    int w = x1 - x0, h = y1 - y0;

    const int texW = image.width(), texH = image.height();
    const double left = uv[0] * static_cast<double>(texW),
                 width = (uv1[0] - uv[0]) * static_cast<double>(texW);
    const double top = uv[1] * static_cast<double>(texH),
                 height = (uv5[1] - uv[1]) * static_cast<double>(texH);
    // Texel columns and rows the tile may read: its own rectangle of the texture, never a neighbour's.
    const int firstCol =
        std::clamp(static_cast<int>(std::floor(std::min(left, left + width) + 0.5)), 0, texW - 1);
    const int lastCol =
        std::clamp(static_cast<int>(std::ceil(std::max(left, left + width) - 0.5)) - 1, firstCol, texW - 1);
    const int firstRow =
        std::clamp(static_cast<int>(std::floor(std::min(top, top + height) + 0.5)), 0, texH - 1);
    const int lastRow =
        std::clamp(static_cast<int>(std::ceil(std::max(top, top + height) - 0.5)) - 1, firstRow, texH - 1);
    const std::uint32_t* texels = image.pixels().data();

    _resampled.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        double cy = y0 + y + 0.5 - origin.y;
        for (int x = 0; x < w; ++x) {
            double cx = x0 + x + 0.5 - origin.x;
            double s = (cx * fy - cy * fx) / det, t = (ex * cy - ey * cx) / det;
            if (!(s >= 0 && s < 1 && t >= 0 && t < 1)) continue;
            int col = std::clamp(static_cast<int>(std::floor(left + s * width)), firstCol, lastCol);
            int row = std::clamp(static_cast<int>(std::floor(top + t * height)), firstRow, lastRow);
            _resampled[static_cast<std::size_t>(y) * w + x] =
                texels[static_cast<std::size_t>(row) * texW + col];
        }
    }

    if (!_resampleTexture || _resampleWidth < w || _resampleHeight < h) {
        _resampleTexture.reset(); // before the larger one is made: never both at once
        _resampleWidth = std::max(w, _resampleWidth);
        _resampleHeight = std::max(h, _resampleHeight);
        _resampleTexture =
            RendererTexture::make(_renderer, SDL_TEXTUREACCESS_STREAMING, _resampleWidth, _resampleHeight);
        if (!_resampleTexture) {
            _resampleWidth = _resampleHeight = 0;
            return;
        }
    }
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_Texture* copy = _resampleTexture.get();
    SDL_SetTextureBlendMode(copy, blend);
    SDL_SetTextureColorMod(copy, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(copy, color.a);
    SDL_Rect area{0, 0, w, h};
    SDL_UpdateTexture(copy, &area, _resampled.data(), w * 4);
    SDL_Rect place{x0, y0, w, h};
    SDL_RenderCopy(_renderer, copy, &area, &place);
}

// A filtered object is drawn into a picture of its own (a render target as large as what it draws, its
// filters' reach around it, within reach of the current target), the picture is read back and filtered
// on the CPU, and the result is drawn in the object's place with its alpha and blend mode.
void Renderer::renderFiltered(const DisplayObject& object, const Matrix& matrix, double alpha,
                              BlendMode blend, bool smoothing) {
    if (_signing) {
        _signable = false;
        return;
    }
    Bounds drawn;
    collectBounds(object, matrix, drawn);
    if (!(drawn.minX <= drawn.maxX) || !(drawn.minY <= drawn.maxY)) return;
    int reachX = 0, reachY = 0;
    filterReach(object, reachX, reachY);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(_renderer, &outW, &outH);
    // Pixels just beyond the target's edge still feed the filtered pixels inside it.
    double left = std::max(std::floor(drawn.minX) - reachX, -static_cast<double>(reachX));
    double top = std::max(std::floor(drawn.minY) - reachY, -static_cast<double>(reachY));
    double right = std::min(std::ceil(drawn.maxX) + reachX, static_cast<double>(outW) + reachX);
    double bottom = std::min(std::ceil(drawn.maxY) + reachY, static_cast<double>(outH) + reachY);
    if (!(right > left && bottom > top)) return;
    const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);

    if (_filterDepth >= _filterCanvases.size()) _filterCanvases.emplace_back();
    FilterCanvas& canvas = _filterCanvases[_filterDepth];
    if (!canvas.texture || canvas.width != w || canvas.height != h) {
        canvas.texture.reset();
        canvas.texture = RendererTexture::make(_renderer, SDL_TEXTUREACCESS_TARGET, w, h);
        canvas.width = w;
        canvas.height = h;
        canvas.picture = canvas.texture ? std::make_shared<BitmapData>(w, h, true, 0) : nullptr;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    if (!canvas.texture || SDL_SetRenderTarget(_renderer, canvas.texture.get()) != 0) {
        PLATFORM_TRACE(std::string("Cannot filter a picture of ") + std::to_string(w) + "x" +
                       std::to_string(h) + ": " + SDL_GetError());
        renderContent(object, matrix, alpha, blend, smoothing);
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    Matrix shifted = matrix;
    shifted.translate(-x0, -y0);
    ++_filterDepth;
    renderContent(object, shifted, 1, BlendMode::NORMAL, smoothing);
    --_filterDepth;
    std::shared_ptr<BitmapData> picture = canvas.picture;
    auto& pixels = picture->mutablePixels();
    // The rectangle the picture holds, whatever the target: never more than its pixels.
    const SDL_Rect area{0, 0, w, h};
    bool read = SDL_RenderReadPixels(_renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
    SDL_SetRenderTarget(_renderer, previous);
    if (!read) {
        PLATFORM_TRACE(std::string("Cannot read a filtered picture back: ") + SDL_GetError());
        return;
    }
    for (auto& p : pixels)
        p = unpremultiply(p);
    for (const auto& filter : object.filters) {
        if (filter) filter->apply(*picture);
    }
    Bitmap shown(picture);
    drawBitmap(shown, Matrix(1, 0, 0, 1, x0, y0), alpha, blend, false);
}

Rectangle Renderer::contentBounds(const DisplayObject& object, const Matrix& matrix) {
    Bounds b;
    collectBounds(object, matrix, b);
    if (!(b.minX <= b.maxX) || !(b.minY <= b.maxY)) return Rectangle();
    return Rectangle(b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY);
}

// ---- Frame statistics ----

void Renderer::countTriangles(const float* xy, int xyStride, int count) {
    ++_stats.drawCalls;
    _stats.triangles += count / 3;
    if (!countsCoverage || _targetWidth <= 0 || _targetHeight <= 0) return;
    const auto stride = static_cast<std::size_t>(xyStride) / sizeof(float);
    for (int i = 0; i + 2 < count; i += 3) {
        const float* p = xy + static_cast<std::size_t>(i) * stride;
        _stats.coveredArea += areaWithin(p, p + stride, p + 2 * stride, _targetWidth, _targetHeight);
    }
}

} // namespace platform
