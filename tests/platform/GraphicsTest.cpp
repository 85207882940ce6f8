// Vector drawing and tile records as geometry: which batches a drawing makes, where its vertices land,
// its bounds and its version, without rendering.
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>

using namespace platform;

namespace {

// Sums the vertices over all batches. Batches hold triangle lists, three vertices to a triangle.
std::size_t vertexCount(const Graphics& g) {
    std::size_t n = 0;
    for (const auto& b : g.batches()) n += b.vertices.size();
    return n;
}

TEST(Graphics, SolidShapesShareOneUntexturedBatchUntilATextureComesBetween) {
    Graphics g;
    auto image = std::make_shared<BitmapData>(8, 8);
    Tilesheet sheet(image);
    g.beginFill(0xFF0000);
    g.drawRect(0, 0, 10, 10);
    g.drawCircle(5, 5, 3);
    g.endFill();
    g.lineStyle(1, 0x00FF00);
    g.moveTo(0, 0);
    g.lineTo(5, 5);
    // The fill, the circle and the stroke all land in one untextured batch, because nothing
    // textured comes between them.
    ASSERT_EQ(g.batches().size(), 1u);
    EXPECT_EQ(g.batches()[0].texture, nullptr);
    EXPECT_EQ(g.batches()[0].vertices.size() % 3, 0u);

    // The record is position (0, 0) and then the sheet rectangle (0, 0, 8, 8). One tile is two
    // triangles, six vertices, in a batch bound to the sheet's image.
    sheet.drawTiles(g, {0, 0, 0, 0, 8, 8}, false, Tilesheet::TILE_RECT);
    // The line goes on after the tile in drawing order, so it needs a third, untextured batch and
    // cannot rejoin the first.
    g.lineTo(9, 9);
    ASSERT_EQ(g.batches().size(), 3u);
    EXPECT_EQ(g.batches()[1].texture, image);
    EXPECT_EQ(g.batches()[1].vertices.size(), 6u);
    EXPECT_EQ(g.batches()[2].texture, nullptr);
}

TEST(Graphics, ColourAndAlphaReachTheVertices) {
    Graphics g;
    g.beginFill(0x336699, 0.5);
    g.drawRect(0, 0, 1, 1);
    // Channels become floats divided by 255: 0x33 gives 0.2, 0x66 gives 0.4 and 0x99 gives 0.6.
    const Vertex& v = g.batches().at(0).vertices.at(0);
    EXPECT_FLOAT_EQ(v.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(v.g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(v.b, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(v.a, 0.5f);
}

TEST(Graphics, BoundsVersionAndClear) {
    Graphics g;
    EXPECT_EQ(g.bounds(), Rectangle());
    auto v0 = g.version();
    g.beginFill(0);
    g.drawRect(2, 3, 4, 5);
    EXPECT_GT(g.version(), v0);
    EXPECT_EQ(g.bounds(), Rectangle(2, 3, 4, 5));
    g.lineStyle(2, 0);
    g.drawRect(2, 3, 4, 5);
    // A thickness of 2 puts 1 pixel outside each edge, so (2, 3, 4, 5) grows to (1, 2, 6, 7).
    EXPECT_EQ(g.bounds(), Rectangle(1, 2, 6, 7)); // half the line's thickness outside
    auto v1 = g.version();
    g.clear();
    EXPECT_GT(g.version(), v1);
    EXPECT_TRUE(g.batches().empty());
    EXPECT_EQ(g.bounds(), Rectangle());
    // clear also resets the styles: nothing is filled or stroked now.
    g.drawRect(0, 0, 5, 5);
    EXPECT_TRUE(g.batches().empty());
}

TEST(Graphics, NanThicknessTurnsLinesOffAndZeroDrawsHairlines) {
    Graphics g;
    // A NaN thickness turns stroking off, so the line below adds no batch at all.
    g.lineStyle(std::numeric_limits<double>::quiet_NaN());
    g.moveTo(0, 0);
    g.lineTo(10, 0);
    EXPECT_TRUE(g.batches().empty());
    // A thickness of 0 still strokes. A horizontal line then has bounds 1 pixel high, a hairline.
    g.lineStyle(0, 0xFFFFFF);
    g.moveTo(0, 0);
    g.lineTo(10, 0);
    EXPECT_GT(vertexCount(g), 0u);
    EXPECT_NEAR(g.bounds().height, 1, 1e-6);
}

TEST(Graphics, AnOpenPathIsShownAndEndingItChangesNothingVisible) {
    Graphics g;
    g.beginFill(0xFF0000);
    g.moveTo(0, 0);
    g.lineTo(10, 0);
    g.lineTo(10, 10);
    g.lineTo(0, 10);
    // The unclosed square is already filled, as two triangles. endFill closes it without adding or
    // moving a vertex.
    std::size_t open = vertexCount(g);
    EXPECT_EQ(open, 6u);
    g.endFill();
    EXPECT_EQ(vertexCount(g), open);
    EXPECT_EQ(g.bounds(), Rectangle(0, 0, 10, 10));
}

TEST(Graphics, ConcaveOutlinesAreTriangulatedWithinTheirArea) {
    Graphics g;
    g.beginFill(0);
    // A U shape of area 3 × 3 − 1 × 2 = 7.
    const double pts[][2] = {{0, 0}, {1, 0}, {1, 2}, {2, 2}, {2, 0}, {3, 0}, {3, 3}, {0, 3}};
    g.moveTo(pts[0][0], pts[0][1]);
    // The loop starts again at pts[0], so the first lineTo is a zero-length edge that the fill
    // must tolerate.
    for (const auto& p : pts) g.lineTo(p[0], p[1]);
    g.endFill();
    double area = 0;
    for (const auto& b : g.batches()) {
        for (std::size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
            const Vertex &a = b.vertices[i], &c = b.vertices[i + 1], &d = b.vertices[i + 2];
            // Half the absolute cross product is the triangle's area. The sum equals 7 only if no
            // triangle overlaps another or covers the notch.
            area += std::abs((c.x - a.x) * (d.y - a.y) - (c.y - a.y) * (d.x - a.x)) / 2;
        }
    }
    EXPECT_NEAR(area, 7, 1e-4);
}

TEST(Graphics, CurvesAndLargeCirclesStayCloseToTheTrueShape) {
    Graphics g;
    g.beginFill(0);
    g.moveTo(0, 0);
    // The quadratic's midpoint is at y = 0.25·0 + 0.5·100 + 0.25·0 = 50. The 0.2 tolerance allows
    // for flattening it into segments.
    g.curveTo(50, 100, 100, 0); // the curve's highest point is y = 50
    g.endFill();
    EXPECT_NEAR(g.bounds().height, 50, 0.2);

    g.clear();
    g.beginFill(0);
    g.drawCircle(0, 0, 1000);
    // Every edge's midpoint lies within a quarter pixel of the circle.
    for (const auto& b : g.batches()) {
        for (std::size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
            // Each triangle's second and third vertices are read as one rim edge. A chord's
            // midpoint sits inside the circle by r·(1 − cos(θ/2)); keeping that under 0.25 at r =
            // 1000 needs θ under about 0.045 rad, at least 141 segments.
            const Vertex &p = b.vertices[i + 1], &q = b.vertices[i + 2];
            double mid = std::hypot((p.x + q.x) / 2, (p.y + q.y) / 2);
            ASSERT_GT(mid, 1000 - 0.25);
        }
    }
}

TEST(Graphics, RepeatedBitmapFillsAreCutIntoCellsWithTextureCoordinatesInRange) {
    auto bitmap = std::make_shared<BitmapData>(8, 8);
    for (bool repeat : {true, false}) {
        Graphics g;
        g.beginBitmapFill(bitmap, nullptr, repeat);
        // The rectangle spans x −4..16 and y 0..8, area 160. With an 8-pixel image it crosses the
        // cell edges x = 0 and x = 8.
        g.drawRect(-4, 0, 20, 8);
        g.endFill();
        ASSERT_EQ(g.batches().size(), 1u);
        EXPECT_EQ(g.batches()[0].texture, bitmap);
        double area = 0;
        const auto& v = g.batches()[0].vertices;
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            area += std::abs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) -
                             (v[i + 1].y - v[i].y) * (v[i + 2].x - v[i].x)) / 2;
        }
        EXPECT_NEAR(area, 160, 1e-3);
        for (const Vertex& x : v) {
            // Texture coordinates must stay within 0..1, with or without repeating.
            EXPECT_TRUE(x.u >= 0 && x.u <= 1 && x.v >= 0 && x.v <= 1);
        }
        if (repeat) {
            // The texture starts again at the cell edge x = 8.
            bool found = std::any_of(v.begin(), v.end(),
                                     [](const Vertex& x) { return std::abs(x.x - 8) < 1e-4 && x.u < 1e-4; });
            EXPECT_TRUE(found);
        }
    }
}

struct Corner {
    float x, y;
};

// Collects every vertex position, batch after batch, in order.
std::vector<Corner> corners(const Graphics& g) {
    std::vector<Corner> out;
    for (const auto& b : g.batches()) {
        for (const Vertex& v : b.vertices) out.push_back({v.x, v.y});
    }
    return out;
}

TEST(Tilesheet, ScaleRotationAndOriginPlaceTheTile) {
    auto image = std::make_shared<BitmapData>(16, 16);
    Tilesheet sheet(image);
    Graphics g;
    // A 4 × 2 tile, origin (4, 0), scale 2, turned a quarter clockwise, placed at (10, 10):
    // (px, py) → (10 − 2·py, 10 + 2·(px − 4)).
    sheet.drawTiles(g, {10, 10, 0, 0, 4, 2, 4, 0, 2, std::numbers::pi / 2}, false,
                    Tilesheet::TILE_RECT | Tilesheet::TILE_ORIGIN | Tilesheet::TILE_SCALE | Tilesheet::TILE_ROTATION);
    auto c = corners(g);
    ASSERT_EQ(c.size(), 6u);
    EXPECT_NEAR(c[0].x, 10, 1e-4); // (0, 0)
    EXPECT_NEAR(c[0].y, 2, 1e-4);
    EXPECT_NEAR(c[2].x, 6, 1e-4); // (4, 2)
    EXPECT_NEAR(c[2].y, 10, 1e-4);
    const Vertex& uv = g.batches()[0].vertices[2];
    // u and v are pixel positions over the 16-pixel image: 4/16 and 2/16.
    EXPECT_FLOAT_EQ(uv.u, 4 / 16.0f);
    EXPECT_FLOAT_EQ(uv.v, 2 / 16.0f);
}

TEST(Tilesheet, BadRecordsAreSkippedAndRectanglesClampedToTheTexture) {
    auto image = std::make_shared<BitmapData>(8, 8);
    Tilesheet sheet(image);
    Graphics g;
    double nan = std::numeric_limits<double>::quiet_NaN();
    // The first record has a NaN x and is dropped. The second asks for (4, 4, 16, 16) from an 8×8
    // image, which is clamped so that u and v stay within 0..1.
    sheet.drawTiles(g, {nan, 0, 0, 0, 8, 8, 0, 0, 4, 4, 16, 16}, false, Tilesheet::TILE_RECT);
    ASSERT_EQ(g.batches().size(), 1u);
    const auto& v = g.batches()[0].vertices;
    ASSERT_EQ(v.size(), 6u); // the NaN tile is gone
    for (const Vertex& x : v) EXPECT_TRUE(x.u >= 0 && x.u <= 1 && x.v >= 0 && x.v <= 1);
    // Unknown tile ids draw nothing; a disposed sheet image draws nothing.
    Graphics h;
    // With no flags, a record is x, y and a tile id. No tile was added to this sheet, so ids 3 and
    // −1 are both unknown.
    sheet.drawTiles(h, {0, 0, 3, 0, 0, -1}, false, 0);
    EXPECT_EQ(vertexCount(h), 0u);
    image->dispose();
    // The same valid record now draws nothing, because the image was disposed.
    sheet.drawTiles(h, {0, 0, 0, 0, 8, 8}, false, Tilesheet::TILE_RECT);
    EXPECT_EQ(vertexCount(h), 0u);
}

} // namespace
