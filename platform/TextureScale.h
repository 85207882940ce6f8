// Shrinking a picture for upload as a texture drawn smaller than its pixels: the size the texture is
// made at for the scale it is drawn at, and the texels at that size, every one the area average of the
// source pixels it covers, taken with premultiplied alpha so that the colour of transparent pixels does
// not bleed into the edges. The source may arrive a band of rows at a time, so that a picture decoded
// for the upload alone is never held whole. Private to the platform layer (the renderer, and the work
// that makes its texels ahead of time).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

/// The texture of a picture drawn at most scale target pixels per texel is made at the smallest of the
/// sizes 2^(-k/8) of the picture's at or above that scale: never coarser than what is drawn, and grown
/// again (from the picture) only after a step of an eighth of an octave. A picture drawn at nearly its
/// own size keeps every texel (1).
double textureLevel(double scale);
/// One side of a picture's texture at a level from textureLevel: side · level rounded up, at least 1.
int textureSide(int side, double level);

/// A texture's size in texels.
struct TextureSize {
    int width = 0;
    int height = 0;
};
/// The size of the texture a renderer of the stage first makes for a width × height picture drawn with
/// the smoothing given at most pixelsPerTexel target pixels per texel: the picture's own size when the
/// renderer shows it texel by texel (Stage::showsTexelByTexel) or it is drawn at nearly that size.
TextureSize textureSizeFor(int width, int height, bool smooth, double pixelsPerTexel);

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
