// One texture for hardware drawing and the tiles queued on it this frame. Graphics queue tiles through
// their atlas regions; at any moment only the active texture holds tiles, and activating another one
// first draws the active one's batches (plain, then smoothed) into the sprite of the scene being
// rendered. Named textures are pooled, so every graphic that names one asset shares one texture. Tiles
// that cannot show (alpha 0, or wholly outside the stage) are not queued, though they activate their
// texture as any tile does; each texture knows which of its blocks show anything, so that regions can
// leave their transparent margins out. A texture can be readied ahead of its first draw, off the main
// thread: its blocks found and its texels made.
#pragma once

#include "engine/graphics/atlas/OpaqueBlocks.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"
#include "platform/Graphics.h"
#include "platform/PreparedTexels.h"

#include <cmath>
#include <cstdint>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarrow {

class AtlasRegion;
class Scene;

class AtlasData : public std::enable_shared_from_this<AtlasData> {
    struct Key {
        explicit Key() = default;
    };

public:
    /// No blend bit: normal blending.
    static constexpr int BLEND_NONE = 0;
    /// Additive blending.
    static constexpr int BLEND_ADD = platform::Tilesheet::TILE_BLEND_ADD;
    /// The same as BLEND_NONE.
    static constexpr int BLEND_NORMAL = 0;
    /// Multiplying blending.
    static constexpr int BLEND_MULTIPLY = platform::Tilesheet::TILE_BLEND_MULTIPLY;
    /// Screen blending.
    static constexpr int BLEND_SCREEN = platform::Tilesheet::TILE_BLEND_SCREEN;

    /// A texture of bitmap; a named one enters the pool. Throws when the name is pooled already, and
    /// std::invalid_argument for a null bitmap.
    static std::shared_ptr<AtlasData> create(std::shared_ptr<platform::BitmapData> bitmap,
                                             std::optional<std::string> name = std::nullopt);
    /// Use create.
    AtlasData(Key, std::shared_ptr<platform::BitmapData> bitmap, std::optional<std::string> name);
    virtual ~AtlasData() = default;
    AtlasData(const AtlasData&) = delete;
    AtlasData& operator=(const AtlasData&) = delete;

    /// Texture width in pixels.
    int width = 0;
    /// Texture height in pixels.
    int height = 0;

    /// Named texture: caches bitmap under the name in the engine's bitmap cache and returns that
    /// result; unnamed: false. The texture drawn from is not changed.
    virtual bool reload(std::shared_ptr<platform::BitmapData> bitmap);
    /// Named texture: leaves the pool and disposes its cached bitmap. Unnamed: nothing.
    virtual void destroy();
    /// A new region of this texture over a copy of rect.
    virtual std::shared_ptr<AtlasRegion> createRegion(const platform::Rectangle& rect);
    /// Draws and empties both batches (plain, then smoothed) into the target scene's sprite.
    virtual void flush();
    /// Makes this the active texture, first drawing what the one active before holds (nothing when this
    /// one is active already), as queuing a tile does. A tile that cannot show is not queued but does
    /// this too: otherwise leaving it out could put its texture's later plain tiles under the smoothed
    /// ones queued before it.
    void activate();
    /// Queues a tile with the transform a, b, c, d placed at (tx, ty). The layer is not used: tiles
    /// are drawn in the order they are queued. smooth defaults to Atlas::smooth.
    virtual void prepareTileMatrix(const platform::Rectangle& rect, int layer, double tx, double ty, double a,
                                   double b, double c, double d, double red, double green, double blue,
                                   double alpha, std::optional<bool> smooth = std::nullopt);
    /// Queues a tile at (x, y), scaled by scaleX and scaleY, then turned by angle degrees
    /// (counter-clockwise on the screen) about its top-left corner. smooth defaults to Atlas::smooth.
    virtual void prepareTile(const platform::Rectangle& rect, double x, double y, int layer, double scaleX,
                             double scaleY, double angle, double red, double green, double blue, double alpha,
                             std::optional<bool> smooth = std::nullopt);
    /// A tile's 2×2 transform: scaled by scaleX and scaleY along the screen's axes after a turn of angle
    /// degrees (counter-clockwise on the screen).
    struct TileMatrix {
        double a, b, c, d;
    };
    static TileMatrix tileMatrix(double scaleX, double scaleY, double angle);

