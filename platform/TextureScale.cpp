/*
 * Chooses the reduced size a texture is made at for its drawing scale, and computes the reduced
 * texels by area averaging. AreaShrink first computes per-axis coverage weights. Each source row
 * is then shrunk across into a float row and added, weighted down, into the sums of the target
 * rows it touches. A target row is packed to 8 bits once its last source row is in. Rows must come
 * in order through addRows, and finish only after the last.
 */
#include "platform/TextureScale.h"

#include "platform/PixelWork.h"
#include "platform/Stage.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

namespace {

std::uint32_t packStraight(const float* premultiplied) {
    float a = premultiplied[3];
    if (!(a > 0.5f / 255.0f)) return 0;
    float inv = 1.0f / a;
    auto to8 = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return to8(a) << 24 | to8(premultiplied[0] * inv) << 16 | to8(premultiplied[1] * inv) << 8 |
           to8(premultiplied[2] * inv);
}

} // namespace

double textureLevel(double scale) {
    if (!(scale > 0)) return 1.0 / 1024; // drawn as nothing: the smallest texture will do
    if (scale >= 0.9) return 1;
    // Whole eighths of an octave are counted and rounded down, so the level is never below scale;
    // e.g. scale 0.6 gives 5.89 steps, floored to 5, level 2^(-5/8) ≈ 0.648.
    double steps = std::floor(-std::log2(scale) * 8);
    return std::min(1.0, std::max(std::exp2(-steps / 8), 1.0 / 1024));
}

int textureSide(int side, double level) {
    if (level >= 1) return side;
    // The tiny subtraction stops float error just above a whole product from adding a texel; e.g.
    // 100 × 0.5 stays 50.
    return std::clamp(static_cast<int>(std::ceil(side * level - 1e-9)), 1, side);
}

TextureSize textureSizeFor(int width, int height, bool smooth, double pixelsPerTexel) {
    if (Stage::showsTexelByTexel(width, height, smooth)) return TextureSize{width, height};
    const double level = textureLevel(pixelsPerTexel);
    return TextureSize{textureSide(width, level), textureSide(height, level)};
}

// Target pixel t covers the source span [t·n/m, (t+1)·n/m), pixels cut by its ends counting with the
// part inside.
AreaShrink::Coverage::Coverage(int n, int m) : first(m), count(m), offset(m) {
    // E.g. n 5, m 2: step 2.5, so target 0 takes sources 0–2 with shares 0.4, 0.4, 0.2, and target
    // 1 takes sources 2–4 with shares 0.2, 0.4, 0.4.
    const double step = static_cast<double>(n) / m;
    for (int t = 0; t < m; ++t) {
        double from = t * step, to = std::min((t + 1) * step, static_cast<double>(n));
        int a = static_cast<int>(from), b = std::min(static_cast<int>(std::ceil(to)), n);
        first[t] = a;
        count[t] = b - a;
        offset[t] = static_cast<int>(weights.size());
        for (int s = a; s < b; ++s) {
            double part = std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
            weights.push_back(static_cast<float>(part / step));
        }
    }
}

AreaShrink::AreaShrink(int width, int height, int toWidth, int toHeight)
    : _width(width), _height(height), _toWidth(toWidth), _across(width, toWidth), _down(height, toHeight),
      _across4(static_cast<std::size_t>(toWidth) * 4),
      _sums{std::vector<float>(static_cast<std::size_t>(toWidth) * 4),
            std::vector<float>(static_cast<std::size_t>(toWidth) * 4)} {
    assert(toWidth >= 1 && toHeight >= 1 && toWidth <= width && toHeight <= height);
    // Counted only when a side really shrinks, not for a same-size copy.
    if (toWidth < width || toHeight < height) PixelWork::countShrink();
}

void AreaShrink::addRows(const std::uint32_t* rows, int count) {
    assert(count >= 0 && _row + count <= _height);
    for (int i = 0; i < count; ++i)
        addRow(rows + static_cast<std::size_t>(i) * _width);
}

void AreaShrink::addRow(const std::uint32_t* in) {
    for (int tx = 0; tx < _toWidth; ++tx) {
        float r = 0, g = 0, b = 0, a = 0;
        const float* w = &_across.weights[static_cast<std::size_t>(_across.offset[tx])];
        const std::uint32_t* p = in + _across.first[tx];
        for (int i = 0; i < _across.count[tx]; ++i) {
            const std::uint32_t c = p[i];
            // Alpha is weighted by coverage and each colour by that weighted alpha, so a
            // transparent pixel adds nothing to the colour however bright its RGB.
            const float pa = static_cast<float>(c >> 24) * (1.0f / 255.0f) * w[i];
            a += pa;
            r += static_cast<float>((c >> 16) & 0xFF) * (1.0f / 255.0f) * pa;
            g += static_cast<float>((c >> 8) & 0xFF) * (1.0f / 255.0f) * pa;
            b += static_cast<float>(c & 0xFF) * (1.0f / 255.0f) * pa;
        }
        float* s = &_across4[static_cast<std::size_t>(tx) * 4];
        s[0] = r;
        s[1] = g;
        s[2] = b;
        s[3] = a;
    }
    // Shrinking, a target row spans at least one source row, so a source row reaches at most the two
    // target rows whose border it straddles.
    const int toHeight = static_cast<int>(_down.first.size());
    assert(_targetRow + 2 >= toHeight || _down.first[static_cast<std::size_t>(_targetRow) + 2] > _row);
    for (int k = 0; k < 2; ++k) {
        const int ty = _targetRow + k;
        if (ty >= toHeight || _down.first[ty] > _row) break;
        // This source row's share in target row ty, at its place among that row's shares.
        const float wy = _down.weights[static_cast<std::size_t>(_down.offset[ty] + _row - _down.first[ty])];
        float* s = _sums[k].data();
        for (std::size_t i = 0; i < _across4.size(); ++i)
            s[i] += _across4[i] * wy;
    }
    // When this is a target row's last source row, the row is packed and zeroed, and the sums are
    // swapped so the next row's partial sum moves to the front.
    while (_targetRow < toHeight && _down.first[_targetRow] + _down.count[_targetRow] - 1 == _row) {
        // Grown a target row at a time: source rows that never come cost no room for what they would make.
        _out.resize(_out.size() + static_cast<std::size_t>(_toWidth));
        std::uint32_t* o = _out.data() + static_cast<std::size_t>(_targetRow) * _toWidth;
        for (int tx = 0; tx < _toWidth; ++tx)
            o[tx] = packStraight(&_sums[0][static_cast<std::size_t>(tx) * 4]);
        std::fill(_sums[0].begin(), _sums[0].end(), 0.0f);
        std::swap(_sums[0], _sums[1]);
        ++_targetRow;
    }
    ++_row;
}

std::vector<std::uint32_t> AreaShrink::finish() {
    assert(_row == _height && _targetRow == static_cast<int>(_down.first.size()));
    return std::move(_out);
}

std::vector<std::uint32_t> shrinkByArea(const std::uint32_t* pixels, int width, int height, int toWidth,
                                        int toHeight) {
    // The whole source goes in as one band, giving the same result as any split into bands.
    AreaShrink shrink(width, height, toWidth, toHeight);
    shrink.addRows(pixels, height);
    return shrink.finish();
}

} // namespace platform
