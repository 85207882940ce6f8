/*
 * Blurs and recolours images of 0xAARRGGBB pixels in place. The blur turns pixels into
 * premultiplied float channels, runs quality rounds of a horizontal then a vertical box pass over
 * them with one shared sums buffer, and turns the result back into straight bytes. The colour
 * matrix works directly on each pixel's straight channels. The reach methods clamp size and
 * quality exactly as apply does, so the reported reach matches how far the passes can spread.
 */
#include "platform/BitmapFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace platform {

namespace {

constexpr double MAX_BLUR = 255;
constexpr int MAX_QUALITY = 15;

double allowedSize(double size) {
    // NaN would pass through std::clamp unchanged, so it becomes 0 first, which leaves that
    // direction unblurred.
    return std::isnan(size) ? 0 : std::clamp(size, 0.0, MAX_BLUR);
}
int allowedQuality(int quality) {
    return std::clamp(quality, 0, MAX_QUALITY);
}

// Pixels one pass of a box of that size reaches beyond its centre pixel.
int passReach(double size) {
    // Sizes 1 or less give 0. Size 4 gives ceil(1.5) = 2, since the box around pixel i spans [i −
    // 1.5, i + 2.5) and touches pixels i − 2 to i + 2. Size 3 gives ceil(1) = 1.
    return size > 1 ? static_cast<int>(std::ceil(size / 2 - 0.5)) : 0;
}

// Four premultiplied channels per pixel: averaging straight colour would let the colour of transparent
// pixels bleed into the picture.
std::vector<float> premultiplied(const BitmapData& image) {
    const auto& pixels = image.pixels();
    std::vector<float> out(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint32_t p = pixels[i];
        float a = static_cast<float>(p >> 24) / 255.0f;
        out[4 * i] = static_cast<float>((p >> 16) & 0xFF) * a;
        out[4 * i + 1] = static_cast<float>((p >> 8) & 0xFF) * a;
        out[4 * i + 2] = static_cast<float>(p & 0xFF) * a;
        out[4 * i + 3] = static_cast<float>(p >> 24);
    }
    return out;
}

std::uint32_t byte(float v) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
}

void storeStraight(const std::vector<float>& channels, BitmapData& image) {
    auto& pixels = image.mutablePixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint32_t a = byte(channels[4 * i + 3]);
        // A fully transparent pixel becomes 0 entirely, which also avoids dividing by zero alpha
        // below.
        if (a == 0) {
            pixels[i] = 0;
            continue;
        }
        // Scaling by the unrounded alpha undoes the premultiplication.
        float scale = 255.0f / channels[4 * i + 3];
        pixels[i] = a << 24 | byte(channels[4 * i] * scale) << 16 | byte(channels[4 * i + 1] * scale) << 8 |
                    byte(channels[4 * i + 2] * scale);
    }
}

// One box pass along `count` lines of `length` pixels. Pixel i covers [i, i + 1) and the box around it
// [i + 0.5 − size/2, i + 0.5 + size/2); the running sums give the box's integral over a piecewise
// constant line in constant time per pixel. Outside the image everything is transparent.
void boxPass(std::vector<float>& channels, int length, int count, std::ptrdiff_t step,
             std::ptrdiff_t lineStep, double size, std::vector<double>& sums) {
    // Holds length + 1 prefix sums per channel, with entry 0 at zero so the integral from 0 is 0.
    sums.assign(static_cast<std::size_t>(length + 1) * 4, 0.0);
    const double half = size / 2;
    auto integral = [&](double t, int c) {
        // Clamping makes everything outside the line count as transparent: the integral stays flat
        // before 0 and after length.
        t = std::clamp(t, 0.0, static_cast<double>(length));
        auto k = static_cast<int>(t);
        double value = sums[static_cast<std::size_t>(k) * 4 + c];
        // Interpolates within pixel k to weigh it by the part covered. For t = 2.3, the sum
        // through pixel 1 plus 0.3 of pixel 2.
        if (k < length) value += (t - k) * (sums[static_cast<std::size_t>(k + 1) * 4 + c] - value);
        return value;
    };
    for (int line = 0; line < count; ++line) {
        // Rows use step 1 and lineStep w; columns use step w and lineStep 1.
        float* first = channels.data() + line * lineStep * 4;
        // All prefix sums are taken before any pixel of the line is overwritten, so new values
        // never feed later averages.
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 4; ++c)
                sums[static_cast<std::size_t>(i + 1) * 4 + c] =
                    sums[static_cast<std::size_t>(i) * 4 + c] + first[i * step * 4 + c];
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 4; ++c)
                first[i * step * 4 + c] =
                    static_cast<float>((integral(i + 0.5 + half, c) - integral(i + 0.5 - half, c)) / size);
    }
}

} // namespace

int BlurFilter::reachX() const {
    return allowedQuality(quality) * passReach(allowedSize(blurX));
}

int BlurFilter::reachY() const {
    return allowedQuality(quality) * passReach(allowedSize(blurY));
}

void BlurFilter::apply(BitmapData& image) const {
    double sizeX = allowedSize(blurX), sizeY = allowedSize(blurY);
    int passes = allowedQuality(quality);
    // Nothing to do: every pass would leave the pixels unchanged.
    if (image.disposed() || passes == 0 || (sizeX <= 1 && sizeY <= 1)) return;
    const int w = image.width(), h = image.height();
    std::vector<float> channels = premultiplied(image);
    std::vector<double> sums;
    for (int pass = 0; pass < passes; ++pass) {
        if (sizeX > 1) boxPass(channels, w, h, 1, w, sizeX, sums);
        if (sizeY > 1) boxPass(channels, h, w, w, 1, sizeY, sums);
    }
    storeStraight(channels, image);
}

void ColorMatrixFilter::apply(BitmapData& image) const {
    if (image.disposed()) return;
    const auto& m = matrix;
    for (std::uint32_t& p : image.mutablePixels()) {
        const double in[4] = {static_cast<double>((p >> 16) & 0xFF), static_cast<double>((p >> 8) & 0xFF),
                              static_cast<double>(p & 0xFF), static_cast<double>(p >> 24)};
        std::uint32_t out[4];
        for (int row = 0; row < 4; ++row) {
            const double* r = &m[static_cast<std::size_t>(row) * 5];
            double v = r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4];
            // NaN is caught first because clamp keeps it and lround of NaN gives no usable value.
            out[row] = std::isnan(v) ? 0 : static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
        }
        // Alpha comes from row 3, so the matrix can change transparency too.
        p = out[3] << 24 | out[0] << 16 | out[1] << 8 | out[2];
    }
}

} // namespace platform
