// Vector drawing turned into triangles as soon as a shape is complete: fills are triangulated by ear
// clipping, lines become quads with joints and caps, curves and ellipses become polylines fine enough to
// look smooth. The renderer only ever sees DrawBatch runs.
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// How far a polyline standing in for a curve may stray from it, in local units.
constexpr double CURVE_TOLERANCE = 0.1;
// Cap on the segments of any one arc, ellipse or quadratic curve; arcSegments clamps to it and
// curveTo takes the smaller of it and its own count.
constexpr int MAX_CURVE_SEGMENTS = 2048;
// A bitmap fill repeated over more cells than this is drawn clamped instead: the geometry would explode.
constexpr long MAX_REPEAT_CELLS = 4096;

// A colour as four floats in 0…1, the form every Vertex carries.
struct Rgba {
    float r, g, b, a;
};

// The top byte of color is ignored and only 0xRRGGBB is read. A NaN alpha counts as 1 and any
// other alpha is clamped to 0…1. Example: 0xFF8000 with alpha 2 gives r 1, g 128/255 ≈ 0.502, b 0,
// a 1.
Rgba rgbaOf(std::uint32_t color, double alpha) {
    float a = static_cast<float>(std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0));
    return {static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
            static_cast<float>(color & 0xFF) / 255.0f, a};
}

// Solid fills and strokes leave u and v at 0. Positions are narrowed from double to float here.
void pushVertex(VertexList& out, const Point& p, const Rgba& c, float u = 0, float v = 0) {
    out.push_back(Vertex{static_cast<float>(p.x), static_cast<float>(p.y), u, v, c.r, c.g, c.b, c.a});
}

void pushTriangle(VertexList& out, const Point& a, const Point& b, const Point& c, const Rgba& col) {
    pushVertex(out, a, col);
    pushVertex(out, b, col);
    pushVertex(out, c, col);
}

// Twice the signed area of triangle o, a, b. Its sign tells which side of the line o→a the point b
// lies on, and it is zero when the three points are collinear.
double cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Used to drop NaN and infinite points before triangulating or stroking.
bool finitePoint(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Segments for an arc of the given radius and sweep so that the chord error stays within tolerance.
int arcSegments(double radius, double sweep) {
    // A radius at or below the tolerance, or a NaN radius (the negated comparison catches it),
    // falls back to one segment per quarter turn and at least 3. A full circle gives 2π/(π/4) = 8.
    if (!(radius > CURVE_TOLERANCE)) return std::max(3, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 4))));
    // The angle per segment whose chord sags exactly CURVE_TOLERANCE, since the sag is r·(1 −
    // cos(step/2)). Example: radius 10 gives acos(0.99) ≈ 0.1415, so step ≈ 0.283 and a full turn
    // needs ceil(22.2) = 23 segments.
    double step = 2 * std::acos(1 - CURVE_TOLERANCE / radius);
    double n = std::ceil(sweep / step);
    return static_cast<int>(std::clamp(n, 3.0, static_cast<double>(MAX_CURVE_SEGMENTS)));
}

// A fan of triangles covering the disc around c.
void pushDisc(VertexList& out, const Point& c, double radius, const Rgba& col) {
    // At least 8 segments, so even a tiny dot reads as round.
    int n = std::max(8, arcSegments(radius, 2 * std::numbers::pi));
    Point prev(c.x + radius, c.y);
    // The last point, at i = n, comes back to angle 2π, which closes the fan on its first edge.
    for (int i = 1; i <= n; ++i) {
        double t = 2 * std::numbers::pi * i / n;
        Point next(c.x + radius * std::cos(t), c.y + radius * std::sin(t));
        pushTriangle(out, c, prev, next, col);
        prev = next;
    }
}

// Drops repeated points (and a closing point equal to the first): they make zero-area ears.
std::vector<Point> cleanOutline(const std::vector<Point>& outline) {
    std::vector<Point> pts;
    pts.reserve(outline.size());
    for (const Point& p : outline) {
        // Non-finite points are dropped without a trace, so the outline simply skips them.
        if (!finitePoint(p)) continue;
        if (pts.empty() || pts.back() != p) pts.push_back(p);
    }
    while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    return pts;
}

