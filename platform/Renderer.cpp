#include "platform/Renderer.h"

#include "platform/Lib.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace platform {

namespace {

bool isIdentity(const Matrix& m) { return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0; }

// Written so that the compiler can keep it free of branches: this runs for every vertex of every frame.
inline Uint8 channel(float v) {
    float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; // NaN becomes 0
    return static_cast<Uint8>(c * 255.0f + 0.5f);
}

const char* blendName(BlendMode mode) {
    switch (mode) {
    case BlendMode::ADD: return "add";
    case BlendMode::MULTIPLY: return "multiply";
    case BlendMode::SCREEN: return "screen";
    default: return "normal";
    }
}

// Says once per mode that the renderer cannot blend that way, so the picture differs knowingly.
void traceFallback(BlendMode wanted, BlendMode used) {
    static std::set<int> said;
    if (!said.insert(static_cast<int>(wanted)).second) return;
    PLATFORM_TRACE(std::string("The renderer cannot blend in ") + blendName(wanted) + " mode; drawing it as " +
                   blendName(used) + ".");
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
        for (const Point& p : {Point(r.x, r.y), Point(r.right(), r.y), Point(r.x, r.bottom()),
                               Point(r.right(), r.bottom())}) {
            Point q = m.transformPoint(p);
            add(q.x, q.y);
        }
    }
};

void collectBounds(const DisplayObject& object, const Matrix& matrix, Bounds& out) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&object)) {
        Rectangle r = sprite->graphics().bounds();
        bool drawn = false;
        for (const DrawBatch& batch : sprite->graphics().batches()) drawn = drawn || !batch.vertices.empty();
        if (drawn) out.addRect(r, matrix);
    } else if (const auto* bitmap = dynamic_cast<const Bitmap*>(&object)) {
        if (bitmap->bitmapData && !bitmap->bitmapData->disposed()) out.addRect(bitmap->bitmapData->rect(), matrix);
    } else if (const auto* field = dynamic_cast<const TextField*>(&object)) {
        if (auto pixels = field->renderedBitmap()) out.addRect(pixels->rect(), matrix);
    }
    if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            if (!child || !child->visible) continue;
            Matrix m = child->getMatrix();
            m.concat(matrix);
            collectBounds(*child, m, out);
        }
    }
}

} // namespace

Renderer::Renderer(SDL_Renderer* renderer) : _renderer(renderer) {
    _quad.vertices.resize(6);
    // Screen: src + dst·(1 − src) with the source faded by its alpha; exact for opaque sources.
    _screenBlend = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

Renderer::~Renderer() {
    for (auto& [key, cached] : _textures) {
        if (cached.texture) SDL_DestroyTexture(cached.texture);
    }
}

void Renderer::renderStage(const Stage& stage) {
    _drawCalls = 0;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, static_cast<Uint8>((stage.color >> 16) & 0xFF),
                           static_cast<Uint8>((stage.color >> 8) & 0xFF), static_cast<Uint8>(stage.color & 0xFF), 255);
    SDL_RenderClear(_renderer);
    Matrix identity;
    for (const auto& child : stage.children()) {
        if (child) renderObject(*child, identity, 1, BlendMode::NORMAL);
    }
    releaseStaleTextures();
}

void Renderer::renderObject(const DisplayObject& object, const Matrix& parent, double alpha, BlendMode inherited) {
    if (!object.visible) return;
    double a = alpha * object.alpha;
    if (!(a > 0)) return;
    Matrix m = object.getMatrix();
    m.concat(parent);
    BlendMode blend = object.blendMode != BlendMode::NORMAL ? object.blendMode : inherited;
    renderContent(object, m, a, blend, false);
}

