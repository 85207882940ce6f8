// Filters a display object can carry in its filters list. The renderer draws such an object into an
// image of its own, hands that image to each filter in list order, then draws the result in place of the
// object. Filters work on straight (not premultiplied) 0xAARRGGBB pixels and may colour pixels up to
// their reach beyond what the object drew, so the renderer leaves that much room around it.
#pragma once

#include "platform/BitmapData.h"

#include <array>

namespace platform {

class BitmapFilter {
public:
    virtual ~BitmapFilter() = default;
    /// How many pixels beyond the drawn picture the filter can colour, left and right.
    virtual int reachX() const { return 0; }
    /// The same above and below.
    virtual int reachY() const { return 0; }
    /// Filters every pixel of image in place.
    virtual void apply(BitmapData& image) const = 0;
};

/// A box blur: each pass averages every pixel with its neighbours over a box blurX wide and blurY high
/// (fractional sizes weigh the box's edge pixels by the part they cover); quality is the number of
/// passes, so 2 or 3 give a softer, rounder spread. Sizes outside 0…255 and qualities outside 0…15 are
/// taken as the nearest allowed value; sizes of 1 or less leave that direction as it is.
class BlurFilter : public BitmapFilter {
public:
    explicit BlurFilter(double blurX = 4, double blurY = 4, int quality = 1)
        : blurX(blurX), blurY(blurY), quality(quality) {}
    double blurX;
    double blurY;
    int quality;

    int reachX() const override;
    int reachY() const override;
    void apply(BitmapData& image) const override;
};

/// A 4 × 5 colour matrix applied to every pixel's straight channels, each 0…255: row by row,
/// red' = m[0]·red + m[1]·green + m[2]·blue + m[3]·alpha + m[4], then green', blue' and alpha' from
/// m[5…9], m[10…14] and m[15…19]. Results are rounded and kept within 0…255.
class ColorMatrixFilter : public BitmapFilter {
public:
    /// The identity: every colour stays as it is.
    static constexpr std::array<double, 20> IDENTITY = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                                        0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    explicit ColorMatrixFilter(const std::array<double, 20>& matrix = IDENTITY) : matrix(matrix) {}
    std::array<double, 20> matrix;

    void apply(BitmapData& image) const override;
};

} // namespace platform
