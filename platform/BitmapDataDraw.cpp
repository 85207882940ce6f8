// BitmapData::draw of a display object: the object is rendered by the stage's renderer, in software,
// into a transparent scratch image covering only the pixels it can touch, and that image is then
// composited onto this bitmap through the bitmap draw (colour transform, blend mode, clip).
#include "platform/BitmapData.h"

#include "platform/Renderer.h"
#include "platform/TextField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Beyond this a field drawn at whole pixels lies wholly off any picture (no side is larger).
constexpr double MAX_SIDE = 16384;

struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SoftwareTarget(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) throw std::runtime_error(std::string("Cannot draw into a bitmap: ") + SDL_GetError());
    }
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
};

} // namespace

void BitmapData::draw(const DisplayObject& source, const Matrix* matrix, const ColorTransform* ct,
                      BlendMode blendMode, const Rectangle* clipRect, bool smoothing) {
    if (_disposed) return;
    if (const auto* field = dynamic_cast<const TextField*>(&source)) {
        // A text field is one bitmap already; drawing that directly keeps its coverage exact. Placed
        // at whole pixels and otherwise untouched, it is a plain composited copy, and onto a picture
        // transparent all over (a text's own, cleared for it) it needs no picture of its own at all.
        bool moved = matrix && !(matrix->a == 1 && matrix->b == 0 && matrix->c == 0 && matrix->d == 1 &&
                                 matrix->tx == std::floor(matrix->tx) && matrix->ty == std::floor(matrix->ty));
        const bool plain = !moved && (!ct || ct->isIdentity()) && blendMode == BlendMode::NORMAL && !clipRect;
        const Point at = matrix ? Point(matrix->tx, matrix->ty) : Point();
        std::uint32_t fill = 0;
        if (plain && uniformColor(&fill) && fill == 0 && std::fabs(at.x) < MAX_SIDE &&
            std::fabs(at.y) < MAX_SIDE) {
            field->rasteriseInto(*this, static_cast<int>(at.x), static_cast<int>(at.y));
            return;
        }
        auto pixels = field->renderedBitmap();
        if (!pixels) return;
        if (plain) {
            copyPixels(*pixels, pixels->rect(), at, nullptr, nullptr, true);
        } else {
            draw(*pixels, matrix, ct, blendMode, clipRect, smoothing);
        }
        return;
    }
    Matrix m = matrix ? *matrix : Matrix();

    // Only the pixels the object covers, within the clip and this bitmap, need rendering.
    Rectangle area = Renderer::contentBounds(source, m);
    if (area.isEmpty()) return;
    double left = std::max({std::floor(area.x), 0.0, clipRect ? std::floor(clipRect->x) : 0.0});
    double top = std::max({std::floor(area.y), 0.0, clipRect ? std::floor(clipRect->y) : 0.0});
    double right = std::min(std::ceil(area.right()), static_cast<double>(_width));
    double bottom = std::min(std::ceil(area.bottom()), static_cast<double>(_height));
    if (clipRect) {
        right = std::min(right, std::ceil(clipRect->right()));
        bottom = std::min(bottom, std::ceil(clipRect->bottom()));
    }
    if (!(right > left && bottom > top)) return;
    int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
    int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);

    SoftwareTarget target(w, h);
    SDL_SetRenderDrawBlendMode(target.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 0);
    SDL_RenderClear(target.renderer);
    {
        Renderer renderer(target.renderer);
        Matrix shifted = m;
        shifted.translate(-x0, -y0);
        renderer.renderContent(source, shifted, 1, BlendMode::NORMAL, smoothing);
        SDL_RenderFlush(target.renderer);
    }

    auto scratch = std::make_shared<BitmapData>(w, h, true, 0);
    auto& pixels = scratch->mutablePixels();
    SDL_LockSurface(target.surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(target.surface->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * target.surface->pitch);
        for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = unpremultiply(row[x]);
    }
    SDL_UnlockSurface(target.surface);

    Matrix place(1, 0, 0, 1, x0, y0);
    draw(*scratch, &place, ct, blendMode, clipRect, false);
}

} // namespace platform
