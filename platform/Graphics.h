// Retained vector drawing of a sprite, and batched tile drawing from a texture sheet. Commands stay
// in the sprite's drawing, shown at every render, until clear().
#pragma once

#include "platform/BitmapData.h"
#include "platform/Geom.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

enum class LineScaleMode { NORMAL, NONE, VERTICAL, HORIZONTAL };
enum class CapsStyle { ROUND, NONE, SQUARE };
enum class JointStyle { ROUND, MITER, BEVEL };

class Tilesheet;

/// One textured, coloured vertex of the triangles a drawing is made of, in the sprite's local space.
struct Vertex {
    float x, y;           ///< position
    float u, v;           ///< texture coordinates, 0…1
    float r, g, b, a;     ///< colour multipliers, 0…1
};

/// An allocator whose vectors leave new elements default-initialised when they grow: vertices are
/// written right after, and zeroing them first would only cost time (tiles write every vertex of
/// every frame).
template <typename T> struct UninitialisedAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// Triangles, three vertices each.
using VertexList = std::vector<Vertex, UninitialisedAllocator<Vertex>>;

/// A run of triangles that share one texture (or none), one blend mode and one smoothing setting.
struct DrawBatch {
    std::shared_ptr<BitmapData> texture; ///< null for untextured (solid colour) triangles
    BlendMode blend = BlendMode::NORMAL;
    bool smooth = false;
    VertexList vertices;                 ///< triangles, three vertices each
};

class Graphics {
public:
    Graphics() = default;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    /// Removes every command and resets the fill and line styles.
    void clear();
    /// Starts a solid fill of 0xRRGGBB at alpha; shapes drawn until endFill are filled.
    void beginFill(std::uint32_t color, double alpha = 1);
    /// Starts a bitmap fill: the bitmap, placed by matrix, tiled when repeat is set.
    void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix* matrix = nullptr, bool repeat = true,
                         bool smooth = false);
    /// Closes the current path and ends the fill.
    void endFill();
    /// Sets the line style; a NaN thickness turns lines off. A thickness of 0 draws hairlines.
    void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), std::uint32_t color = 0,
                   double alpha = 1, bool pixelHinting = false, LineScaleMode scaleMode = LineScaleMode::NORMAL,
                   CapsStyle caps = CapsStyle::ROUND, JointStyle joints = JointStyle::ROUND,
                   double miterLimit = 3);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    /// A quadratic Bézier curve to (anchorX, anchorY) with control point (controlX, controlY).
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void drawRect(double x, double y, double width, double height);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);

    /// Appends tile records (see Tilesheet::drawTiles); used by Tilesheet.
    void appendTiles(const Tilesheet& sheet, const double* data, std::size_t count, bool smooth, int flags);

    /// The drawing as triangle batches, in drawing order, in local coordinates.
    const std::vector<DrawBatch>& batches() const;
    /// Bounds of everything drawn, in local coordinates (empty when nothing is drawn).
    Rectangle bounds() const;
    /// Rises with every change of the drawing.
    std::uint64_t version() const { return _version; }

private:
    // Path and style state is kept here; finished shapes are triangulated into _batches at once. A path
    // still open (a fill not yet ended, a line still being drawn) is shown through a preview built on
    // demand, so that a drawing reads the same whether or not its last fill was ended.
    struct FillStyle {
        bool on = false;
        float r = 0, g = 0, b = 0, a = 1;
        std::shared_ptr<BitmapData> bitmap; // set for bitmap fills
        Matrix matrix;                      // bitmap space → local space
        bool repeat = true;
        bool smooth = false;
    };
    struct LineStyle {
        bool on = false;
        double thickness = 0;
        float r = 0, g = 0, b = 0, a = 1;
        LineScaleMode scaleMode = LineScaleMode::NORMAL;
        CapsStyle caps = CapsStyle::ROUND;
        JointStyle joints = JointStyle::ROUND;
        double miterLimit = 3;
    };

    void changed() { ++_version; }
    void finishLine(bool closed);
    void finishFillSubpath();
    void flushPendingStrokes();
    void addClosedShape(const std::vector<Point>& outline);
    void fillPolygon(std::vector<DrawBatch>& out, const std::vector<Point>& outline,
                     std::vector<VertexList>* spare) const;
    void strokePolyline(VertexList& out, const std::vector<Point>& points, bool closed) const;
    void lineToPoint(const Point& p);
    bool hasOpenPath() const;
    DrawBatch& tileBatch(const std::shared_ptr<BitmapData>& texture, BlendMode blend, bool smooth);

    FillStyle _fill;
    LineStyle _line;
    Point _pen;
    std::vector<Point> _fillPath;          // the open subpath of the current fill
    std::vector<Point> _linePath;          // the open polyline of the current line style
    VertexList _pendingStrokes;            // strokes made while a fill is open; drawn above that fill
    std::vector<DrawBatch> _batches;
    std::vector<VertexList> _spare;          // vertex storage kept across clear() for reuse
    mutable std::vector<DrawBatch> _preview;
    mutable std::uint64_t _previewVersion = ~std::uint64_t(0);
    mutable Rectangle _bounds;
    mutable std::uint64_t _boundsVersion = ~std::uint64_t(0);
    std::uint64_t _version = 0;
};

/// A texture drawn in batches of tiles. Each tile record is a flat run of doubles whose layout the
/// flags decide: x, y, [tile id | rect x, y, w, h], [origin x, y], [scale], [rotation], [a, b, c, d],
/// [red, green, blue], [alpha].
class Tilesheet {
public:
    static constexpr int TILE_SCALE = 0x0001;
    static constexpr int TILE_ROTATION = 0x0002;
    static constexpr int TILE_RGB = 0x0004;
    static constexpr int TILE_ALPHA = 0x0008;
    static constexpr int TILE_TRANS_2x2 = 0x0010;
    static constexpr int TILE_RECT = 0x0020;
    static constexpr int TILE_ORIGIN = 0x0040;
    static constexpr int TILE_BLEND_NORMAL = 0x00000000;
    static constexpr int TILE_BLEND_ADD = 0x00010000;
    static constexpr int TILE_BLEND_MULTIPLY = 0x00020000;
    static constexpr int TILE_BLEND_SCREEN = 0x00040000;

    explicit Tilesheet(std::shared_ptr<BitmapData> image);

    /// Registers a tile rectangle (with an optional centre) and returns its id.
    int addTileRect(const Rectangle& rect, const Point* centerPoint = nullptr);
    /// Appends the first count numbers of data (all when count < 0) as tile records laid out by
    /// flags to graphics, drawn with smoothing when smooth is set. Incomplete trailing records are
    /// ignored.
    void drawTiles(Graphics& graphics, const std::vector<double>& data, bool smooth = false, int flags = 0,
                   int count = -1) const;

    const std::shared_ptr<BitmapData>& image() const { return _image; }
    const std::vector<Rectangle>& tileRects() const { return _rects; }
    const std::vector<Point>& tileCenters() const { return _centers; }

private:
    std::shared_ptr<BitmapData> _image;
    std::vector<Rectangle> _rects;
    std::vector<Point> _centers;
};

} // namespace platform
