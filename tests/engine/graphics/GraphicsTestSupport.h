// Shared fixtures of the graphics tests: a clean engine state with an in-memory set of image assets, an
// empty atlas pool, and helpers that render a scene in either mode and compare pixels.
#pragma once

#include "engine/Entity.h"
#include "engine/Globals.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/graphics/atlas/Atlas.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Graphics.h"
#include "platform/Lib.h"
#include "platform/TextureScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gfxtest {

using platform::BitmapData;
using quarrow::AtlasData;
using quarrow::QRW;
using quarrow::RenderMode;

/// Every graphics test starts from a clean engine, no textures, no assets and the given render mode.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::useTestClock(0);
        QRW::bitmapLoader = [this](const std::string& name) -> std::shared_ptr<BitmapData> {
            auto it = assets.find(name);
            return it == assets.end() ? nullptr : it->second;
        };
    }
    /// No atlas active or pooled and no smoothing, in the middle of a test.
    static void resetAtlases() {
        AtlasData::set_active(nullptr);
        AtlasData::destroyAll();
        quarrow::Atlas::smooth = false;
    }
    /// Registers an image asset of that size, filled with argb; returns it.
    std::shared_ptr<BitmapData> addAsset(const std::string& name, int width, int height,
                                         std::uint32_t argb = 0xFFFFFFFF) {
        auto bitmap = std::make_shared<BitmapData>(width, height, true, argb);
        assets[name] = bitmap;
        return bitmap;
    }
    /// The message of what fn throws; empty when it throws nothing.
    static std::string errorOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    std::unordered_map<std::string, std::shared_ptr<BitmapData>> assets;
};

/// A clean engine that draws into bitmaps (BUFFER mode), on the test clock; for tests that bring their
/// own pictures and need none of GraphicsTest's assets.
class BufferModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::useTestClock(0);
        QRW::renderMode = RenderMode::BUFFER;
    }
};

/// A graphic that counts the rebuilds of its buffer, so that a test sees work that leaves no other trace.
template <typename GraphicType> class CountingRebuilds : public GraphicType {
public:
    using GraphicType::GraphicType;
    void updateBuffer(bool clearBefore = false) override {
        ++rebuilds;
        GraphicType::updateBuffer(clearBefore);
    }
    int rebuilds = 0;
};

/// A picture whose every pixel tells where it is: red grows with x, green with y, blue marks the
/// top-left quarter; opaque.
inline std::shared_ptr<BitmapData> pattern(int width, int height) {
    auto bitmap = std::make_shared<BitmapData>(width, height, true, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t r = 40 + static_cast<std::uint32_t>(200 * x / width);
            std::uint32_t g = 40 + static_cast<std::uint32_t>(200 * y / height);
            std::uint32_t b = (x < width / 2 && y < height / 2) ? 220 : 30;
            bitmap->setPixel32(x, y, 0xFF000000u | r << 16 | g << 8 | b);
        }
    return bitmap;
}

/// The largest difference between two pixels over their four channels.
inline int channelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

/// How many pixels of two equal-sized bitmaps differ by more than tolerance in some channel.
inline int countDifferences(const BitmapData& a, const BitmapData& b, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (channelDistance(a.getPixel32(x, y), b.getPixel32(x, y)) > tolerance) ++count;
    return count;
}

/// Rasterises the tiles of a drawing on the CPU, as a reference independent of the platform's renderer:
/// each tile's source rectangle is drawn through the affine map its corners give, with its colour and
/// alpha multipliers, by BitmapData::draw (nearest sampling, source-over).
inline void drawTilesOnCpu(const platform::Graphics& graphics, BitmapData& target) {
    for (const platform::DrawBatch& batch : graphics.batches()) {
        if (!batch.texture) continue;
        const auto& v = batch.vertices;
        double textureW = batch.texture->width(), textureH = batch.texture->height();
        for (std::size_t i = 0; i + 6 <= v.size(); i += 6) {
            const platform::Vertex &tl = v[i], &tr = v[i + 1], &bl = v[i + 5];
            int w = static_cast<int>(std::lround((tr.u - tl.u) * textureW));
            int h = static_cast<int>(std::lround((bl.v - tl.v) * textureH));
            if (w <= 0 || h <= 0) continue;
            BitmapData piece(w, h, true, 0);
            // Texture coordinates are floats: a corner on texel 14 of 48 comes back as 13.99999.
            platform::Rectangle source(std::round(tl.u * textureW), std::round(tl.v * textureH), w, h);
            piece.copyPixels(*batch.texture, source, platform::Point(0, 0));
            platform::Matrix m((tr.x - tl.x) / w, (tr.y - tl.y) / w, (bl.x - tl.x) / h, (bl.y - tl.y) / h, tl.x, tl.y);
            platform::ColorTransform ct(tl.r, tl.g, tl.b, tl.a);
            target.draw(piece, &m, &ct, batch.blend, nullptr, false);
        }
    }
}