// Counts a point on an edge or a vertex as inside, so a vertex touching a candidate ear blocks it.
// Because only mixed signs mean outside, the test works for either winding.
bool pointInTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
    double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNeg && hasPos);
}

// Triangulates a simple polygon by ear clipping into index triples. Self-intersecting outlines get
// whatever ears exist, then a fan of the rest, which is what such shapes deserve without even-odd rules.
std::vector<int> triangulate(const std::vector<Point>& pts) {
    std::vector<int> tris;
    int n = static_cast<int>(pts.size());
    if (n < 3) return tris;
    double area = 0;
    // Shoelace sum measured from the origin: twice the polygon's signed area, whose sign gives the
    // winding.
    for (int i = 0; i < n; ++i) area += cross(Point(), pts[i], pts[(i + 1) % n]);
    // Collinear or zero-area outlines yield no triangles at all.
    if (std::abs(area) < 1e-12) return tris;
    // orient makes the convexity and ear tests work the same for clockwise and anticlockwise
    // outlines.
    double orient = area > 0 ? 1 : -1;

    bool convex = true;
    // Convex when no turn goes against the winding; collinear turns (a cross product of zero) are
    // allowed.
    for (int i = 0; i < n && convex; ++i) {
        if (cross(pts[i], pts[(i + 1) % n], pts[(i + 2) % n]) * orient < 0) convex = false;
    }
    tris.reserve(static_cast<std::size_t>(n - 2) * 3);
    if (convex) {
        // A convex outline is fanned from vertex 0. Example: a square of 4 points gives {0,1,2}
        // and {0,2,3}.
        for (int i = 1; i + 1 < n; ++i) tris.insert(tris.end(), {0, i, i + 1});
        return tris;
    }

    // idx holds the vertices not yet clipped, in outline order.
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = i;
    // guard counts consecutive failed candidates and is reset by every ear clipped.
    std::size_t guard = 0;
    std::size_t i = 0;
    while (idx.size() > 3) {
        std::size_t m = idx.size();
        // The candidate ear is b, between its current neighbours a and c in the remaining ring.
        int a = idx[(i + m - 1) % m], b = idx[i % m], c = idx[(i + 1) % m];
        // A reflex or collinear corner can never be an ear.
        bool ear = cross(pts[a], pts[b], pts[c]) * orient > 0;
        for (std::size_t k = 0; ear && k < m; ++k) {
            int p = idx[k];
            if (p == a || p == b || p == c) continue;
            if (pointInTriangle(pts[p], pts[a], pts[b], pts[c])) ear = false;
        }
        if (ear) {
            tris.insert(tris.end(), {a, b, c});
            // Removing b leaves c at position i, so the search goes on from the ear's successor.
            // When b was the last element, i wraps to 0.
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i % m));
            guard = 0;
            if (i >= idx.size()) i = 0;
        } else {
            i = (i + 1) % m;
            // More failures than vertices means a whole pass found no ear.
            if (++guard > m) break; // no ear left: not a simple polygon
        }
    }
    // Normally exactly three vertices are left and this emits the last triangle. After a break it
    // fans whatever remains, and those triangles may overlap.
    for (std::size_t k = 1; k + 1 < idx.size(); ++k) tris.insert(tris.end(), {idx[0], idx[k], idx[k + 1]});
    return tris;
}

// Appends to the last batch only when texture (compared as the same shared object), blend and
// smoothing all match; otherwise it opens a new batch. A non-null spare lends the new batch
// storage kept by clear(), emptied but with its capacity.
DrawBatch& batchIn(std::vector<DrawBatch>& out, const std::shared_ptr<BitmapData>& texture, BlendMode blend,
                   bool smooth, std::vector<VertexList>* spare) {
    if (!texture) smooth = false; // smoothing means nothing without a texture; let solid runs merge
    if (!out.empty()) {
        DrawBatch& last = out.back();
        if (last.texture == texture && last.blend == blend && last.smooth == smooth) return last;
    }
    DrawBatch& batch = out.emplace_back();
    batch.texture = texture;
    batch.blend = blend;
    batch.smooth = smooth;
    if (spare && !spare->empty()) {
        batch.vertices = std::move(spare->back());
        spare->pop_back();
        batch.vertices.clear();
    }
    return batch;
}

