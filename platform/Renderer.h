// Draws the display list onto an SDL renderer: one SDL_RenderGeometry call per DrawBatch, with the
// batch's texture, blend mode and filtering. Textures are made from BitmapData on first use and kept
// per bitmap until the bitmap changes (uploaded again), dies or is disposed (dropped); none is larger
// than the renderer can make, and one whose upload failed is not drawn until a later try succeeds. A
// renderer of the stage makes each texture at the size it is drawn (shrunk by area once, or copied from
// texels made ahead of time by PreparedTexels; grown again only when drawn larger) and lets the bitmap
// free pixels it can decode again. Private to the platform layer: the window loop, the headless harness
// and BitmapData::draw share it.
#pragma once

#include "platform/DisplayObject.h"
#include "platform/FrameStats.h"
#include "platform/Graphics.h"
#include "platform/RendererTexture.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class Stage;

/// Rendering onto transparent black with ordinary blending leaves premultiplied colour; BitmapData keeps
/// straight colour. This turns the one into the other.
std::uint32_t unpremultiply(std::uint32_t argb);

class Renderer {
public:
    /// Draws onto renderer, which stays owned by the caller and must outlive this object.
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Clears to the stage colour and draws the stage's children; counts the draw calls of the frame.
    void renderStage(const Stage& stage);
    /// As renderStage, unless the frame would be the one drawn last time: then draws nothing and returns
    /// false, so that the caller need not present it either. A frame holding a filtered object is
    /// always drawn, and so is the next frame after invalidate.
    bool renderStageIfChanged(const Stage& stage);
    /// The next renderStageIfChanged draws, as after the window lost what it showed.
    void invalidate() { _lastSigned = false; }
    /// Draws object with its own transform, alpha and visibility applied after parent.
    void renderObject(const DisplayObject& object, const Matrix& parent, double alpha, BlendMode inherited);
    /// Draws object's content (drawing, bitmap, children) through matrix, ignoring the object's own
    /// transform, alpha, visibility and filters, as BitmapData::draw wants; the children's filters apply.
    /// smoothing forces texture filtering.
    void renderContent(const DisplayObject& object, const Matrix& matrix, double alpha, BlendMode blend,
                       bool smoothing);
    /// Draws one batch through matrix with its colours multiplied by alpha.
    void drawBatch(const DrawBatch& batch, const Matrix& matrix, double alpha, BlendMode blend,
                   bool forceSmooth = false);

    /// SDL_RenderGeometry calls since the last resetDrawCalls (renderStage resets it).
    int drawCalls() const { return _stats.drawCalls; }
    void resetDrawCalls() { _stats = FrameStats(); }
    /// Draw calls, triangles and covered area since the last reset (renderStage resets them).
    const FrameStats& frameStats() const { return _stats; }

    /// Textures are made at the size they are drawn and bitmaps that can decode their pixels again let
    /// them go once uploaded. Off by default, so that drawing into a bitmap keeps every texel; the
    /// renderers of the stage turn it on.
    bool texturesAsDrawn = false;
    /// Whether frameStats sums the area the triangles cover, a cost on every triangle that drawing
    /// does not need: off by default (the window), on for the headless stage, whose readers ask for it.
    bool countsCoverage = false;
    /// The largest side of a texture this renderer can make; 0 for no limit. Read from SDL (its
    /// software renderer has none); the headless harness may lower it to stand for a graphics card's.
    int largestTexture = 0;
    /// False on SDL's software renderer: see Stage::partialQuadsExact.
    bool placesTexelsExactly() const { return !_software; }
    /// Drops the textures of bitmaps that died or were disposed.
    void releaseStaleTextures();
    /// Work between frames, for a renderer of the stage: makes the textures of pictures whose texels
    /// were made ahead, or which are held in memory (PreparedTexels::takeMade), at most AHEAD_TEXTURES
    /// and AHEAD_BYTES of them a call (one at least), so that the frame that first draws a picture only
    /// draws it; and drops those made ahead and never drawn once the game lets them go
    /// (PreparedTexels::letGoUntaken).
    void workAhead();
    /// Texel bytes of the textures workAhead makes in one call, past the first.
    static constexpr std::size_t AHEAD_BYTES = std::size_t(512) << 10;
    /// Textures workAhead makes in one call: each may cost a driver a new way of drawing to compile.
    static constexpr std::size_t AHEAD_TEXTURES = 2;

    /// The bounds of object's content in the space matrix maps it to (empty when nothing is drawn).
    static Rectangle contentBounds(const DisplayObject& object, const Matrix& matrix);

private:
    struct CachedTexture {
        std::weak_ptr<BitmapData> bitmap;
        RendererTexture texture;
        int width = 0;  ///< of the bitmap
        int height = 0; ///< of the bitmap
        /// The texture's size over the bitmap's (1: every texel).
        double uploadScale = 1;
        std::size_t bytes = 0; ///< of the texture
        /// The texture holds the bitmap at version, whole: it may be drawn.
        bool current = false;
        std::uint64_t version = 0;
        /// False for a texture made ahead (workAhead) until a draw first takes it.
        bool drawn = true;
        /// The bitmap's pixels, made for the upload, failed to decode at version: drawn as nothing.
        bool undecodable = false;
        int failures = 0;             ///< tries to make or fill the texture that failed in a row
        std::uint64_t retryFrame = 0; ///< after failures, the frame of the next try
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    };

