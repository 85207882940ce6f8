// The textures of the renderer: one per bitmap drawn, made at the size it is drawn (by a stage's renderer)
// and never larger than the renderer can make, filled from the bitmap when made, grown or changed, and
// dropped when the bitmap dies or is disposed. A texture whose making or filling failed is not drawn, and
// is tried again at widening intervals; a picture whose pixels do not decode is drawn as nothing.
#include "platform/Renderer.h"

#include "platform/Lib.h"
#include "platform/PreparedTexels.h"
#include "platform/ReportOnce.h"
#include "platform/Stage.h"
#include "platform/TestSeams.h"
#include "platform/TextureScale.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace {

// The largest scale at which a width × height picture's texture has no side above largest (0: no limit).
double scaleToFit(int width, int height, int largest) {
    if (largest <= 0) return 1;
    return std::min({1.0, static_cast<double>(largest) / width, static_cast<double>(largest) / height});
}

// The largest number of target pixels one texel spans in the batch. A tile's two triangles share one
// mapping, so one triangle in two is looked at.
double textureScaleOf(const VertexList& vertices, const Matrix& m, int textureWidth, int textureHeight) {
    double largest = 0;
    const std::size_t n = vertices.size() - vertices.size() % 3;
    for (std::size_t i = 0; i + 2 < n; i += 6) {
        const Vertex& v0 = vertices[i];
        const Vertex& v1 = vertices[i + 1];
        const Vertex& v2 = vertices[i + 2];
        // Texel and target-space edges from the first corner.
        double t1x = (v1.u - v0.u) * textureWidth, t1y = (v1.v - v0.v) * textureHeight;
        double t2x = (v2.u - v0.u) * textureWidth, t2y = (v2.v - v0.v) * textureHeight;
        double det = t1x * t2y - t2x * t1y;
        if (!(std::fabs(det) > 1e-12)) continue;
        double l1x = v1.x - v0.x, l1y = v1.y - v0.y, l2x = v2.x - v0.x, l2y = v2.y - v0.y;
        double s1x = m.a * l1x + m.c * l1y, s1y = m.b * l1x + m.d * l1y;
        double s2x = m.a * l2x + m.c * l2y, s2y = m.b * l2x + m.d * l2y;
        // Where one texel step along u and along v lands.
        double ux = (s1x * t2y - s2x * t1y) / det, uy = (s1y * t2y - s2y * t1y) / det;
        double vx = (s2x * t1x - s1x * t2x) / det, vy = (s2y * t1x - s1y * t2x) / det;
        largest = std::max({largest, std::hypot(ux, uy), std::hypot(vx, vy)});
    }
    return std::isfinite(largest) ? largest : 1;
}

} // namespace

Renderer::CachedTexture* Renderer::textureFor(const std::shared_ptr<BitmapData>& bitmap, double neededScale) {
    const std::uint64_t key = bitmap->serial();
    auto it = _textures.find(key);
    const bool drawable = !bitmap->disposed() && bitmap->width() > 0 && bitmap->height() > 0;
    // A picture larger than the renderer's largest texture is shown from one shrunk to fit: asking for
    // more would fail, and fail again every frame.
    if (drawable)
        neededScale = std::min(neededScale, scaleToFit(bitmap->width(), bitmap->height(), largestTexture));
    if (it != _textures.end()) {
        if (!drawable || it->second.width != bitmap->width() || it->second.height != bitmap->height() ||
            it->second.uploadScale < neededScale) {
            // A bitmap that changed size, or one now drawn larger than its texture holds: start again.
            dropTexture(it->second);
            _textures.erase(it);
            it = _textures.end();
        }
    }
    if (!drawable) return nullptr;
    // Opaque white all over (a rectangle the stage tints): the one white texture shows the same at any size.
    std::uint32_t color = 0;
    if (texturesAsDrawn && bitmap->uniformColor(&color) && color == 0xFFFFFFFF) {
        if (CachedTexture* white = whiteTexture()) return white;
    }
    if (it == _textures.end()) {
        CachedTexture cached;
        cached.bitmap = bitmap;
        cached.width = bitmap->width();
        cached.height = bitmap->height();
        bool whole = textureSide(cached.width, neededScale) == cached.width &&
                     textureSide(cached.height, neededScale) == cached.height;
        cached.uploadScale = whole ? 1 : neededScale;
        it = _textures.emplace(key, std::move(cached)).first;
    }
    CachedTexture& cached = it->second;
    if (!cached.drawn) {
        cached.drawn = true;
        _aheadBytes -= cached.bytes;
    }
    if (!cached.current || cached.version != bitmap->version()) fillTexture(cached, *bitmap);
    return cached.current ? &cached : nullptr;
}

