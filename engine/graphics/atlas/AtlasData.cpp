/*
 * Queues this frame's tiles on one texture and draws them into the current pass's sprite.
 * prepareTile and prepareTileMatrix both end in writeRecord, which makes this texture the active
 * one and then appends a record to the plain or the smoothed batch. The static state (_active,
 * _target, _view, _trim, _viewScale) belongs to the render pass: startScene sets the target sprite
 * and its visible area, and set_active and endScene flush batches into it. Named textures share
 * one pool that create, getAtlasDataByName and destroy keep. opaqueBounds caches which blocks show
 * for each bitmap version, taking them from a background prepare job when one finished for that
 * version.
 */
#include "engine/graphics/atlas/AtlasData.h"

#include "engine/BitmapCache.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/graphics/atlas/Atlas.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "platform/Lib.h"
#include "platform/ReportOnce.h"
#include "platform/Stage.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quarrow {

namespace {
// All three blend bits together; set_blend clears them before setting one, so it leaves at most
// one blend mode in the flags.
constexpr int BLEND_BITS = AtlasData::BLEND_ADD | AtlasData::BLEND_MULTIPLY | AtlasData::BLEND_SCREEN;
} // namespace

std::shared_ptr<AtlasData> AtlasData::create(std::shared_ptr<platform::BitmapData> bitmap,
                                             std::optional<std::string> name) {
    auto data = std::make_shared<AtlasData>(Key(), std::move(bitmap), std::move(name));
    if (data->_name) _dataPool[*data->_name] = data;
    return data;
}

AtlasData::AtlasData(Key, std::shared_ptr<platform::BitmapData> bitmap, std::optional<std::string> name)
    : _name(std::move(name)), _tilesheet(bitmap) {
    // A null bitmap throws here, before width and height are read from it.
    if (!bitmap) throw std::invalid_argument("A texture needs a bitmap.");
    if (_name && _dataPool.contains(*_name))
        throw std::runtime_error("Cannot cache duplicate AtlasData with the name \"" + *_name + "\"");
    width = bitmap->width();
    height = bitmap->height();
}

bool AtlasData::reload(std::shared_ptr<platform::BitmapData> bitmap) {
    if (!_name) return false;
    return bitmaps::overwrite(*_name, std::move(bitmap));
}

void AtlasData::destroy() {
    if (!_name) return;
    // The pool may hold the last reference: stay alive until this call is over.
    std::shared_ptr<AtlasData> self = shared_from_this();
    bitmaps::remove(*_name);
    auto it = _dataPool.find(*_name);
    // Erases only when the entry is this very texture, so destroying a texture whose name has
    // since gone to another pooled one leaves that one in place.
    if (it != _dataPool.end() && it->second.get() == this) _dataPool.erase(it);
}

std::shared_ptr<AtlasRegion> AtlasData::createRegion(const platform::Rectangle& rect) {
    return std::make_shared<AtlasRegion>(shared_from_this(), rect.clone());
}

void AtlasData::flush() {
    // Nothing queued: nothing to draw and no target needed.
    if (_dataIndex == 0 && _smoothDataIndex == 0) return;
    std::shared_ptr<platform::Sprite> target = _target.lock();
    if (!target) {
        // Tiles queued outside a scene's pass (or after its scene is gone) have nowhere to go.
#ifndef NDEBUG
        if (platform::firstReport("tiles outside a pass", ""))
            PLATFORM_TRACE("Tiles queued outside a scene's render pass were dropped.");
#endif
        // Both counts are reset, so the dropped records are overwritten by the next ones rather
        // than drawn later into another pass.
        _dataIndex = _smoothDataIndex = 0;
        return;
    }
    platform::Graphics& graphics = target->graphics();
    // Plain batch first, then smoothed. Within one run of this texture, smoothed tiles therefore
    // land over plain ones whatever order they were queued in.
    if (_dataIndex != 0) {
        _tilesheet.drawTiles(graphics, _data, false, _renderFlags, _dataIndex);
        _dataIndex = 0;
    }
    if (_smoothDataIndex != 0) {
        _tilesheet.drawTiles(graphics, _smoothData, true, _renderFlags, _smoothDataIndex);
        _smoothDataIndex = 0;
    }
}