// Clips a convex polygon to the half plane where coordinate axis (0: x, 1: y) is >= bound (keepAbove)
// or <= bound.
std::vector<Point> clipAxis(const std::vector<Point>& poly, int axis, double bound, bool keepAbove) {
    // One edge of a Sutherland–Hodgman clip: inside vertices are kept, and a crossing point is
    // added on every edge that crosses the bound. An empty polygon gives an empty result.
    std::vector<Point> out;
    auto inside = [&](const Point& p) {
        double v = axis == 0 ? p.x : p.y;
        return keepAbove ? v >= bound : v <= bound;
    };
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % poly.size()];
        bool ina = inside(a), inb = inside(b);
        if (ina) out.push_back(a);
        if (ina != inb) {
            double va = axis == 0 ? a.x : a.y, vb = axis == 0 ? b.x : b.y;
            // ina != inb puts va and vb on opposite sides of bound, so vb − va is never zero and t
            // lies in 0…1.
            double t = (bound - va) / (vb - va);
            out.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
    }
    return out;
}

} // namespace

// Vertex storage is parked in _spare for reuse. Walking in reverse leaves the first batch's
// storage at the back, so the first batch made afterwards gets it back. changed() makes the
// preview and bounds caches rebuild.
void Graphics::clear() {
    for (auto it = _batches.rbegin(); it != _batches.rend(); ++it) {
        if (it->vertices.capacity() > 0) _spare.push_back(std::move(it->vertices));
    }
    _batches.clear();
    _fill = FillStyle();
    _line = LineStyle();
    _pen = Point();
    _fillPath.clear();
    _linePath.clear();
    _pendingStrokes.clear();
    changed();
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
    // An open fill is ended while _fill still holds its style, because fillPolygon reads _fill.
    // Only then is the new style set.
    if (_fill.on) endFill();
    finishLine(false);
    Rgba c = rgbaOf(color, alpha);
    // Starting from a fresh FillStyle drops any bitmap, matrix or repeat setting from an earlier
    // bitmap fill.
    _fill = FillStyle();
    _fill.on = true;
    _fill.r = c.r;
    _fill.g = c.g;
    _fill.b = c.b;
    _fill.a = c.a;
    changed();
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix* matrix, bool repeat, bool smooth) {
    if (_fill.on) endFill();
    finishLine(false);
    _fill = FillStyle();
    _fill.on = true;
    // An opaque white multiplier, so the bitmap shows its own colours.
    _fill.r = _fill.g = _fill.b = _fill.a = 1;
    _fill.bitmap = std::move(bitmap);
    if (matrix) _fill.matrix = *matrix;
    _fill.repeat = repeat;
    _fill.smooth = smooth;
    changed();
}

void Graphics::endFill() {
    if (!_fill.on) return;
    // An unclosed fill is closed by a straight edge, which the current line style strokes as well.
    if (_fillPath.size() >= 2 && _fillPath.front() != _fillPath.back()) {
        Point first = _fillPath.front();
        if (_line.on && !_linePath.empty()) {
            bool closes = _linePath.front() == first;
            _linePath.push_back(first);
            finishLine(closes);
        }
        _pen = first;
    }
    // Order matters: the fill is triangulated first, then the last line is stroked, then the
    // strokes held back while the fill was open are appended. Strokes therefore always land after,
    // and so above, the fill they were drawn with.
    finishFillSubpath();
    finishLine(false);
    flushPendingStrokes();
    _fill.on = false;
    // Releases the fill's reference to its bitmap.
    _fill.bitmap.reset();
    changed();
}

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha, bool pixelHinting,
                         LineScaleMode scaleMode, CapsStyle caps, JointStyle joints, double miterLimit) {
    (void)pixelHinting; // lines are not anti-aliased, so there is nothing to hint
    // The open line is stroked with the old style before _line is replaced, since strokePolyline
    // reads _line.
    finishLine(false);
    _line = LineStyle();
    // A NaN thickness leaves _line at its default, which is off.
    if (!std::isnan(thickness)) {
        Rgba c = rgbaOf(color, alpha);
        _line.on = true;
        // A negative thickness becomes 0, which strokePolyline draws one pixel wide.
        _line.thickness = std::max(0.0, thickness);
        _line.r = c.r;
        _line.g = c.g;
        _line.b = c.b;
        _line.a = c.a;
        _line.scaleMode = scaleMode;
        _line.caps = caps;
        _line.joints = joints;
        _line.miterLimit = miterLimit;
    }
    changed();
}