/// Rasterises the tiles of a drawing as the window's GPU renderers do with a smoothed texture that they
/// hold at `level` of its picture's size (shrunk by area, as the platform shrinks a picture drawn small):
/// each target pixel whose centre a tile covers takes the texture there, filtered bilinearly between the
/// four nearest texels with the edges clamped, and is blended over target. Only what this filtering
/// reaches shows, so a tile cut to less than its rectangle draws the same pixels only if what it leaves
/// out lies beyond the filter's reach.
inline void drawTilesFiltered(const platform::Graphics& graphics, BitmapData& target, double level) {
    for (const platform::DrawBatch& batch : graphics.batches()) {
        if (!batch.texture) continue;
        const BitmapData& picture = *batch.texture;
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(picture.width()) * picture.height());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                texels[static_cast<std::size_t>(y) * picture.width() + x] = picture.getPixel32(x, y);
        const int w = static_cast<int>(std::lround(picture.width() * level));
        const int h = static_cast<int>(std::lround(picture.height() * level));
        if (level < 1) texels = platform::shrinkByArea(texels.data(), picture.width(), picture.height(), w, h);
        auto texel = [&](int x, int y, int channel) {
            x = std::clamp(x, 0, w - 1);
            y = std::clamp(y, 0, h - 1);
            return static_cast<double>(texels[static_cast<std::size_t>(y) * w + x] >> (8 * channel) & 0xFF);
        };
        const auto& v = batch.vertices;
        for (std::size_t i = 0; i + 6 <= v.size(); i += 6) {
            const platform::Vertex &tl = v[i], &tr = v[i + 1], &bl = v[i + 5];
            // Target = tl + s · (tr − tl) + t · (bl − tl), solved for s and t at each pixel centre.
            const double ax = tr.x - tl.x, ay = tr.y - tl.y, bx = bl.x - tl.x, by = bl.y - tl.y;
            const double det = ax * by - bx * ay;
            if (std::fabs(det) < 1e-9) continue;
            const double xs[] = {tl.x, tr.x, bl.x, tr.x + bx};
            const double ys[] = {tl.y, tr.y, bl.y, tr.y + by};
            const int x0 = std::max(0, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))));
            const int x1 = std::min(target.width(), static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))));
            const int y0 = std::max(0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
            const int y1 = std::min(target.height(), static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px) {
                    const double cx = px + 0.5 - tl.x, cy = py + 0.5 - tl.y;
                    const double s = (cx * by - bx * cy) / det, t = (ax * cy - cx * ay) / det;
                    if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
                    const double u = tl.u + s * (tr.u - tl.u) + t * (bl.u - tl.u);
                    const double tv = tl.v + s * (tr.v - tl.v) + t * (bl.v - tl.v);
                    const double fx = u * w - 0.5, fy = tv * h - 0.5;
                    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
                    const double wx = fx - ix, wy = fy - iy;
                    double argb[4];
                    for (int channel = 0; channel < 4; ++channel) {
                        const double top = texel(ix, iy, channel) * (1 - wx) + texel(ix + 1, iy, channel) * wx;
                        const double low = texel(ix, iy + 1, channel) * (1 - wx) + texel(ix + 1, iy + 1, channel) * wx;
                        argb[channel] = (top * (1 - wy) + low * wy) / 255;
                    }
                    const double alpha = argb[3] * tl.a;
                    const double multiplier[] = {tl.b, tl.g, tl.r};
                    const std::uint32_t under = target.getPixel32(px, py);
                    std::uint32_t out = 0xFF000000u;
                    for (int channel = 0; channel < 3; ++channel) {
                        const double below = static_cast<double>(under >> (8 * channel) & 0xFF) / 255;
                        const double mixed = argb[channel] * multiplier[channel] * alpha + below * (1 - alpha);
                        out |= static_cast<std::uint32_t>(std::lround(std::clamp(mixed, 0.0, 1.0) * 255)) << (8 * channel);
                    }
                    target.setPixel32(px, py, out);
                }
        }
    }
}

/// Who turns the hardware mode's tiles into pixels.
enum class Raster {
    Platform, ///< the platform's renderer (SDL's software renderer here)
    Cpu,      ///< drawTilesOnCpu
};

/// Renders scene in the current mode into a new opaque bitmap of background: in BUFFER mode the
/// entities draw into it, in HARDWARE mode the tiles queued into the scene's sprite are rasterised.
inline std::shared_ptr<BitmapData> renderScene(quarrow::Scene& scene, int width, int height,
                                               std::uint32_t background = 0xFF202020,
                                               Raster raster = Raster::Platform) {
    auto frame = std::make_shared<BitmapData>(width, height, true, background);
    if (QRW::renderMode == RenderMode::BUFFER) {
        QRW::buffer = frame;
        scene.render();
        QRW::buffer.reset();
    } else {
        scene.render();
        if (raster == Raster::Platform) frame->draw(*scene.sprite);
        else drawTilesOnCpu(scene.sprite->graphics(), *frame);
    }
    return frame;
}

} // namespace gfxtest
