/*
 * Move-assigns, makes and destroys the one SDL texture a holder owns, and every destroy goes
 * through reset, which also clears the pointer.
 */
#include "platform/RendererTexture.h"

#include <utility>

namespace platform {

RendererTexture& RendererTexture::operator=(RendererTexture&& other) noexcept {
    // A self-move would otherwise destroy the texture it then takes.
    if (this != &other) {
        reset();
        _texture = std::exchange(other._texture, nullptr);
    }
    return *this;
}

RendererTexture RendererTexture::make(SDL_Renderer* renderer, SDL_TextureAccess access, int width,
                                      int height) {
    return RendererTexture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height));
}

void RendererTexture::reset() {
    if (_texture) SDL_DestroyTexture(std::exchange(_texture, nullptr));
}

} // namespace platform