void Graphics::moveTo(double x, double y) {
    // The fill subpath is triangulated as it stands; triangulation closes it implicitly. The line
    // is left open and gets no closing edge.
    finishFillSubpath();
    finishLine(false);
    _pen = Point(x, y);
    changed();
}

void Graphics::lineToPoint(const Point& p) {
    // The first segment of each path starts it at the pen. With neither fill nor line on, only the
    // pen moves. No changed() is called here, so callers bump the version once per command.
    if (_fill.on) {
        if (_fillPath.empty()) _fillPath.push_back(_pen);
        _fillPath.push_back(p);
    }
    if (_line.on) {
        if (_linePath.empty()) _linePath.push_back(_pen);
        _linePath.push_back(p);
    }
    _pen = p;
}

void Graphics::lineTo(double x, double y) {
    lineToPoint(Point(x, y));
    changed();
}

void Graphics::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
    Point p0 = _pen, c(controlX, controlY), p1(anchorX, anchorY);
    // The control polygon's length bounds the curve's; a quadratic's deviation from its chord falls with
    // the square of the segment count.
    double deviation = std::hypot(p0.x - 2 * c.x + p1.x, p0.y - 2 * c.y + p1.y) / 4;
    int n = 1;
    if (std::isfinite(deviation) && deviation > CURVE_TOLERANCE) {
        // The maximum distance of a quadratic from its chord is |p0 − 2c + p1| / 4, and it shrinks
        // with the square of the segment count. Example: p0 (0,0), c (50,100), p1 (100,0) gives
        // 200/4 = 50, so n = ceil(√500) = 23. A NaN or infinite deviation draws one straight
        // segment.
        n = static_cast<int>(std::min<double>(MAX_CURVE_SEGMENTS, std::ceil(std::sqrt(deviation / CURVE_TOLERANCE))));
    }
    for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        // Bernstein form of the quadratic; at i = n, u is 0, so the last point is exactly the
        // anchor.
        lineToPoint(Point(u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y));
    }
    changed();
}

void Graphics::drawRect(double x, double y, double width, double height) {
    // A negative width or height only reverses the winding, which triangulate accepts.
    addClosedShape({Point(x, y), Point(x + width, y), Point(x + width, y + height), Point(x, y + height)});
}

void Graphics::drawCircle(double x, double y, double radius) {
    drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius);
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
    double rx = width / 2, ry = height / 2;
    double cx = x + rx, cy = y + ry;
    // Segments come from the larger radius, with at least 16. Example: a circle of radius 10 gives
    // arcSegments 23, so 23 points. The outline is left unclosed; closing is implied.
    int n = std::max(16, arcSegments(std::max(std::abs(rx), std::abs(ry)), 2 * std::numbers::pi));
    std::vector<Point> outline;
    outline.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = 2 * std::numbers::pi * i / n;
        outline.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t));
    }
    addClosedShape(outline);
}

void Graphics::addClosedShape(const std::vector<Point>& outline) {
    // Open paths are finished first so that they keep their place before this shape in drawing
    // order.
    finishFillSubpath();
    finishLine(false);
    if (_fill.on) fillPolygon(_batches, outline, &_spare);
    if (_line.on) {
        if (_fill.on) {
            // While a fill is open, the outline's stroke waits in _pendingStrokes so that it ends
            // up above every triangle of that fill.
            strokePolyline(_pendingStrokes, outline, true);
        } else {
            strokePolyline(batchIn(_batches, nullptr, BlendMode::NORMAL, false, &_spare).vertices, outline, true);
        }
    }
    // The pen is left at the outline's first point.
    _pen = outline.empty() ? _pen : outline.front();
    changed();
}

