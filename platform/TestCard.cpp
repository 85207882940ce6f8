/*
 * Builds one 32-pixel tile image in code and draws it as a 6 × 10 grid through a Tilesheet,
 * centred in the given area. makeTileImage fills each pixel from a signed distance to a rounded
 * square, a top-to-bottom shade and a white pip. drawTestCard then packs fourteen numbers per tile
 * (position, source rectangle, a 2 × 2 matrix, RGB tint, alpha) and hands the whole list to one
 * drawTiles call, whose flags say that layout.
 */
#include "platform/TestCard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr int TILE = 32;

// A rounded square shaded from light at the top to darker at the bottom, with a white pip: one tile.
std::shared_ptr<BitmapData> makeTileImage() {
    // Starts transparent, so pixels the loop skips stay at 0.
    auto image = std::make_shared<BitmapData>(TILE, TILE, true, 0);
    const double radius = 7, inset = 1;
    for (int y = 0; y < TILE; ++y) {
        for (int x = 0; x < TILE; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // Distance outside the rounded square (negative inside).
            double qx = std::max(std::abs(px - TILE / 2.0) - (TILE / 2.0 - inset - radius), 0.0);
            double qy = std::max(std::abs(py - TILE / 2.0) - (TILE / 2.0 - inset - radius), 0.0);
            double outside = std::hypot(qx, qy) - radius;
            // Linear anti-aliasing over one pixel: coverage is 1 from half a pixel inside the edge
            // and 0 from half a pixel outside it.
            double coverage = std::clamp(0.5 - outside, 0.0, 1.0);
            if (coverage <= 0) continue;
            // Runs from about 0.995 on the top row to about 0.655 on row 31 (py = 31.5).
            double shade = 1.0 - 0.35 * py / TILE;
            // Fully white within 3.5 pixels of the centre, fading to nothing at 4.5.
            double pip = std::clamp(4.5 - std::hypot(px - TILE / 2.0, py - TILE / 2.0), 0.0, 1.0);
            double v = shade * (1 - pip) + pip;
            auto c = static_cast<std::uint32_t>(std::lround(v * 255));
            auto a = static_cast<std::uint32_t>(std::lround(coverage * 255));
            // Alpha in the top byte, with one grey value in all three colour bytes.
            image->setPixel32(x, y, (a << 24) | (c << 16) | (c << 8) | c);
        }
    }
    return image;
}

} // namespace

void drawTestCard(Sprite& sprite, int width, int height) {
    static const double palette[][3] = {
        {0.96, 0.42, 0.36}, {0.98, 0.75, 0.30}, {0.45, 0.80, 0.45}, {0.35, 0.65, 0.95}, {0.70, 0.50, 0.90}};
    const int cols = 6, rows = 10;
    const double cell = 48, scale = 1.25;
    // Centres the 288 × 480 grid: a 400 × 600 area gives left 56 and top 60. A smaller area makes
    // these negative, and the grid then overhangs both sides equally.
    const double left = (width - cols * cell) / 2, top = (height - rows * cell) / 2;

    Tilesheet sheet(makeTileImage());
    std::vector<double> data;
    data.reserve(static_cast<std::size_t>(cols * rows * 14));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            // Adding row and column makes the five colours run in diagonals.
            const double* tint = palette[(row + col) % 5];
            // A small wobble of at most ±0.12 radians that varies from tile to tile.
            double angle = 0.12 * std::sin(row * 1.3 + col * 0.7);
            double a = std::cos(angle) * scale, b = std::sin(angle) * scale;
            double c = -b, d = a;
            // Turn each tile about its centre: the corner goes where the centre's offset sends it.
            double half = TILE / 2.0;
            double cx = left + col * cell + cell / 2, cy = top + row * cell + cell / 2;
            // The sums treat the matrix as x' = a·u + c·v, y' = b·u + d·v. Subtracting the turned
            // offset of the tile's centre (16, 16) puts that centre on the cell's centre.
            double x = cx - (a * half + c * half), y = cy - (b * half + d * half);
            // Fades by row, from 1.0 on row 0 to 0.46 on row 9.
            double alpha = 1.0 - 0.06 * row;
            // The order must match the flags passed to drawTiles: position, source rectangle,
            // matrix, RGB, alpha.
            data.insert(data.end(), {x, y, 0, 0, TILE, TILE, a, b, c, d, tint[0], tint[1], tint[2], alpha});
        }
    }
    sheet.drawTiles(sprite.graphics(), data, true,
                    Tilesheet::TILE_RECT | Tilesheet::TILE_TRANS_2x2 | Tilesheet::TILE_RGB | Tilesheet::TILE_ALPHA);
}

} // namespace platform