void AtlasData::activate() {
    // Comparing raw pointers avoids calling shared_from_this on every tile while this texture
    // stays active.
    if (_active.get() != this) set_active(shared_from_this());
}

double* AtlasData::reserveRecord(std::vector<double>& batch, int index) {
    // The batch only grows: later frames overwrite earlier values from the start.
    std::size_t end = static_cast<std::size_t>(index) + static_cast<std::size_t>(recordLength());
    // With colour and alpha on, a record is 14 numbers, so index 28 needs 42. The batch is resized
    // only when it is shorter than that.
    if (batch.size() < end) batch.resize(end);
    return batch.data() + index;
}

bool AtlasData::outsideView(const platform::Rectangle& rect, double x, double y, double a, double b, double c,
                            double d) {
    // The corners are (x, y) plus combinations of the edge vectors (a, b)·width and (c, d)·height.
    // Summing their negative parts gives the minimum and their positive parts the maximum. For
    // example, width 10, height 5, a = 2, b = 0, c = 0, d = -1 at (0, 0) spans x 0..20 and y
    // -5..0.
    double ax = a * rect.width, ay = b * rect.width, cx = c * rect.height, cy = d * rect.height;
    double minX = x + std::min(0.0, ax) + std::min(0.0, cx), maxX = x + std::max(0.0, ax) + std::max(0.0, cx);
    double minY = y + std::min(0.0, ay) + std::min(0.0, cy), maxY = y + std::max(0.0, ay) + std::max(0.0, cy);
    // A tile that only touches an edge counts as outside. With the unbounded default view, no tile
    // is ever outside.
    return maxX <= _view[0] || maxY <= _view[1] || minX >= _view[2] || minY >= _view[3];
}

void AtlasData::writeRecord(const platform::Rectangle& rect, double x, double y, double a, double b, double c,
                            double d, double red, double green, double blue, double alpha,
                            std::optional<bool> smooth) {
    // Shown or not, the tile ends the run of the texture before it: what shows stays in order.
    activate();
    // A tile is dropped for its alpha only when records carry alpha. The negated test also drops
    // negative and NaN alphas.
    if (_flagAlpha && !(alpha > 0)) return;
    if (outsideView(rect, x, y, a, b, c, d)) return;
    // An explicit choice wins over the global Atlas::smooth.
    bool smoothed = smooth.value_or(Atlas::smooth);
    std::vector<double>& batch = smoothed ? _smoothData : _data;
    int& index = smoothed ? _smoothDataIndex : _dataIndex;
    double* w = reserveRecord(batch, index);
    *w++ = x;
    *w++ = y;
    *w++ = rect.x;
    *w++ = rect.y;
    *w++ = rect.width;
    *w++ = rect.height;
    *w++ = a;
    *w++ = b;
    *w++ = c;
    *w++ = d;
    // Record layout: x, y, the source rectangle's x, y, width and height, then a, b, c, d, then
    // red, green and blue when _flagRGB is set, then alpha when _flagAlpha is set. recordLength
    // counts the same fields, so the two must change together.
    if (_flagRGB) {
        *w++ = red;
        *w++ = green;
        *w++ = blue;
    }
    if (_flagAlpha) *w++ = alpha;
    index += recordLength();
}

// The unnamed layer is ignored; only queue order decides which tile is drawn over which.
void AtlasData::prepareTileMatrix(const platform::Rectangle& rect, int, double tx, double ty, double a,
                                  double b, double c, double d, double red, double green, double blue,
                                  double alpha, std::optional<bool> smooth) {
    writeRecord(rect, tx, ty, a, b, c, d, red, green, blue, alpha, smooth);
}

