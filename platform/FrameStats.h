// What one rendered frame cost: read by tests and benchmarks through the headless harness.
#pragma once

#include <cstddef>

namespace platform {

/// What one frame handed to the renderer.
struct FrameStats {
    /// Batches drawn (one SDL_RenderGeometry call each).
    int drawCalls = 0;
    /// Triangles in those batches.
    int triangles = 0;
    /// The area of the target the triangles cover, summed over triangles (so overlaps count again), in
    /// target pixels; only the parts within the target count. Over the target's area, this is the
    /// frame's overdraw. Summed only by a renderer asked to (Renderer::countsCoverage), 0 otherwise.
    double coveredArea = 0;
    /// Tries to fill textures from their bitmaps during the frame (made, drawn larger, or changed since
    /// they were drawn), failed ones included: a picture uploaded every frame shows here.
    int uploads = 0;
    /// False when the frame would have looked as the one drawn before it and was not drawn again (the
    /// other figures are then those of that earlier frame).
    bool redrawn = true;
    /// Bytes of texture storage the renderer holds at the frame's end (but the one white texture that
    /// every opaque white picture is drawn from).
    std::size_t textureBytes = 0;
    /// Of those, the bytes of textures made ahead of their pictures' first draw (Renderer::workAhead)
    /// that no draw has taken yet.
    std::size_t aheadBytes = 0;
};

} // namespace platform