void Renderer::renderContent(const DisplayObject& object, const Matrix& matrix, double alpha, BlendMode blend,
                             bool smoothing) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&object)) {
        for (const DrawBatch& batch : sprite->graphics().batches()) drawBatch(batch, matrix, alpha, blend, smoothing);
    } else if (const auto* bitmap = dynamic_cast<const Bitmap*>(&object)) {
        drawBitmap(*bitmap, matrix, alpha, blend, smoothing);
    } else if (const auto* field = dynamic_cast<const TextField*>(&object)) {
        // A text field shows the bitmap its text was rasterised into.
        if (auto pixels = field->renderedBitmap()) drawBitmap(Bitmap(pixels), matrix, alpha, blend, smoothing);
    }
    if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            if (!child || !child->visible) continue;
            double a = alpha * child->alpha;
            if (!(a > 0)) continue;
            Matrix m = child->getMatrix();
            m.concat(matrix);
            BlendMode b = child->blendMode != BlendMode::NORMAL ? child->blendMode : blend;
            renderContent(*child, m, a, b, smoothing);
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
    case BlendMode::ADD: return SDL_BLENDMODE_ADD;
    case BlendMode::MULTIPLY: return SDL_BLENDMODE_MUL;
    case BlendMode::SCREEN: return _screenBlend;
    default: return SDL_BLENDMODE_BLEND;
    }
}

void Renderer::drawBatch(const DrawBatch& batch, const Matrix& matrix, double alpha, BlendMode blend,
                         bool forceSmooth) {
    const std::vector<Vertex>& vertices = batch.vertices;
    int count = static_cast<int>(vertices.size() - vertices.size() % 3);
    if (count <= 0) return;
    BlendMode mode = blend != BlendMode::NORMAL ? blend : batch.blend;
    if (mode != BlendMode::ADD && mode != BlendMode::MULTIPLY && mode != BlendMode::SCREEN) mode = BlendMode::NORMAL;
    SDL_BlendMode sdlMode = sdlBlend(mode);

    SDL_Texture* texture = nullptr;
    if (batch.texture) {
        CachedTexture* cached = textureFor(batch.texture);
        if (!cached) return;
        texture = cached->texture;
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
            col[i] = SDL_Color{channel(src[i].r), channel(src[i].g), channel(src[i].b), channel(src[i].a * a)};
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
    SDL_RenderGeometryRaw(_renderer, texture, xy, xyStride, col, static_cast<int>(sizeof(SDL_Color)), uv,
                          static_cast<int>(sizeof(Vertex)), count, nullptr, 0, 0);
    ++_drawCalls;
}

Renderer::CachedTexture* Renderer::textureFor(const std::shared_ptr<BitmapData>& bitmap) {
    const BitmapData* key = bitmap.get();
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        const auto& known = it->second.bitmap;
        bool same = !known.owner_before(bitmap) && !bitmap.owner_before(known);
        if (!same || bitmap->disposed() || it->second.width != bitmap->width() ||
            it->second.height != bitmap->height()) {
            // Another bitmap at a reused address, or one that changed size: start again.
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            _textures.erase(it);
            it = _textures.end();
        }
    }
    if (bitmap->disposed() || bitmap->width() <= 0 || bitmap->height() <= 0) return nullptr;
    if (it == _textures.end()) {
        SDL_Texture* texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                 bitmap->width(), bitmap->height());
        if (!texture) {
            PLATFORM_TRACE(std::string("Cannot make a texture of ") + std::to_string(bitmap->width()) + "x" +
                           std::to_string(bitmap->height()) + ": " + SDL_GetError());
            return nullptr;
        }
        CachedTexture cached;
        cached.bitmap = bitmap;
        cached.texture = texture;
        cached.width = bitmap->width();
        cached.height = bitmap->height();
        cached.version = bitmap->version() + 1; // forces the first upload
        SDL_SetTextureScaleMode(texture, cached.scale);
        it = _textures.emplace(key, cached).first;
    }
    CachedTexture& cached = it->second;
    if (cached.version != bitmap->version()) {
        SDL_UpdateTexture(cached.texture, nullptr, bitmap->pixels().data(), bitmap->width() * 4);
        cached.version = bitmap->version();
    }
    return &cached;
}

void Renderer::releaseStaleTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        auto alive = it->second.bitmap.lock();
        if (!alive || alive->disposed()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

Rectangle Renderer::contentBounds(const DisplayObject& object, const Matrix& matrix) {
    Bounds b;
    collectBounds(object, matrix, b);
    if (!(b.minX <= b.maxX) || !(b.minY <= b.maxY)) return Rectangle();
    return Rectangle(b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY);
}

} // namespace platform