void AtlasData::prepareTile(const platform::Rectangle& rect, double x, double y, int, double scaleX,
                            double scaleY, double angle, double red, double green, double blue, double alpha,
                            std::optional<bool> smooth) {
    TileMatrix m = tileMatrix(scaleX, scaleY, angle);
    writeRecord(rect, x, y, m.a, m.b, m.c, m.d, red, green, blue, alpha, smooth);
}

AtlasData::TileMatrix AtlasData::tileMatrix(double scaleX, double scaleY, double angle) {
    // Without a turn, the scales sit on the diagonal and no cos or sin is needed.
    if (angle == 0) return TileMatrix{scaleX, 0, 0, scaleY};
    // The scales apply along the screen's axes after the turn, as the screen's own scale does.
    double t = angle * (std::numbers::pi / 180);
    double cs = std::cos(t), sn = std::sin(t);
    // For angle 90 and scales 1 and 2, cs is about 0 and sn is 1, giving a ≈ 0, b = -2, c = 1, d ≈
    // 0.
    return TileMatrix{cs * scaleX, -sn * scaleY, sn * scaleX, cs * scaleY};
}

std::uint64_t AtlasData::bitmapVersion() const {
    const auto& bitmap = _tilesheet.image();
    // A tilesheet without a bitmap reports version 0.
    return bitmap ? bitmap->version() : 0;
}

platform::Rectangle AtlasData::opaqueBounds(const platform::Rectangle& rect) {
    const auto& bitmap = _tilesheet.image();
    auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
    // Only rectangles on whole, finite pixel coordinates are looked up. For example, x = 0.5
    // returns rect unchanged, as does a tilesheet without a bitmap.
    if (!bitmap || !whole(rect.x) || !whole(rect.y) || !whole(rect.width) || !whole(rect.height)) return rect;
    // A rectangle reaching beyond the bitmap stretches its edge texels over the rest; left as it is.
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > bitmap->width() || rect.y + rect.height > bitmap->height())
        return rect;
    // The blocks are recomputed when they were never found or when the bitmap's version has moved
    // since they were.
    if (!_opaqueKnown || _opaqueVersion != bitmap->version()) {
        // Read without keeping: a bitmap that holds no pixels (decoded or filled only when needed, or let
        // go after upload) makes them a band of rows at a time for this alone, and a one-colour one need
        // not make them at all.
        std::uint32_t color = 0;
        if (takePreparedOpaque(*bitmap)) {
            // Found off the main thread.
        } else if (bitmap->uniformColor(&color)) {
            // One colour: every block is marked showing exactly when that colour's top byte is
            // non-zero.
            _opaque = OpaqueBlocks(bitmap->width(), bitmap->height(), (color >> 24) != 0);
        } else {
            _opaque = OpaqueBlocks(bitmap->width(), bitmap->height(), false);
            // Otherwise every block starts as not showing, and the rows, handed over in bands,
            // mark the ones that do.
            bitmap->withRows([this](int firstRow, int rowCount, const std::uint32_t* rows) {
                _opaque.addRows(firstRow, rowCount, rows);
            });
        }
        _opaqueVersion = bitmap->version();
        _opaqueKnown = true;
    }
    return _opaque.bounds(rect);
}

void AtlasData::prepare(double pixelsPerTexel, bool smooth) {
    const auto& bitmap = _tilesheet.image();
    // Skipped while a job is already running, and when the blocks are known for the current
    // version.
    if (!bitmap || _preparing || (_opaqueKnown && _opaqueVersion == bitmap->version())) return;
    // The job writes the blocks on its thread; they are read here only once it has ended (settle).
    auto blocks = std::make_shared<OpaqueBlocks>(bitmap->width(), bitmap->height(), false);
    _preparing = platform::PreparedTexels::prepare(
        bitmap, pixelsPerTexel, smooth, [blocks](int firstRow, int rowCount, const std::uint32_t* rows) {
            blocks->addRows(firstRow, rowCount, rows);
        });
    // A null job means the rows cannot be read elsewhere, so opaqueBounds will find the blocks
    // itself.
    if (!_preparing) return;
    // The blocks are kept with the version they were found for, so a bitmap changed meanwhile
    // makes takePreparedOpaque discard them.
    _preparedOpaque = std::move(blocks);
    _preparedVersion = bitmap->version();
}

