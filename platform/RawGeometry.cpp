/*
 * Draws a list of textured triangles into an offscreen ARGB8888 surface through SDL's software
 * renderer. The constructor makes the surface and the renderer, setTexture uploads one picture,
 * setVertices converts the vertices once, and drawFrame clears the surface and draws every
 * triangle in one call. Nothing is drawn until setVertices has been given triangles.
 */
#include "platform/RawGeometry.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

struct RawGeometry::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
};

RawGeometry::RawGeometry(int width, int height) : _impl(new Impl) {
    _impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (_impl->surface) _impl->renderer = SDL_CreateSoftwareRenderer(_impl->surface);
    // On failure, the error text is copied before the surface is freed. Impl is deleted here
    // because the destructor does not run when the constructor throws.
    if (!_impl->renderer) {
        std::string error = SDL_GetError();
        if (_impl->surface) SDL_FreeSurface(_impl->surface);
        delete _impl;
        throw std::runtime_error("Cannot make the raw renderer: " + error);
    }
}

RawGeometry::~RawGeometry() {
    if (_impl->texture) SDL_DestroyTexture(_impl->texture);
    SDL_DestroyRenderer(_impl->renderer);
    SDL_FreeSurface(_impl->surface);
    delete _impl;
}

void RawGeometry::setTexture(const BitmapData& image) {
    if (_impl->texture) SDL_DestroyTexture(_impl->texture);
    _impl->texture = SDL_CreateTexture(_impl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       image.width(), image.height());
    // The pitch is width × 4 bytes, so the pixels must be packed 32-bit rows with no padding.
    SDL_UpdateTexture(_impl->texture, nullptr, image.pixels().data(), image.width() * 4);
    SDL_SetTextureBlendMode(_impl->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(_impl->texture, SDL_ScaleModeNearest);
}

void RawGeometry::setVertices(const VertexList& vertices) {
    // Maps 0–1 to 0–255 with rounding, clamping anything outside that range: 0.5 gives 128, and
    // 1.5 gives 255.
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    _impl->vertices.clear();
    for (const Vertex& v : vertices) {
        _impl->vertices.push_back(SDL_Vertex{{v.x, v.y}, {byte(v.r), byte(v.g), byte(v.b), byte(v.a)}, {v.u, v.v}});
    }
}

void RawGeometry::drawFrame(std::uint32_t color) {
    // Without blending, the clear replaces the pixels instead of mixing with them.
    SDL_SetRenderDrawBlendMode(_impl->renderer, SDL_BLENDMODE_NONE);
    // Splits 0xRRGGBB into its channels: 0x336699 gives r 0x33, g 0x66, b 0x99. Alpha is always
    // 255.
    SDL_SetRenderDrawColor(_impl->renderer, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, 255);
    SDL_RenderClear(_impl->renderer);
    SDL_RenderGeometry(_impl->renderer, _impl->texture, _impl->vertices.data(),
                       static_cast<int>(_impl->vertices.size()), nullptr, 0);
    SDL_RenderFlush(_impl->renderer);
}

} // namespace platform
