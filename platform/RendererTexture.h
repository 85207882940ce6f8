// One texture the renderer keeps, owned: made through make, destroyed when the holder is reset, given
// another texture or ends. Destroying it clears it, so no holder keeps a texture that no longer exists,
// and nothing else in the renderer destroys a texture. Private to the platform layer.
#pragma once

#include <SDL.h>

namespace platform {

class RendererTexture {
public:
    RendererTexture() = default;
    ~RendererTexture() { reset(); }
    RendererTexture(const RendererTexture&) = delete;
    RendererTexture& operator=(const RendererTexture&) = delete;
    RendererTexture(RendererTexture&& other) noexcept : _texture(other._texture) { other._texture = nullptr; }
    RendererTexture& operator=(RendererTexture&& other) noexcept;

    /// A texture of renderer in ARGB8888, width × height, made with access (SDL_TEXTUREACCESS_*); empty
    /// when SDL cannot make it (SDL_GetError says why).
    static RendererTexture make(SDL_Renderer* renderer, SDL_TextureAccess access, int width, int height);

    /// Destroys the texture held, if any, and holds none.
    void reset();
    /// The texture held, or null; valid until this holder is reset, moved from or ends.
    SDL_Texture* get() const { return _texture; }
    explicit operator bool() const { return _texture != nullptr; }

private:
    explicit RendererTexture(SDL_Texture* made) : _texture(made) {}

    SDL_Texture* _texture = nullptr;
};

} // namespace platform