void Graphics::finishFillSubpath() {
    // A subpath of fewer than three points fills nothing and is simply discarded.
    if (_fillPath.size() >= 3) fillPolygon(_batches, _fillPath, &_spare);
    _fillPath.clear();
}

void Graphics::finishLine(bool closed) {
    if (_linePath.size() >= 2) {
        if (_fill.on) {
            // With a fill open, the stroke is held back until endFill; otherwise it goes straight
            // into a solid batch.
            strokePolyline(_pendingStrokes, _linePath, closed);
        } else {
            strokePolyline(batchIn(_batches, nullptr, BlendMode::NORMAL, false, &_spare).vertices, _linePath, closed);
        }
    }
    _linePath.clear();
}

void Graphics::flushPendingStrokes() {
    if (_pendingStrokes.empty()) return;
    auto& vertices = batchIn(_batches, nullptr, BlendMode::NORMAL, false, &_spare).vertices;
    vertices.insert(vertices.end(), _pendingStrokes.begin(), _pendingStrokes.end());
    _pendingStrokes.clear();
}

void Graphics::fillPolygon(std::vector<DrawBatch>& out, const std::vector<Point>& outline,
                           std::vector<VertexList>* spare) const {
    // const and writing to out, so batches() can build its preview with it without touching
    // _batches.
    std::vector<Point> pts = cleanOutline(outline);
    std::vector<int> tris = triangulate(pts);
    if (tris.empty()) return;
    Rgba col{_fill.r, _fill.g, _fill.b, _fill.a};
    if (!_fill.bitmap) {
        auto& vertices = batchIn(out, nullptr, BlendMode::NORMAL, false, spare).vertices;
        for (int i : tris) pushVertex(vertices, pts[static_cast<std::size_t>(i)], col);
        return;
    }
    const BitmapData& bmp = *_fill.bitmap;
    // A disposed or empty bitmap draws nothing, even though the outline was already triangulated.
    if (bmp.disposed() || bmp.width() <= 0 || bmp.height() <= 0) return;
    auto& vertices = batchIn(out, _fill.bitmap, BlendMode::NORMAL, _fill.smooth, spare).vertices;
    double w = bmp.width(), h = bmp.height();
    Matrix toBitmap = _fill.matrix;
    // The inverse matrix takes local points into bitmap pixels, where cells and texture
    // coordinates are measured.
    toBitmap.invert();
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        std::vector<Point> tri;
        for (int k = 0; k < 3; ++k) tri.push_back(toBitmap.transformPoint(pts[static_cast<std::size_t>(tris[t + k])]));
        double minX = std::min({tri[0].x, tri[1].x, tri[2].x}), maxX = std::max({tri[0].x, tri[1].x, tri[2].x});
        double minY = std::min({tri[0].y, tri[1].y, tri[2].y}), maxY = std::max({tri[0].y, tri[1].y, tri[2].y});
        // Cells touched by the triangle's box. Example: x from 0 to 250 on a bitmap 100 wide gives
        // columns 0 to ceil(2.5) = 3, three columns. A box ending at exactly 200 gives 2, two
        // columns.
        long c0 = static_cast<long>(std::floor(minX / w)), c1 = static_cast<long>(std::ceil(maxX / w));
        long r0 = static_cast<long>(std::floor(minY / h)), r1 = static_cast<long>(std::ceil(maxY / h));
        bool split = _fill.repeat && (c1 - c0) * (r1 - r0) <= MAX_REPEAT_CELLS;
        if (!split) {
            // Without repetition the edge pixels stretch outwards, as a clamped texture does.
            for (const Point& p : tri) {
                float u = static_cast<float>(std::clamp(p.x / w, 0.0, 1.0));
                float v = static_cast<float>(std::clamp(p.y / h, 0.0, 1.0));
                // Positions are mapped back through the matrix into local space.
                pushVertex(vertices, _fill.matrix.transformPoint(p), col, u, v);
            }
            continue;
        }
        // Textures are not repeated by the renderer, so the triangle is cut along the bitmap's cells.
        for (long r = r0; r < r1; ++r) {
            for (long c = c0; c < c1; ++c) {
                double x0 = c * w, y0 = r * h;
                // The triangle is clipped to cell [x0, x0+w] × [y0, y0+h]. A cell it does not
                // reach clips to fewer than three points and emits nothing.
                std::vector<Point> poly = clipAxis(tri, 0, x0, true);
                poly = clipAxis(poly, 0, x0 + w, false);
                poly = clipAxis(poly, 1, y0, true);
                poly = clipAxis(poly, 1, y0 + h, false);
                for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
                    for (const Point& p : {poly[0], poly[k], poly[k + 1]}) {
                        // u and v are taken from the cell's corner, so each cell samples the whole
                        // bitmap. The clamp absorbs rounding at cell edges.
                        float u = static_cast<float>(std::clamp((p.x - x0) / w, 0.0, 1.0));
                        float v = static_cast<float>(std::clamp((p.y - y0) / h, 0.0, 1.0));
                        pushVertex(vertices, _fill.matrix.transformPoint(p), col, u, v);
                    }
                }
            }
        }
    }
}

