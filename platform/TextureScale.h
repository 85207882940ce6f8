// Shrinking a picture for upload as a texture drawn smaller than its pixels: every pixel of the result
// is the area average of the source pixels it covers, taken with premultiplied alpha so that the colour
// of transparent pixels does not bleed into the edges. The source may arrive a band of rows at a time,
// so that a picture decoded for the upload alone is never held whole. Private to the platform layer (the
// renderer).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

/// A width × height picture (0xAARRGGBB, not premultiplied) shrunk to toWidth × toHeight (each at least
/// 1 and at most the source's), in the same format, from its rows handed over top to bottom.
class AreaShrink {
public:
    AreaShrink(int width, int height, int toWidth, int toHeight);

    /// Adds the next count rows of the source (row-major, width pixels each).
    void addRows(const std::uint32_t* rows, int count);
    /// The shrunk picture, row-major; every source row must have been added.
    std::vector<std::uint32_t> finish();

private:
    // The share of each source pixel in each target pixel along one axis.
    struct Coverage {
        std::vector<int> first;     // first source pixel of each target pixel
        std::vector<int> count;     // how many source pixels it covers
        std::vector<float> weights; // their shares (summing to 1), target after target
        std::vector<int> offset;    // where each target pixel's shares start in weights
        Coverage(int n, int m);
    };

    void addRow(const std::uint32_t* row);

    int _width;
    int _height;
    int _toWidth;
    Coverage _across;
    Coverage _down;
    int _row = 0;       // the next source row
    int _targetRow = 0; // the first target row not finished
    // One source row shrunk across, before its weight down is applied.
    std::vector<float> _across4;
    // Sums of the two target rows a source row can feed when it straddles their border, the one of
    // _targetRow first.
    std::vector<float> _sums[2];
    std::vector<std::uint32_t> _out;
};

/// The width × height picture pixels (row-major) shrunk by AreaShrink in one go.
std::vector<std::uint32_t> shrinkByArea(const std::uint32_t* pixels, int width, int height, int toWidth,
                                        int toHeight);

} // namespace platform