void AtlasData::prepareTurnedDraws() {
    const platform::Stage* stage = QRW::stage;
    // Does nothing without a stage, or where the stage's renderer does not resample turned tiles.
    if (stage && stage->resamplesTurnedTiles) platform::PreparedTexels::preparePixels(_tilesheet.image());
}

bool AtlasData::takePreparedOpaque(const platform::BitmapData& bitmap) {
    if (!_preparing) return false;
    // Both are moved out first, so the job is consumed whether or not its result is used.
    std::shared_ptr<platform::PreparedTexels::Job> job = std::move(_preparing);
    std::shared_ptr<OpaqueBlocks> blocks = std::move(_preparedOpaque);
    // settle waits for the job. If it fails, or the version changed since prepare, the blocks are
    // discarded and opaqueBounds reads the rows itself.
    if (_preparedVersion != bitmap.version() || !platform::PreparedTexels::settle(*job)) return false;
    _opaque = std::move(*blocks);
    return true;
}

bool AtlasData::texelByTexel(bool smooth) const {
    const auto& bitmap = _tilesheet.image();
    return bitmap && platform::Stage::showsTexelByTexel(bitmap->width(), bitmap->height(), smooth);
}

void AtlasData::flushIfQueued() {
    // Records already queued were laid out with the old flags; draw them before the layout changes.
    if (_dataIndex != 0 || _smoothDataIndex != 0) flush();
}

bool AtlasData::get_alpha() const {
    return (_renderFlags & platform::Tilesheet::TILE_ALPHA) != 0;
}

bool AtlasData::set_alpha(bool value) {
    // The flush happens before the flag changes, so records already written with the old length
    // are not read with the new layout. set_rgb does the same.
    if (value != _flagAlpha) flushIfQueued();
    if (value)
        _renderFlags |= platform::Tilesheet::TILE_ALPHA;
    else
        _renderFlags &= ~platform::Tilesheet::TILE_ALPHA;
    _flagAlpha = value;
    return value;
}

bool AtlasData::get_rgb() const {
    return (_renderFlags & platform::Tilesheet::TILE_RGB) != 0;
}

bool AtlasData::set_rgb(bool value) {
    if (value != _flagRGB) flushIfQueued();
    if (value)
        _renderFlags |= platform::Tilesheet::TILE_RGB;
    else
        _renderFlags &= ~platform::Tilesheet::TILE_RGB;
    _flagRGB = value;
    return value;
}

int AtlasData::get_blend() const {
    // The bits are checked in the order add, multiply, screen, and the first one set is reported.
    if (_renderFlags & BLEND_ADD) return BLEND_ADD;
    if (_renderFlags & BLEND_MULTIPLY) return BLEND_MULTIPLY;
    if (_renderFlags & BLEND_SCREEN) return BLEND_SCREEN;
    return BLEND_NONE;
}

int AtlasData::set_blend(int value) {
    // The old blend bits are cleared first, so an unknown value leaves normal blending rather than
    // the previous mode.
    _renderFlags &= ~BLEND_BITS;
    if (value == BLEND_NONE || value == BLEND_ADD || value == BLEND_MULTIPLY || value == BLEND_SCREEN) {
        _renderFlags |= value;
        return value;
    }
    return BLEND_NONE;
}

std::string AtlasData::toString() const {
    return _name ? *_name : std::string("AtlasData");
}

std::shared_ptr<AtlasData> AtlasData::set_active(std::shared_ptr<AtlasData> value) {
    // Same texture, or both null: no flush, so queued tiles keep growing in one run.
    if (value == _active) return value;
    // The outgoing texture's batches reach the target before the new texture queues anything,
    // which keeps the drawing order across textures.
    if (_active) _active->flush();
    _active = value;
    return value;
}