void Graphics::strokePolyline(VertexList& out, const std::vector<Point>& points, bool closed) const {
    std::vector<Point> pts = cleanOutline(points);
    // A path whose raw points end where they began is stroked as a loop, although cleanOutline
    // removes that closing point.
    bool loop = closed || (points.size() > 2 && points.front() == points.back());
    if (pts.size() < 2) {
        // A path of distinct points that all collapse onto one point draws a dot, but only with
        // round caps.
        if (pts.size() == 1 && points.size() >= 2 && _line.caps == CapsStyle::ROUND) {
            pushDisc(out, pts[0], std::max(_line.thickness, 1.0) / 2, Rgba{_line.r, _line.g, _line.b, _line.a});
        }
        return;
    }
    // Two points cannot form a loop; looping would stroke the same segment twice.
    if (pts.size() == 2) loop = false;
    Rgba col{_line.r, _line.g, _line.b, _line.a};
    // Hairlines (thickness 0) and thinner lines are drawn one pixel wide: there is no anti-aliasing to
    // show anything thinner.
    double half = std::max(_line.thickness, 1.0) / 2;
    std::size_t n = pts.size();
    // A loop adds the closing segment from the last point back to the first.
    std::size_t segments = loop ? n : n - 1;

    // The length is never zero, because cleanOutline removed consecutive duplicates and a closing
    // point equal to the first.
    auto dirOf = [&](std::size_t i) {
        const Point& a = pts[i % n];
        const Point& b = pts[(i + 1) % n];
        double len = std::hypot(b.x - a.x, b.y - a.y);
        return Point((b.x - a.x) / len, (b.y - a.y) / len);
    };

    for (std::size_t i = 0; i < segments; ++i) {
        Point a = pts[i], b = pts[(i + 1) % n];
        Point d = dirOf(i);
        if (!loop && _line.caps == CapsStyle::SQUARE) {
            // Square caps lengthen the first and last segments by half the thickness.
            if (i == 0) a.offset(-d.x * half, -d.y * half);
            if (i + 1 == segments) b.offset(d.x * half, d.y * half);
        }
        // Example: the segment (0,0)–(10,0) at thickness 4 has half 2 and nrm (0,2), so the quad
        // is (0,2), (10,2), (10,−2), (0,−2).
        Point nrm(-d.y * half, d.x * half);
        Point a0(a.x + nrm.x, a.y + nrm.y), a1(a.x - nrm.x, a.y - nrm.y);
        Point b0(b.x + nrm.x, b.y + nrm.y), b1(b.x - nrm.x, b.y - nrm.y);
        pushTriangle(out, a0, b0, b1, col);
        pushTriangle(out, a0, b1, a1, col);
    }

    // Joints fill the wedge between consecutive segments at every inner vertex (every vertex of a loop).
    std::size_t firstJoint = loop ? 0 : 1;
    std::size_t lastJoint = loop ? n : n - 1;
    for (std::size_t j = firstJoint; j < lastJoint; ++j) {
        const Point& p = pts[j];
        Point d0 = dirOf((j + n - 1) % n), d1 = dirOf(j);
        double turn = d0.x * d1.y - d0.y * d1.x;
        double dot = d0.x * d1.x + d0.y * d1.y;
        // A straight continuation needs no joint. A full reversal (turn 0, dot < 0) still gets
        // one.
        if (std::abs(turn) < 1e-9 && dot > 0) continue;
        if (_line.joints == JointStyle::ROUND) {
            pushDisc(out, p, half, col);
            continue;
        }
        // The outer side of the turn is where the segments' quads leave a gap.
        double side = turn > 0 ? -1 : 1;
        Point n0(-d0.y * half * side, d0.x * half * side), n1(-d1.y * half * side, d1.x * half * side);
        Point e0(p.x + n0.x, p.y + n0.y), e1(p.x + n1.x, p.y + n1.y);
        // This bevel triangle covers the outer gap between the two quads' corners. BEVEL stops
        // here; MITER adds a tip.
        pushTriangle(out, p, e0, e1, col);
        if (_line.joints == JointStyle::MITER) {
            Point m(n0.x + n1.x, n0.y + n1.y);
            double mlen = std::hypot(m.x, m.y);
            if (mlen < 1e-12) continue;
            // m points along the bisector of the two offsets, and cosHalf is the cosine between it
            // and either offset.
            double cosHalf = (m.x * n0.x + m.y * n0.y) / (mlen * half);
            // 1/cosHalf is the miter's reach over half the thickness. Example: a right-angle turn
            // gives 1/cos45° ≈ 1.414, which is within the default limit of 3, so the tip is drawn.
            // A turn sharper than the limit keeps only the bevel.
            if (cosHalf <= 0 || 1 / cosHalf > _line.miterLimit) continue;
            double reach = half / cosHalf;
            Point tip(p.x + m.x / mlen * reach, p.y + m.y / mlen * reach);
            pushTriangle(out, e0, tip, e1, col);
        }
    }

    // Round caps are discs on both open ends. Their halves overlap the segment quads.
    if (!loop && _line.caps == CapsStyle::ROUND) {
        pushDisc(out, pts.front(), half, col);
        pushDisc(out, pts.back(), half, col);
    }
}

