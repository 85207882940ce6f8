// Graphics: what an entity can show. Image shows one picture with a transform (angle, scales, origin),
// a colour treatment (tint colour, factor and mode, alpha), horizontal mirroring and a clip rectangle;
// Spritemap cuts its picture into animated frames; Graphiclist draws several graphics as one. A software
// image (BUFFER mode) keeps a buffer holding its source pixels with the colour treatment applied and
// copies or draws it into the target bitmap; a hardware image queues one tile of its atlas region.
#pragma once

#include "engine/Graphic.h"
#include "engine/ImageType.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace quarrow {

class AtlasRegion;

namespace masks {
class Polygon;
}

class Image : public Graphic {
public:
    /// Tint mode that multiplies the picture by the colour.
    static constexpr double TINTING_MULTIPLY = 0;
    /// Tint mode that replaces the picture's colour, keeping its alpha.
    static constexpr double TINTING_COLORIZE = 1;

    /// An image of source (software for a bitmap, hardware for an atlas region), showing only clipRect
    /// of it when given. The clip rectangle is kept, not copied: a width or height of 0 in it is
    /// replaced by the source's, and moving it later selects another part (after updateBuffer).
    explicit Image(std::optional<ImageType> source = std::nullopt,
                   std::shared_ptr<platform::Rectangle> clipRect = nullptr);

    /// Rotation in degrees about the origin, counter-clockwise on the screen.
    double angle = 0;
    /// Horizontal scale (times scale).
    double scaleX = 1;
    /// Vertical scale (times scale).
    double scaleY = 1;
    /// x of the pivot and drawing anchor, in unscaled picture pixels.
    double originX = 0;
    /// y of the pivot and drawing anchor.
    double originY = 0;
    /// Software only: a blend mode forces the transformed drawing and is used for it.
    std::optional<platform::BlendMode> blend;
    /// Hardware only: the tile is drawn smoothed.
    bool smooth = true;

    void render(platform::BitmapData& target, const platform::Point& point, const platform::Point& camera) override;
    void renderAtlas(int layer, const platform::Point& point, const platform::Point& camera) override;

    /// Uniform scale.
    virtual double get_scale() const { return _scale; }
    /// Sets the uniform scale; returns it.
    virtual double set_scale(double value) { return _scale = value; }
    /// Resets angle, mirroring, colour, scales, alpha and origin to their defaults.
    virtual void init();
    /// Software: makes the buffer of the source rectangle's size.
    virtual void createBuffer();
    /// Software: copies the source rectangle into the buffer and applies the tint; for an image drawn
    /// with textures (blit off), at its next draw in software (render).
    virtual void updateBuffer(bool clearBefore = false);
    /// Software: recomputes the tint from alpha, colour, tint factor and mode, then rebuilds the buffer.
    virtual void updateColorTransform();
    /// Empties the buffer until its next rebuild.
    virtual void clear();
    /// Opacity, 0…1.
    virtual double get_alpha() const { return _alpha; }
    /// Sets the opacity, clamped to 0…1; returns it.
    virtual double set_alpha(double value);
    /// Tint colour 0xRRGGBB.
    virtual int get_color() const { return _color; }
    /// Sets the tint colour (24 low bits); returns it.
    virtual int set_color(int value);
    /// Tint factor: 0 no tint, 1 full tint.
    virtual double get_tinting() const { return _tintFactor; }
    /// Sets the tint factor (software only; a hardware image ignores it); returns the value.
    virtual double set_tinting(double value);
    /// Tint mode: 0 multiply, 1 colourise.
    virtual double get_tintMode() const { return _tintMode; }
    /// Sets the tint mode (software only); returns the value.
    virtual double set_tintMode(double value);
    /// Mirrored horizontally.
    virtual bool get_flipped() const { return _flipped; }
    /// Mirrors the picture or turns it back; returns the flag.
    virtual bool set_flipped(bool value);
    /// Puts the origin at the centre of the picture (truncated).
    virtual void centerOrigin();
    /// Moves the origin to the centre and the offset with it, so that the picture stays where it is.
    virtual void centerOO();
    /// Width of the picture in unscaled pixels.
    virtual int get_width() const;
    /// Height of the picture in unscaled pixels.
    virtual int get_height() const;
    /// width × scaleX × scale.
    virtual double get_scaledWidth() const { return get_width() * scaleX * _scale; }
    /// Sets scaleX so that the scaled width becomes value; returns the new scaleX.
    virtual double set_scaledWidth(double value);
    /// height × scaleY × scale.
    virtual double get_scaledHeight() const { return get_height() * scaleY * _scale; }
    /// Sets scaleY so that the scaled height becomes value; returns the new scaleY.
    virtual double set_scaledHeight(double value);
    /// The source rectangle itself: the clip rectangle given, or the whole source.
    virtual const std::shared_ptr<platform::Rectangle>& get_clipRect() const { return _sourceRect; }

