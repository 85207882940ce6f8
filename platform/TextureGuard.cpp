// The wrappers the linker puts in place of SDL's texture calls in the test executables (--wrap=NAME
// sends our calls of NAME to __wrap_NAME, and __real_NAME to SDL's own). Nothing here is linked into
// the program: nothing of it is called there.
#include "platform/TextureGuard.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

extern "C" {
// SDL's own functions, reached under the names --wrap gives them; the wrappers below call these
// only once a texture has passed its checks.
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
SDL_Texture* __real_SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
void __real_SDL_DestroyTexture(SDL_Texture* texture);
void __real_SDL_DestroyRenderer(SDL_Renderer* renderer);
int __real_SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
int __real_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                              int numVertices, const int* indices, int numIndices);
int __real_SDL_RenderGeometryRaw(SDL_Renderer* renderer, SDL_Texture* texture, const float* xy, int xyStride,
                                 const SDL_Color* color, int colorStride, const float* uv, int uvStride,
                                 int numVertices, const void* indices, int numIndices, int sizeIndices);
int __real_SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                          const SDL_Rect* target);
int __real_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture);
int __real_SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode);
int __real_SDL_GetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode* mode);
int __real_SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode mode);
int __real_SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b);
int __real_SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha);
}

namespace platform::textureGuard {

namespace {

// Destroyed textures kept from SDL this long (in later destructions), so that their addresses are not
// those of new textures while the fault that kept an old copy may still draw from it.
constexpr std::size_t QUARANTINE = 64;

// A live texture's creation index, which destroyMadeSince compares with a mark, and the renderer
// whose destruction takes it away.
struct Made {
    std::size_t index; ///< in the order made
    SDL_Renderer* renderer;
};

// All guard state behind one mutex: live holds textures made and not destroyed, destroyed the held
// ones, made the count ever registered, report the handler (empty means stderr).
struct Registry {
    std::mutex mutex;
    std::unordered_map<SDL_Texture*, Made> live;
    std::deque<std::pair<SDL_Texture*, SDL_Renderer*>> destroyed; ///< oldest first, still held from SDL
    std::size_t made = 0;
    std::function<void(const std::string&)> report;
};

Registry& registry() {
    static Registry* kept = new Registry; // never destroyed: SDL may be called during static destruction
    return *kept;
}

void fault(const std::string& what) {
    // The handler is copied under the lock and called after it is released, so a handler that
    // calls onFault or a wrapped SDL call does not block on the non-recursive mutex.
    std::function<void(const std::string&)> report;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        report = registry().report;
    }
    if (report)
        report(what);
    else
        std::fprintf(stderr, "Texture guard: %s\n", what.c_str());
}

// Registers a texture SDL has just made under the next index and passes it on; a failed creation
// (null) is passed on unrecorded and does not advance made.
SDL_Texture* registered(SDL_Texture* texture, SDL_Renderer* renderer) {
    if (!texture) return nullptr;
    std::lock_guard<std::mutex> lock(registry().mutex);
    // made counts up from 0, so indexes follow creation order; e.g. the third texture gets index 2
    // and leaves made at 3.
    registry().live[texture] = Made{registry().made++, renderer};
    return texture;
}

// Whether SDL may be given texture (null is always fine: a plain fill, or the window as target); if not,
// the fault is reported and the call is not made.
bool usable(SDL_Texture* texture, const char* call) {
    if (!texture) return true;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // Only live textures pass; a held one is still valid to SDL but counts as destroyed here,
        // so drawing from it is caught instead of quietly working.
        if (registry().live.count(texture)) return true;
    }
    fault(std::string(call) + " was given a texture used after it was destroyed");
    // Gives SDL_GetError a reason to match the -1 the wrappers then return.
    SDL_SetError("a texture used after it was destroyed");
    return false;
}

// Moves a live texture into the held queue instead of freeing it. A texture that is not live
// (held, freed or never registered) is reported and never passed to SDL.
void destroy(SDL_Texture* texture) {
    if (!texture) return;
    SDL_Texture* released = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        Registry& r = registry();
        auto it = r.live.find(texture);
        if (it != r.live.end()) {
            r.destroyed.emplace_back(texture, it->second.renderer);
            r.live.erase(it);
            if (r.destroyed.size() > QUARANTINE) {
                released = r.destroyed.front().first;
                r.destroyed.pop_front();
            }
        } else {
            // Marks the fault for after the lock is released, since fault takes the same mutex.
            texture = nullptr;
        }
    }
    if (!texture) {
        fault("SDL_DestroyTexture was given a texture destroyed before");
        return;
    }
    // SDL is called outside the lock, and the texture freed is the oldest held, not the one given;
    // e.g. with 64 already held, the next destruction frees the first of them.
    if (released) __real_SDL_DestroyTexture(released);
}

} // namespace

