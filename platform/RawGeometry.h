// The baseline of the tile benchmark: prepared triangles handed straight to SDL_RenderGeometry on a
// software renderer of its own, with nothing of the display list in between. It lives here because
// only the platform layer may speak to SDL.
#pragma once

#include "platform/BitmapData.h"
#include "platform/Graphics.h"

#include <vector>

namespace platform {

class RawGeometry {
public:
    /// A software renderer over an offscreen width × height target.
    RawGeometry(int width, int height);
    ~RawGeometry();
    RawGeometry(const RawGeometry&) = delete;
    RawGeometry& operator=(const RawGeometry&) = delete;

    /// Uploads the texture that every triangle samples.
    void setTexture(const BitmapData& image);
    /// The triangles to draw, three vertices each, converted once to SDL's vertex format.
    void setVertices(const VertexList& vertices);
    /// Clears the target to color (0xRRGGBB) and draws the triangles in one SDL_RenderGeometry call.
    void drawFrame(std::uint32_t color);

private:
    struct Impl;
    Impl* _impl;
};

} // namespace platform
