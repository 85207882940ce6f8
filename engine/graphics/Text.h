// Text: an image whose picture is a text laid out by a platform text field in a base format. Plain text
// is laid out white and coloured by the image's tint (or the tile colour); rich text carries tags whose
// names select registered styles, is laid out in the image colour and takes only alpha from the tint.
// Every change of text, style or format lays the text out again into the same bitmap, which only grows,
// and from which the image's buffer (software) or its own atlas region (hardware) is drawn.
#pragma once

#include "engine/graphics/Image.h"
#include "engine/utils/Dynamic.h"
#include "platform/Font.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

/// Named options of a text: "font" (asset path), "size", "align", "color", "resizable", "wordWrap" and
/// "leading". A text fills in the keys missing from the caller's object.
using TextOptions = DynamicObject;

class AtlasData;

/// The picture of a plain text drawn ahead of its use (Text::keepPicture), with all it was drawn from.
struct KeptTextPicture {
    platform::TextFormat defaultFormat;
    platform::TextFormat format;
    std::string text;
    bool wordWrap = false;
    int width = 0;  ///< the text area
    int height = 0; ///< the text area
    int pictureWidth = 0;
    int pictureHeight = 0;
    /// The picture, which the text that takes it draws from, as it is: its texture and where it shows
    /// are made ahead with it.
    std::shared_ptr<platform::BitmapData> picture;
    /// The texture drawn from (hardware); null in the buffer mode.
    std::shared_ptr<AtlasData> atlas;
};

/// A style of rich text: the format applied to the characters between a pair of tags.
class StyleType {
public:
    /// A style of format.
    explicit StyleType(platform::TextFormat format = {}) : _format(std::move(format)) {}
    /// A style whose format sets the named values of options; throws std::invalid_argument
    /// ("\"name\" is not a TextFormat property") for a name no format has.
    static StyleType fromTextOptions(const TextOptions& options);
    /// The same for any object value (a value that is no object gives an empty style).
    static StyleType fromDynamic(const Dynamic& object);
    /// A style of format.
    static StyleType fromTextFormat(platform::TextFormat format) { return StyleType(std::move(format)); }
    /// The format.
    const platform::TextFormat& toTextformat() const { return _format; }

private:
    platform::TextFormat _format;
};

class Text : public Image {
public:
    /// Default of the "size" option.
    static constexpr int DEFAULT_SIZE = 16;

    /// A text at (x, y); a width or height of 0 is measured from the text. options, when given, gains
    /// the defaults of the keys it lacks.
    explicit Text(const std::string& text = "", double x = 0, double y = 0, int width = 0, int height = 0,
                  TextOptions* options = nullptr);
    ~Text() override;

    /// The text area grows to fit the laid-out text.
    bool resizable = true;
    /// Width of the laid-out text plus 4, rounded up; set by every layout.
    int textWidth = 0;
    /// Height of the laid-out text plus 4, rounded up; set by every layout.
    int textHeight = 0;

    /// Releases the text's own atlas region (hardware); the bitmap stays.
    void destroy() override;
    /// Plain text: the image's colour treatment; rich text: alpha only, the colour through the format.
    void updateColorTransform() override;
    /// Width of the text area.
    int get_width() const override { return _width; }
    /// Height of the text area.
    int get_height() const override { return _height; }
    /// Sets the image colour; rich text in the hardware mode is laid out in it again instead of tinted.
    int set_color(int value) override;

    /// Registers style under a tag name (replacing an earlier one); rich text is laid out again.
    virtual void addStyle(const std::string& tagName, StyleType style);
    /// Takes the tags out of the rich text into the field and applies the styles to their spans.
    virtual void matchStyles();
    /// Lays the text out and draws it into the bitmap, growing the area and the bitmap if allowed.
    virtual void updateTextBuffer();