// Returns the old handler so a test can put it back when done.
std::function<void(const std::string&)> onFault(std::function<void(const std::string&)> report) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return std::exchange(registry().report, std::move(report));
}

std::size_t made() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().made;
}

// Picks the textures under the lock and destroys them after it, since destroy takes the same
// mutex; each goes into the held queue as an ordinary destruction would.
std::size_t destroyMadeSince(std::size_t mark) {
    std::vector<SDL_Texture*> chosen;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        for (const auto& [texture, made] : registry().live)
            if (made.index >= mark) chosen.push_back(texture);
    }
    for (SDL_Texture* texture : chosen)
        destroy(texture);
    return chosen.size();
}

} // namespace platform::textureGuard

using platform::textureGuard::destroy;
using platform::textureGuard::registered;
using platform::textureGuard::registry;
using platform::textureGuard::usable;

extern "C" {

SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    return registered(__real_SDL_CreateTexture(renderer, format, access, w, h), renderer);
}

SDL_Texture* __wrap_SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    return registered(__real_SDL_CreateTextureFromSurface(renderer, surface), renderer);
}

// SDL frees the texture only later, when it leaves the held queue or when its renderer goes.
void __wrap_SDL_DestroyTexture(SDL_Texture* texture) {
    destroy(texture);
}

// SDL destroys a renderer's textures with it: those held back and those still live are gone then.
void __wrap_SDL_DestroyRenderer(SDL_Renderer* renderer) {
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto& r = registry();
        // Dropped without calling SDL, so the queue never later hands SDL a texture its renderer
        // already took with it.
        std::erase_if(r.destroyed, [renderer](const auto& held) { return held.second == renderer; });
        // A later use of one of these is then reported as a use after destruction.
        std::erase_if(r.live, [renderer](const auto& entry) { return entry.second.renderer == renderer; });
    }
    __real_SDL_DestroyRenderer(renderer);
}

// Every use wrapper has this shape: a non-null texture that is not live is reported, and the call
// returns -1, SDL's failure value, without reaching SDL.
int __wrap_SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    return usable(texture, "SDL_UpdateTexture") ? __real_SDL_UpdateTexture(texture, rect, pixels, pitch) : -1;
}

int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                              int numVertices, const int* indices, int numIndices) {
    return usable(texture, "SDL_RenderGeometry")
               ? __real_SDL_RenderGeometry(renderer, texture, vertices, numVertices, indices, numIndices)
               : -1;
}

int __wrap_SDL_RenderGeometryRaw(SDL_Renderer* renderer, SDL_Texture* texture, const float* xy, int xyStride,
                                 const SDL_Color* color, int colorStride, const float* uv, int uvStride,
                                 int numVertices, const void* indices, int numIndices, int sizeIndices) {
    return usable(texture, "SDL_RenderGeometryRaw")
               ? __real_SDL_RenderGeometryRaw(renderer, texture, xy, xyStride, color, colorStride, uv,
                                              uvStride, numVertices, indices, numIndices, sizeIndices)
               : -1;
}

int __wrap_SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                          const SDL_Rect* target) {
    return usable(texture, "SDL_RenderCopy") ? __real_SDL_RenderCopy(renderer, texture, source, target) : -1;
}

// A null texture selects the window as target and passes unchecked.
int __wrap_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    return usable(texture, "SDL_SetRenderTarget") ? __real_SDL_SetRenderTarget(renderer, texture) : -1;
}

int __wrap_SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode) {
    return usable(texture, "SDL_SetTextureBlendMode") ? __real_SDL_SetTextureBlendMode(texture, mode) : -1;
}

int __wrap_SDL_GetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode* mode) {
    return usable(texture, "SDL_GetTextureBlendMode") ? __real_SDL_GetTextureBlendMode(texture, mode) : -1;
}

int __wrap_SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
    return usable(texture, "SDL_SetTextureScaleMode") ? __real_SDL_SetTextureScaleMode(texture, mode) : -1;
}

int __wrap_SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b) {
    return usable(texture, "SDL_SetTextureColorMod") ? __real_SDL_SetTextureColorMod(texture, r, g, b) : -1;
}

int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha) {
    return usable(texture, "SDL_SetTextureAlphaMod") ? __real_SDL_SetTextureAlphaMod(texture, alpha) : -1;
}

} // extern "C"
