#include "platform/TextureScale.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

namespace {

// The share of each source pixel in each target pixel along one axis: target pixel t covers the source
// span [t·n/m, (t+1)·n/m), pixels cut by its ends counting with the part inside.
struct Coverage {
    std::vector<int> first;     // first source pixel of each target pixel
    std::vector<int> count;     // how many source pixels it covers
    std::vector<float> weights; // their shares (summing to 1), target after target
    std::vector<int> offset;    // where each target pixel's shares start in weights

    Coverage(int n, int m) : first(m), count(m), offset(m) {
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
};

std::uint32_t packStraight(const float* premultiplied) {
    float a = premultiplied[3];
    if (!(a > 0.5f / 255.0f)) return 0;
    float inv = 1.0f / a;
    auto to8 = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return to8(a) << 24 | to8(premultiplied[0] * inv) << 16 | to8(premultiplied[1] * inv) << 8 |
           to8(premultiplied[2] * inv);
}

} // namespace

std::vector<std::uint32_t> shrinkByArea(const std::uint32_t* pixels, int width, int height, int toWidth,
                                        int toHeight) {
    assert(toWidth >= 1 && toHeight >= 1 && toWidth <= width && toHeight <= height);
    const Coverage across(width, toWidth), down(height, toHeight);
    // The target row being summed from source rows shrunk across: memory in proportion to one row,
    // whatever the picture's size.
    std::vector<float> sum(static_cast<std::size_t>(toWidth) * 4);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(toWidth) * toHeight);
    for (int ty = 0; ty < toHeight; ++ty) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = 0; k < down.count[ty]; ++k) {
            const int sy = down.first[ty] + k;
            const float wy = down.weights[static_cast<std::size_t>(down.offset[ty] + k)];
            const std::uint32_t* in = pixels + static_cast<std::size_t>(sy) * width;
            for (int tx = 0; tx < toWidth; ++tx) {
                float r = 0, g = 0, b = 0, a = 0;
                const float* w = &across.weights[static_cast<std::size_t>(across.offset[tx])];
                const std::uint32_t* p = in + across.first[tx];
                for (int i = 0; i < across.count[tx]; ++i) {
                    const std::uint32_t c = p[i];
                    const float pa = static_cast<float>(c >> 24) * (1.0f / 255.0f) * w[i];
                    a += pa;
                    r += static_cast<float>((c >> 16) & 0xFF) * (1.0f / 255.0f) * pa;
                    g += static_cast<float>((c >> 8) & 0xFF) * (1.0f / 255.0f) * pa;
                    b += static_cast<float>(c & 0xFF) * (1.0f / 255.0f) * pa;
                }
                float* s = &sum[static_cast<std::size_t>(tx) * 4];
                s[0] += r * wy;
                s[1] += g * wy;
                s[2] += b * wy;
                s[3] += a * wy;
            }
        }
        std::uint32_t* o = out.data() + static_cast<std::size_t>(ty) * toWidth;
        for (int tx = 0; tx < toWidth; ++tx)
            o[tx] = packStraight(&sum[static_cast<std::size_t>(tx) * 4]);
    }
    return out;
}

} // namespace platform