DrawBatch& Graphics::tileBatch(const std::shared_ptr<BitmapData>& texture, BlendMode blend, bool smooth) {
    // The version rises before the batch is handed out, because the caller writes vertices into it
    // afterwards.
    changed();
    return batchIn(_batches, texture, blend, smooth, &_spare);
}

bool Graphics::hasOpenPath() const {
    // True when the preview would differ from _batches.
    return _fillPath.size() >= 3 || _linePath.size() >= 2 || !_pendingStrokes.empty();
}

const std::vector<DrawBatch>& Graphics::batches() const {
    if (!hasOpenPath()) return _batches;
    // The preview is rebuilt only when the version has moved. It is a copy of _batches plus the
    // open fill, then the held-back strokes, then the open line stroked unclosed. This matches the
    // order endFill would produce.
    if (_previewVersion != _version) {
        _preview = _batches;
        if (_fillPath.size() >= 3) {
            fillPolygon(_preview, _fillPath, nullptr);
        }
        VertexList strokes = _pendingStrokes;
        if (_linePath.size() >= 2) strokePolyline(strokes, _linePath, false);
        if (!strokes.empty()) {
            // A null spare keeps the preview from taking the storage parked for _batches.
            auto& vertices = batchIn(_preview, nullptr, BlendMode::NORMAL, false, nullptr).vertices;
            vertices.insert(vertices.end(), strokes.begin(), strokes.end());
        }
        _previewVersion = _version;
    }
    return _preview;
}

Rectangle Graphics::bounds() const {
    if (_boundsVersion == _version) return _bounds;
    // Bounds come from the vertex extents of batches(), preview included, so line widths, caps and
    // joints are counted. The arithmetic is in float.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const DrawBatch& batch : batches()) {
        for (const Vertex& v : batch.vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
    }
    // With no vertices, minX stays +∞ and is not ≤ maxX, so a default Rectangle is returned.
    _bounds = minX <= maxX ? Rectangle(minX, minY, maxX - minX, maxY - minY) : Rectangle();
    _boundsVersion = _version;
    return _bounds;
}

} // namespace platform