// A texture that could not be made or filled is not current: it is drawn neither as the picture it failed
// to take nor as the one it held before, and frames are drawn until it is, so that it is tried again: the
// next frame, then after waits that double up to a second's worth of frames. A lasting failure costs a
// try now and then, not one every frame.
void Renderer::fillTexture(CachedTexture& cached, BitmapData& bitmap) {
    if (cached.undecodable && cached.version == bitmap.version()) return;
    if (cached.failures > 0 && _frame < cached.retryFrame) {
        _texturesPending = true;
        return;
    }
    ++_stats.uploads;
    cached.current = false;
    bool uploaded = false;
    try {
        uploaded = uploadTexture(cached, bitmap);
    } catch (const std::runtime_error& e) {
        // Pixels made when first drawn (a picture built into the program) whose data libpng refuses: the
        // same bytes would fail again, so the picture is drawn as nothing until it changes, and the frame
        // goes on, as it does without a picture that is missing.
        dropTexture(cached);
        cached.undecodable = true;
        cached.version = bitmap.version();
        if (firstReport("picture not decoded", std::to_string(bitmap.serial()))) {
            PLATFORM_TRACE("Cannot decode a picture of " + std::to_string(cached.width) + "x" +
                           std::to_string(cached.height) + "; it is drawn as nothing: " + e.what());
        }
        return;
    }
    cached.undecodable = false;
    if (uploaded) {
        cached.current = true;
        cached.version = bitmap.version();
        cached.failures = 0;
        return;
    }
    if (cached.failures == 0) {
        PLATFORM_TRACE(std::string("Cannot upload a picture of ") + std::to_string(cached.width) + "x" +
                       std::to_string(cached.height) + ": " + SDL_GetError() + "; it is tried again later.");
    }
    constexpr int LONGEST_WAIT = 6; // doublings: 64 frames
    cached.retryFrame = _frame + (std::uint64_t{1} << std::min(cached.failures, LONGEST_WAIT));
    ++cached.failures;
    _texturesPending = true;
}

bool Renderer::makeTexture(CachedTexture& cached) {
    const int w = textureSide(cached.width, cached.uploadScale);
    const int h = textureSide(cached.height, cached.uploadScale);
    cached.bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    cached.texture = RendererTexture::make(_renderer, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!cached.texture) {
        cached.bytes = 0;
        return false;
    }
    _textureBytes += cached.bytes;
    SDL_SetTextureScaleMode(cached.texture.get(), cached.scale);
    return true;
}

bool Renderer::uploadTexture(CachedTexture& cached, BitmapData& bitmap) {
    if (seams::takeFailedUpload()) {
        SDL_SetError("an upload made to fail");
        return false;
    }
    const int w = textureSide(cached.width, cached.uploadScale);
    const int h = textureSide(cached.height, cached.uploadScale);
    const bool shrunk = w != bitmap.width() || h != bitmap.height();
    // The texture is made once the texels to put in it are at hand: a picture whose file ends or
    // breaks early fails before it costs a texture of the size it declares.
    auto update = [&](const SDL_Rect* area, const std::uint32_t* texels) {
        return (cached.texture || makeTexture(cached)) &&
               SDL_UpdateTexture(cached.texture.get(), area, texels, w * 4) == 0;
    };
    bool ok = false;
    std::uint32_t color = 0;
    if (bitmap.uniformColor(&color)) {
        // One colour, made a band of rows at a time rather than as a whole picture.
        if (shrunk) color = shrinkByArea(&color, 1, 1, 1, 1)[0];
        const int band = std::min(h, 64);
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(band), color);
        ok = true;
        for (int y = 0; ok && y < h; y += band) {
            SDL_Rect area{0, y, w, std::min(band, h - y)};
            ok = update(&area, rows.data());
        }
        return ok;
    }
    // Drawing into a bitmap keeps the pixels of what it draws at hand. Otherwise pixels the bitmap does
    // not hold are decoded a band of rows at a time for this upload alone: shrunk as they come, or put
    // into a texture at the picture's size as they come.
    if (!texturesAsDrawn) bitmap.pixels();
    if (std::optional<std::vector<std::uint32_t>> made = PreparedTexels::take(bitmap, w, h)) {
        // Decoded and shrunk ahead of time: only copied now.
        ok = update(nullptr, made->data());
    } else if (shrunk) {
        AreaShrink shrink(bitmap.width(), bitmap.height(), w, h);
        bitmap.withRows(
            [&](int, int rowCount, const std::uint32_t* rows) { shrink.addRows(rows, rowCount); });
        const std::vector<std::uint32_t> small = shrink.finish();
        ok = update(nullptr, small.data());
    } else if (!bitmap.pixelsReleased()) {
        ok = update(nullptr, bitmap.pixels().data());
    } else {
        // Band after band into the texture, made at the first; a later band's fault drops it (fillTexture).
        ok = true;
        bitmap.withRows([&](int firstRow, int rowCount, const std::uint32_t* rows) {
            const SDL_Rect area{0, firstRow, w, rowCount};
            ok = ok && update(&area, rows);
        });
    }
    // The texture holds the picture now; a bitmap that can decode its pixels again need not keep them.
    if (ok && texturesAsDrawn) bitmap.releasePixels();
    return ok;
}