    /// The plain text (in rich mode, the rich text without its tags).
    virtual const std::string& get_text() const { return _text; }
    /// Replaces the plain text; returns value.
    virtual const std::string& set_text(const std::string& value);
    /// The rich text, or the plain text in plain mode.
    virtual const std::string& get_richText() const { return _richText ? *_richText : _text; }
    /// Sets rich text (null returns to plain text); returns value.
    virtual std::optional<std::string> set_richText(std::optional<std::string> value);
    /// The named property of the text, else of its field, else of its format; null when none has it.
    virtual Dynamic getTextProperty(const std::string& name) const;
    /// Sets the named property of the text, else of its field, else of its format (those two lay the
    /// text out again); false when none has it. Throws std::invalid_argument for a value of a kind the
    /// property cannot take.
    virtual bool setTextProperty(const std::string& name, const Dynamic& value);
    /// Name of the font last set.
    const std::string& get_font() const { return _font; }
    /// Looks the font asset up and lays the text out in it; returns the font's name.
    virtual const std::string& set_font(const std::string& value);
    /// Font size of the base format.
    int get_size() const { return _size; }
    /// Sets the font size; returns value.
    virtual int set_size(int value);
    /// Alignment of the base format.
    const std::string& get_align() const { return _align; }
    /// Sets the alignment ("left", "center", "right"); returns value.
    virtual const std::string& set_align(const std::string& value);
    /// Extra space between lines.
    int get_leading() const { return _leading; }
    /// Sets the leading; returns value.
    virtual int set_leading(int value);
    /// Lines wrap at the area width.
    bool get_wordWrap() const { return _wordWrap; }
    /// Switches word wrap; returns value.
    virtual bool set_wordWrap(bool value);

    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    /// The numeric names a text adds to Image's: size, leading, textWidth and textHeight.
    static const PropertyTable<Text>& properties();

    /// The font of an asset path: registered under it, or served by the asset access (and then
    /// registered). A path with neither is said once and replaced by the engine's default font, else
    /// by any registered font; null only when no font is registered.
    static std::shared_ptr<platform::Font> findFont(const std::string& path);

    /// Keeps the picture of the plain text make makes (drawn by it, never taken from those kept), for
    /// the next text laid out with the same formats, text and sizes, which takes it instead of drawing
    /// its own: the texts a coming scene builds are drawn while an earlier one has time to spare, or those
    /// a scene builds later while it idles. What the first frame of the next scene leaves goes then
    /// (Engine). Rich text keeps nothing.
    static void keepPicture(const std::function<std::shared_ptr<Text>()>& make);
    /// As keepPicture, but the picture is kept for every text laid out alike, for as long as the engine
    /// runs, and those texts share it (one that is laid out again draws a picture of its own).
    static void sharePicture(const std::function<std::shared_ptr<Text>()>& make);

protected:
    struct Setup;
    Text(Setup&& setup, double x, double y);

    int _width = 0;                              ///< width of the text area
    int _height = 0;                             ///< height of the text area
    std::string _text;                           ///< plain text
    std::optional<std::string> _richText;        ///< rich text; none in plain mode
    std::shared_ptr<platform::TextField> _field; ///< lays out and renders the text
    platform::TextFormat _format;                ///< base format of the whole text
    std::map<std::string, StyleType> _styles;    ///< tag name → style

private:
    static Setup prepare(const std::string& text, int width, int height, TextOptions* options);
    void makeRegion();
    // Takes a picture kept for this text as it is laid out now as its own; false when none is.
    bool takeKeptPicture();
    // Takes kept as this text's picture, drawn from its texture.
    void adoptPicture(const KeptTextPicture& kept);
    // Draws make's text ahead: its picture, texture and where it shows, for a text laid out alike.
    static std::optional<KeptTextPicture> drawAhead(const std::function<std::shared_ptr<Text>()>& make);

    std::string _font;
    int _size = 0;
    std::string _align;
    int _leading = 0;
    bool _wordWrap = false;
    bool _sharesPicture = false; // the picture is one of QRW::sharedTextPictures
};

} // namespace quarrow