    /// Readies the picture of the image asset name for the first draws of images made of it, at their
    /// own size on the screen with the smoothing they are drawn with (by default, the one images get),
    /// on a thread of its own (see AtlasData::prepare), so that those draws only upload it. False for no
    /// such asset, and when the engine does not draw with textures.
    static bool prepare(const std::string& name, std::optional<bool> smooth = std::nullopt);
    /// The smoothing an image is made with: on, unless the stage's quality is low.
    static bool smoothByDefault();

    /// A solid rectangle of color; throws "Illegal rect, sizes cannot be 0." for a size below 1.
    static std::shared_ptr<Image> createRect(int width, int height, int color = 0xFFFFFF, double alpha = 1);
    /// A filled circle of color in a square of side 2 × radius; throws "Illegal circle, radius cannot be
    /// 0." for a radius below 1.
    static std::shared_ptr<Image> createCircle(int radius, int color = 0xFFFFFF, double alpha = 1);
    /// The shape of a polygon mask, filled or outlined with lines thick wide, in color: the picture of its
    /// unturned corners, placed at the mask's offset plus origin and turned by the mask's angle. The
    /// polygon itself is left untouched.
    static std::shared_ptr<Image> createPolygon(const masks::Polygon& polygon, int color = 0xFFFFFF, double alpha = 1,
                                                bool fill = true, int thick = 1);

    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    /// The names an image answers to: Graphic's, plus angle, scale, scaleX, scaleY, originX, originY,
    /// alpha, color, tinting, tintMode, scaledWidth, scaledHeight and the read-only width and height.
    static const PropertyTable<Image>& properties();
    /// Lets go of the mirrored copies kept for the run.
    static void resetStatics() { _flips.clear(); }

protected:
    /// What a subclass prepares before the image part is built in place of a source: the drawing path
    /// and its source, source rectangle and region.
    struct Prepared {
        bool blit = false;
        std::shared_ptr<platform::BitmapData> source;
        std::shared_ptr<platform::Rectangle> sourceRect;
        std::shared_ptr<AtlasRegion> region;
    };
    /// An image of what a subclass prepared (the buffer is built when blit is set).
    explicit Image(const Prepared& prepared);

    // The fields a hardware draw reads come first, so that drawing touches few cache lines.
    std::shared_ptr<AtlasRegion> _region;                       ///< hardware: the region drawn
    std::shared_ptr<platform::Rectangle> _sourceRect;           ///< the part of the source shown
    double _scale = 1;                                          ///< storage of scale
    double _alpha = 1;                                          ///< storage of alpha
    double _red = 1;                                            ///< tile colour, red fraction
    double _green = 1;                                          ///< tile colour, green fraction
    double _blue = 1;                                           ///< tile colour, blue fraction
    bool _flipped = false;                                      ///< storage of flipped
    int _color = 0xFFFFFF;                                      ///< storage of color
    double _tintFactor = 1;                                     ///< storage of tinting
    double _tintMode = 0;                                       ///< storage of tintMode
    std::shared_ptr<platform::BitmapData> _source;              ///< software: the bitmap shown (or its mirror)
    std::shared_ptr<platform::BitmapData> _buffer;              ///< software: source pixels, tinted
    platform::Rectangle _bufferRect;                            ///< software: the buffer's own rectangle
    std::shared_ptr<platform::Bitmap> _bitmap;                  ///< software: holder of the buffer
    std::shared_ptr<platform::ColorTransform> _tint;            ///< applied at rebuilds: null or _colorTransform
    std::shared_ptr<platform::ColorTransform> _colorTransform;  ///< software: the image's own transform
    platform::Matrix* _matrix;                                  ///< the engine's scratch matrix
    std::shared_ptr<platform::BitmapData> _flip;                ///< software: the other orientation

    /// Mirrored copies of source bitmaps, shared by all images and kept for the whole run.
    static inline std::unordered_map<std::shared_ptr<platform::BitmapData>, std::shared_ptr<platform::BitmapData>>
        _flips;

private:
    void adoptClipRect(std::shared_ptr<platform::Rectangle> clipRect);
    // updateBuffer's work, done now.
    void rebuildBuffer(bool clearBefore);
    void finishConstruction();

    bool _bufferStale = false;      // the buffer waits for a rebuild at the next render
    bool _clearStaleBuffer = false; // and that rebuild clears it first
};

} // namespace quarrow
