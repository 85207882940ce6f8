// The engine's two ways of drawing: software blits into a screen buffer, or tiles batched per texture.
#pragma once

namespace quarrow {

/// The drawing mode of the engine (QRW::renderMode).
enum class RenderMode {
    BUFFER = 0,   ///< graphics draw themselves into a bitmap (the screen's buffer or a render target)
    HARDWARE = 1, ///< graphics append tiles to the batches of their texture
};

} // namespace quarrow