    /// The part of rect (texture pixels) that may show anything, with some texels to spare (see
    /// OpaqueBlocks); empty when all of it is transparent, rect itself when rect does not lie on whole
    /// pixels inside the texture. Found from the pixels once per change of the bitmap.
    platform::Rectangle opaqueBounds(const platform::Rectangle& rect);
    /// Readies this texture for its first draws, at most pixelsPerTexel stage pixels per texel with the
    /// smoothing given, on a thread of its own (platform::PreparedTexels): finds which of its blocks
    /// show, and makes the texels the stage's renderer uploads where it makes the texture smaller than
    /// the bitmap. Nothing when the blocks are known already or the bitmap's rows cannot be read
    /// elsewhere. opaqueBounds then takes the blocks found, waiting for them while they are being found,
    /// and finds them itself when that had not started.
    void prepare(double pixelsPerTexel, bool smooth);
    /// Where the stage's renderer draws turned or mirrored tiles from their picture's pixels, has this
    /// texture's bitmap decoded for that ahead of its first such draw, off the main thread
    /// (platform::PreparedTexels::preparePixels).
    void prepareTurnedDraws();
    /// True when the stage's renderers show this texture's texels one by one when it is drawn with the
    /// smoothing given: unsmoothed, and small enough to be kept whole at every size.
    bool texelByTexel(bool smooth) const;
    /// Rises with every change of the texture's bitmap.
    std::uint64_t bitmapVersion() const;

    /// Whether this pass's target draws a tile cut to the opaque part of its rectangle exactly as the
    /// whole tile (see platform::Stage::partialQuadsExact).
    static bool trimsTiles() { return _trim; }
    /// How many of the stage's pixels one unit of the target sprite spans this pass (at least; 1 while
    /// unknown).
    static double viewScale() { return _viewScale; }

    /// Forgets the active texture, the pass's target and view, and the pool of named textures.
    static void resetStatics();

    /// Whether the tile records carry an alpha multiplier.
    virtual bool get_alpha() const;
    /// Turns the alpha multiplier of the records on or off; returns value.
    virtual bool set_alpha(bool value);
    /// Whether the tile records carry red, green and blue multipliers.
    virtual bool get_rgb() const;
    /// Turns the colour multipliers of the records on or off; returns value.
    virtual bool set_rgb(bool value);
    /// The blend bits: BLEND_ADD, BLEND_MULTIPLY, BLEND_SCREEN or 0.
    virtual int get_blend() const;
    /// Sets the blending of every tile of this texture; an unknown value gives normal blending and 0.
    virtual int set_blend(int value);
    /// The name, or "AtlasData" for an unnamed texture.
    std::string toString() const;

    /// The name; nullopt for an unnamed texture.
    const std::optional<std::string>& name() const { return _name; }
    /// The texture as the platform draws it.
    const platform::Tilesheet& tilesheet() const { return _tilesheet; }
    /// The flags handed to the platform with each batch.
    int renderFlags() const { return _renderFlags; }
    /// Numbers written to the plain batch since its last flush.
    int dataIndex() const { return _dataIndex; }
    /// Numbers written to the smoothed batch since its last flush.
    int smoothDataIndex() const { return _smoothDataIndex; }
    /// The plain batch (only the first dataIndex() numbers belong to this frame).
    const std::vector<double>& data() const { return _data; }
    /// The smoothed batch (only the first smoothDataIndex() numbers belong to this frame).
    const std::vector<double>& smoothData() const { return _smoothData; }

