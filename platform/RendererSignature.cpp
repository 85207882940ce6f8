// The unchanged-frame check: what a frame would draw is summed up in one number by walking the display
// list as rendering does, with each batch summed instead of drawn. A frame whose number is the last drawn
// one's is not drawn again.
#include "platform/Renderer.h"

#include "platform/Stage.h"

#include <cstring>

namespace platform {

namespace {

// A 64-bit running sum of words, each mixed so that a change anywhere changes the sum.
std::uint64_t mixInto(std::uint64_t sum, std::uint64_t word) {
    word *= 0x9E3779B97F4A7C15ull;
    word ^= word >> 31;
    sum = (sum ^ word) * 0xBF58476D1CE4E5B9ull;
    return sum ^ (sum >> 27);
}

std::uint64_t bitsOf(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

bool Renderer::signFrame(const Stage& stage, std::uint64_t& signature) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) return false;
    _signing = true;
    _signable = true;
    _signature = mixInto(mixInto(0, stage.color),
                         (static_cast<std::uint64_t>(w) << 32) | static_cast<std::uint32_t>(h));
    Matrix identity;
    for (const auto& child : stage.children()) {
        if (child) renderObject(*child, identity, 1, BlendMode::NORMAL);
    }
    _signing = false;
    signature = _signature;
    return _signable;
}

void Renderer::signBatch(const DrawBatch& batch, const Matrix& matrix, double alpha, BlendMode blend,
                         bool forceSmooth) {
    std::uint64_t sum = _signature;
    const BitmapData* texture = batch.texture.get();
    // By serial, not address: a picture made where a freed one lived is another picture.
    sum = mixInto(sum, texture ? texture->serial() : 0);
    if (texture) {
        sum = mixInto(sum, texture->version());
        sum = mixInto(sum, (static_cast<std::uint64_t>(texture->width()) << 32) |
                               static_cast<std::uint32_t>(texture->height()));
        sum = mixInto(sum, texture->disposed());
    }
    sum = mixInto(sum, (static_cast<std::uint64_t>(batch.blend) << 16) |
                           (static_cast<std::uint64_t>(blend) << 8) | (batch.smooth ? 2u : 0u) |
                           (forceSmooth ? 1u : 0u));
    for (double v : {matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty, alpha})
        sum = mixInto(sum, bitsOf(v));
    // Vertices are plain floats: summed up as the words they are made of.
    const std::size_t bytes = batch.vertices.size() * sizeof(Vertex);
    const auto* raw = reinterpret_cast<const unsigned char*>(batch.vertices.data());
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, raw + i, 8);
        sum = mixInto(sum, word);
    }
    for (; i < bytes; ++i)
        sum = mixInto(sum, raw[i]);
    _signature = mixInto(sum, batch.vertices.size());
}

bool Renderer::renderStageIfChanged(const Stage& stage) {
    std::uint64_t signature = 0;
    bool signable = signFrame(stage, signature);
    if (signable && _lastSigned && signature == _lastSignature) {
        _stats.redrawn = false;
        return false;
    }
    renderStage(stage);
    _lastSignature = signature;
    // A picture missing from the frame for want of its texture is tried again by the frames after it.
    _lastSigned = signable && !_texturesPending;
    return true;
}

} // namespace platform