    // What a frame would draw, summed up in one number: the stage colour, the target size and every
    // batch as drawBatch would get it. False when the frame holds something not summed up (filters).
    bool signFrame(const Stage& stage, std::uint64_t& signature);
    void signBatch(const DrawBatch& batch, const Matrix& matrix, double alpha, BlendMode blend,
                   bool forceSmooth);
    CachedTexture* textureFor(const std::shared_ptr<BitmapData>& bitmap, double neededScale);
    // The one texture of every opaque white picture (rectangles the stage tints), made once; null when
    // it cannot be made.
    CachedTexture* whiteTexture();
    double neededTextureScale(const DrawBatch& batch, const Matrix& matrix, bool smooth) const;
    void fillTexture(CachedTexture& cached, BitmapData& bitmap);
    bool makeTexture(CachedTexture& cached);
    bool uploadTexture(CachedTexture& cached, BitmapData& bitmap);
    void dropTexture(CachedTexture& cached);
    // Draws cached's texture (null: a plain fill) once where the next frame covers it, fully transparent,
    // so that a driver that readies its way of drawing at the first draw in a state does it now.
    void rehearse(CachedTexture* cached);
    void countTriangles(const float* xy, int xyStride, int count);
    SDL_BlendMode sdlBlend(BlendMode mode);
    void drawBitmap(const Bitmap& bitmap, const Matrix& matrix, double alpha, BlendMode blend,
                    bool forceSmooth);

    // A render target and the picture read back from it, for one level of nested filtered objects.
    struct FilterCanvas {
        RendererTexture texture;
        int width = 0;
        int height = 0;
        std::shared_ptr<BitmapData> picture;
    };

    // renderContent, through renderFiltered when the object carries filters.
    void renderShown(const DisplayObject& object, const Matrix& matrix, double alpha, BlendMode blend,
                     bool smoothing);
    void renderFiltered(const DisplayObject& object, const Matrix& matrix, double alpha, BlendMode blend,
                        bool smoothing);
    // Hands prepared triangles to SDL. On a software renderer, tiles that are not upright are drawn by
    // drawResampledTile instead of SDL's triangle rasteriser, and with opaqueFills (the colours alone
    // make the picture, blended normally) opaque upright rectangles are filled by fillRectangle.
    void submitGeometry(const BitmapData* image, SDL_Texture* texture, bool opaqueFills, const float* xy,
                        int xyStride, const SDL_Color* colors, const float* uv, int count);
    // Whether the tile of the vertices from first on is a rectangle SDL's software renderer would fill
    // whole, in one opaque colour.
    bool fillsOpaqueRectangle(const float* xy, int xyStride, const SDL_Color* colors, const float* uv,
                              int first) const;
    // Fills the rectangle between the two corners in color, without blending, as SDL fills a tile's.
    void fillRectangle(const float* topLeft, const float* bottomRight, const SDL_Color& color);
    void drawTriangles(SDL_Texture* texture, const float* xy, int xyStride, const SDL_Color* colors,
                       const float* uv, int first, int count);
    void drawResampledTile(const BitmapData& image, SDL_Texture* texture, const float* xy, int xyStride,
                           const SDL_Color& color, const float* uv);

    SDL_Renderer* _renderer;
    // By the bitmap's serial: an address may come back for another bitmap.
    std::unordered_map<std::uint64_t, CachedTexture> _textures;
    FrameStats _stats;
    std::size_t _textureBytes = 0;
    CachedTexture _white;           ///< see whiteTexture
    std::size_t _aheadBytes = 0;    ///< of textures made ahead and not drawn yet
    std::uint64_t _letGoesSeen = 0; ///< PreparedTexels::letGoes as last acted on
    bool _plainFillRehearsed = false;
    std::uint64_t _frame = 0; ///< frames rendered by renderStage
    // Whether a texture the frame drew from is not current (its upload failed or waits to be tried again).
    bool _texturesPending = false;
    int _targetWidth = 0; ///< of the frame being rendered; 0 when unknown
    int _targetHeight = 0;
    // Scratch arrays for the vertex data handed to SDL, kept to avoid allocating per frame.
    std::vector<float> _xy;
    std::vector<SDL_Color> _colors;
    DrawBatch _quad;
    bool _software = false;
    // While signing, the render walk sums up its batches instead of drawing them.
    bool _signing = false;
    bool _signable = true;
    std::uint64_t _signature = 0;
    std::uint64_t _lastSignature = 0;
    bool _lastSigned = false;
    // A deque: a nested filtered object adds a canvas while the one outside it is being drawn into.
    std::deque<FilterCanvas> _filterCanvases;
    std::size_t _filterDepth = 0;
    // The upright pictures of resampled tiles: pixels made on the CPU, and the texture SDL copies them from.
    std::vector<std::uint32_t> _resampled;
    RendererTexture _resampleTexture;
    int _resampleWidth = 0;
    int _resampleHeight = 0;
    SDL_BlendMode _screenBlend;
    bool _screenChecked = false;
    bool _screenSupported = false;
};

} // namespace platform