    /// The texture whose batches may hold tiles, or null.
    static const std::shared_ptr<AtlasData>& get_active() { return _active; }
    /// Makes value the active texture, first flushing the one active before (nothing when value is
    /// already active); returns value.
    static std::shared_ptr<AtlasData> set_active(std::shared_ptr<AtlasData> value);
    /// Makes scene's sprite the target of the batches and clears its drawing.
    static void startScene(Scene& scene);
    /// Draws what the pass left queued; tiles queued after it are neither culled nor trimmed by its view.
    static void endScene();
    /// The pooled texture of name; else, when create is set, the cached bitmap of that name wrapped
    /// in a new named texture; null when there is neither.
    static std::shared_ptr<AtlasData> getAtlasDataByName(const std::string& name, bool create = false);
    /// Destroys every pooled texture; the pool ends empty.
    static void destroyAll();
    /// The pool of named textures.
    static const std::unordered_map<std::string, std::shared_ptr<AtlasData>>& pool() { return _dataPool; }

private:
    double* reserveRecord(std::vector<double>& batch, int index);
    int recordLength() const { return 10 + (_flagRGB ? 3 : 0) + (_flagAlpha ? 1 : 0); }
    void writeRecord(const platform::Rectangle& rect, double x, double y, double a, double b, double c,
                     double d, double red, double green, double blue, double alpha,
                     std::optional<bool> smooth);
    void flushIfQueued();
    // Takes the blocks that prepare had found, for the bitmap as it is now; false when there are none.
    bool takePreparedOpaque(const platform::BitmapData& bitmap);
    static bool outsideView(const platform::Rectangle& rect, double x, double y, double a, double b, double c,
                            double d);

    std::optional<std::string> _name;
    OpaqueBlocks _opaque;
    std::uint64_t _opaqueVersion = 0;
    bool _opaqueKnown = false;
    // The blocks being found off the main thread, for the bitmap's version _preparedVersion.
    std::shared_ptr<platform::PreparedTexels::Job> _preparing;
    std::shared_ptr<OpaqueBlocks> _preparedOpaque;
    std::uint64_t _preparedVersion = 0;
    int _renderFlags = 60;
    bool _flagRGB = true;
    bool _flagAlpha = true;
    platform::Tilesheet _tilesheet;
    std::vector<double> _data;
    int _dataIndex = 0;
    std::vector<double> _smoothData;
    int _smoothDataIndex = 0;

    static inline std::shared_ptr<AtlasData> _active;
    // The sprite of the scene that started the latest pass. Only watched: once that scene is gone, tiles
    // flushed have nowhere to go and are dropped.
    static inline std::weak_ptr<platform::Sprite> _target;
    // The stage's area in the target sprite's space this pass (left, top, right, bottom); a tile wholly
    // outside it is not queued. Unbounded while the target is off the stage.
    static inline std::array<double, 4> _view{-INFINITY, -INFINITY, INFINITY, INFINITY};
    static inline bool _trim = false;
    static inline double _viewScale = 1;
    static inline std::unordered_map<std::string, std::shared_ptr<AtlasData>> _dataPool;
};

/// The conversions through which an atlas texture is named: by asset name, by bitmap or as itself.
struct AtlasDataType {
    AtlasDataType() = delete;
    /// The pooled texture of name, or the cached bitmap of that name wrapped as a new pooled texture;
    /// null when there is no such bitmap.
    static std::shared_ptr<AtlasData> fromString(const std::string& name);
    /// A new unnamed texture of bitmap (not pooled).
    static std::shared_ptr<AtlasData> fromBitmapData(std::shared_ptr<platform::BitmapData> bitmap);
    /// data itself.
    static std::shared_ptr<AtlasData> fromAtlasData(std::shared_ptr<AtlasData> data) { return data; }
    /// data itself.
    static std::shared_ptr<AtlasData> toAtlasData(std::shared_ptr<AtlasData> data) { return data; }
};

} // namespace quarrow