void AtlasData::resetStatics() {
    // _active is reset before endScene runs, so its set_active(nullptr) finds nothing to flush and
    // any queued tiles are left undrawn.
    _active.reset();
    _target.reset();
    endScene();
    _dataPool.clear();
}

void AtlasData::endScene() {
    // Flushes the active texture into the pass's target, then unbounds the view so later tiles are
    // not culled.
    set_active(nullptr);
    _view = {-INFINITY, -INFINITY, INFINITY, INFINITY};
    _trim = false;
    _viewScale = 1;
}

void AtlasData::startScene(Scene& scene) {
    // Only a weak reference: the scene keeps owning its sprite.
    _target = scene.sprite;
    _view = {-INFINITY, -INFINITY, INFINITY, INFINITY};
    _trim = false;
    _viewScale = 1;
    if (!scene.sprite) return;
    // Clearing removes the previous frame's tiles before this pass queues new ones.
    scene.sprite->graphics().clear();
    const platform::Stage* stage = scene.sprite->stage();
    if (!stage) return;
    platform::Matrix toStage = scene.sprite->concatenatedMatrix();
    // The shorter of the sprite's two axis vectors in stage space is the least scale. A sprite
    // scaled 2 across and 3 down gives 2.
    double scale = std::min(std::hypot(toStage.a, toStage.b), std::hypot(toStage.c, toStage.d));
    if (std::isfinite(scale) && scale > 0) {
        _viewScale = scale;
        // Trimming is switched on only together with a usable scale.
        _trim = stage->partialQuadsExact;
    }
    // The stage's corners seen from the sprite.
    platform::Matrix toSprite = toStage;
    // Mapping the stage's corners back through the inverse gives the box the stage covers in
    // sprite space. For an unscaled sprite at stage offset (100, 50) on an 800×600 stage, the view
    // is (-100, -50, 700, 550).
    toSprite.invert();
    double w = stage->stageWidth(), h = stage->stageHeight();
    std::array<double, 4> view{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const platform::Point& corner :
         {platform::Point(0, 0), platform::Point(w, 0), platform::Point(0, h), platform::Point(w, h)}) {
        platform::Point p = toSprite.transformPoint(corner);
        view = {std::min(view[0], p.x), std::min(view[1], p.y), std::max(view[2], p.x),
                std::max(view[3], p.y)};
    }
    // A transform that does not invert leaves every tile to the renderer.
    if (std::isfinite(view[0] + view[1] + view[2] + view[3])) _view = view;
}

std::shared_ptr<AtlasData> AtlasData::getAtlasDataByName(const std::string& name, bool create) {
    auto it = _dataPool.find(name);
    // A pooled texture is returned even when create is false.
    if (it != _dataPool.end()) return it->second;
    if (!create) return nullptr;
    std::shared_ptr<platform::BitmapData> bitmap = bitmaps::get(name);
    if (!bitmap) return nullptr;
    // create pools the new texture under name, so the next lookup finds it.
    return AtlasData::create(std::move(bitmap), name);
}

void AtlasData::destroyAll() {
    // The entries are copied out first because destroy erases from _dataPool, which would
    // invalidate the loop's iterator. The copies also keep each texture alive through its destroy.
    std::vector<std::shared_ptr<AtlasData>> all;
    all.reserve(_dataPool.size());
    for (const auto& entry : _dataPool)
        all.push_back(entry.second);
    for (const auto& data : all)
        data->destroy();
    _dataPool.clear();
}

std::shared_ptr<AtlasData> AtlasDataType::fromString(const std::string& name) {
    // May create and pool a texture as a side effect.
    return AtlasData::getAtlasDataByName(name, true);
}

std::shared_ptr<AtlasData> AtlasDataType::fromBitmapData(std::shared_ptr<platform::BitmapData> bitmap) {
    return AtlasData::create(std::move(bitmap));
}

} // namespace quarrow