Renderer::CachedTexture* Renderer::whiteTexture() {
    if (_white.texture) return &_white;
    // Two texels a side: SDL's software renderer, stretching a texture of one texel, reads past it into
    // memory never written.
    constexpr int SIDE = 2;
    RendererTexture texture = RendererTexture::make(_renderer, SDL_TEXTUREACCESS_STATIC, SIDE, SIDE);
    const std::uint32_t white[SIDE * SIDE] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    if (!texture || SDL_UpdateTexture(texture.get(), nullptr, white, SIDE * 4) != 0) return nullptr;
    SDL_SetTextureScaleMode(texture.get(), _white.scale);
    _white.texture = std::move(texture);
    _white.width = _white.height = SIDE;
    _white.current = true; // counted in no bytes: four texels, made once
    return &_white;
}

void Renderer::dropTexture(CachedTexture& cached) {
    cached.texture.reset();
    _textureBytes -= cached.bytes;
    if (!cached.drawn) _aheadBytes -= cached.bytes;
    cached.bytes = 0;
}

void Renderer::workAhead() {
    if (!texturesAsDrawn) return;
    whiteTexture(); // for the frames to come, rather than in the one that first draws a rectangle
    const std::uint64_t letGoes = PreparedTexels::letGoes();
    if (letGoes != _letGoesSeen) {
        _letGoesSeen = letGoes;
        for (auto it = _textures.begin(); it != _textures.end();) {
            if (it->second.drawn) {
                ++it;
                continue;
            }
            dropTexture(it->second);
            it = _textures.erase(it);
        }
    }
    bool drew = false;
    for (PreparedTexels::Made& made : PreparedTexels::takeMade(AHEAD_BYTES, AHEAD_TEXTURES)) {
        BitmapData& bitmap = *made.bitmap;
        if (bitmap.disposed() || _textures.count(bitmap.serial()) ||
            made.level > scaleToFit(bitmap.width(), bitmap.height(), largestTexture))
            continue;
        CachedTexture cached;
        cached.bitmap = made.bitmap;
        cached.width = bitmap.width();
        cached.height = bitmap.height();
        cached.uploadScale = made.level;
        cached.scale = made.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        cached.drawn = false;
        assert(textureSide(cached.width, made.level) == made.width &&
               textureSide(cached.height, made.level) == made.height);
        if (!makeTexture(cached)) continue;
        // A picture held in memory (a text drawn ahead) is its own texels.
        const std::uint32_t* texels = made.texels.empty() ? bitmap.pixels().data() : made.texels.data();
        if (SDL_UpdateTexture(cached.texture.get(), nullptr, texels, made.width * 4) != 0) {
            cached.drawn = true; // counted in no ahead bytes yet
            dropTexture(cached);
            continue;
        }
        cached.current = true;
        cached.version = bitmap.version();
        bitmap.releasePixels();
        _aheadBytes += cached.bytes;
        CachedTexture& kept = _textures.emplace(bitmap.serial(), std::move(cached)).first->second;
        if (!_software) {
            rehearse(&kept);
            drew = true;
        }
    }
    if (drew && !std::exchange(_plainFillRehearsed, true)) rehearse(nullptr);
    if (drew) SDL_RenderFlush(_renderer);
}

void Renderer::rehearse(CachedTexture* cached) {
    SDL_Texture* texture = cached ? cached->texture.get() : nullptr;
    if (cached && cached->blend != SDL_BLENDMODE_BLEND) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        cached->blend = SDL_BLENDMODE_BLEND;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    const SDL_Color clear{255, 255, 255, 0};
    const SDL_Vertex corners[4] = {
        {{0, 0}, clear, {0, 0}}, {{2, 0}, clear, {1, 0}}, {{2, 2}, clear, {1, 1}}, {{0, 2}, clear, {0, 1}}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, texture, corners, 4, order, 6);
}

void Renderer::releaseStaleTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        auto alive = it->second.bitmap.lock();
        if (!alive || alive->disposed()) {
            dropTexture(it->second);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

double Renderer::neededTextureScale(const DrawBatch& batch, const Matrix& matrix, bool smooth) const {
    // A picture drawn without smoothing shows its texels themselves, which a small one keeps. A large
    // one drawn small would hold megabytes of texels that never show; it is shrunk like any other,
    // drawn smoother, not coarser.
    if (Stage::showsTexelByTexel(batch.texture->width(), batch.texture->height(), smooth)) return 1;
    auto known = _textures.find(batch.texture->serial());
    if (known != _textures.end() && known->second.uploadScale >= 1) return 1;
    double texelsPerPixel =
        textureScaleOf(batch.vertices, matrix, batch.texture->width(), batch.texture->height());
    return textureLevel(texelsPerPixel);
}

} // namespace platform
