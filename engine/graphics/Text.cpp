/*
 * Builds on-screen text objects that lay out a platform text field and draw it into a bitmap
 * picture, which in the hardware mode is also uploaded as an atlas region. prepare resolves the
 * options and font and sizes the first picture. The constructor hands that picture to Image and
 * lays out once through updateTextBuffer, which every setter calls again after changing the field
 * or its format. Rich text is a tagged string: TagPattern strips the tags, and the spans get the
 * StyleType formats registered by addStyle, so the colour goes into the format instead of the
 * image tint. Pictures drawn ahead by keepPicture or sharePicture wait in QRW's lists, and a later
 * text whose field, format and sizes match adopts one instead of drawing. Tables keyed by name let
 * scripted code read and write the text, its field and its format as Dynamic values.
 */
#include "engine/graphics/Text.h"

#include "engine/BitmapCache.h"
#include "engine/QRW.h"
#include "engine/graphics/TagPattern.h"
#include "engine/graphics/atlas/Atlas.h"
#include "engine/graphics/atlas/AtlasData.h"
#include "engine/graphics/atlas/AtlasRegion.h"
#include "engine/utils/MathUtil.h"
#include "platform/Assets.h"
#include "platform/Lib.h"
#include "platform/PreparedTexels.h"
#include "platform/ReportOnce.h"
#include "platform/Stage.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace quarrow {

using platform::TextFormat;

namespace {

// ---- Values by name ----

[[noreturn]] void wrongKind(std::string_view name, const Dynamic& value) {
    // The message names the property and the kind the value has, as Dynamic::kindName gives it;
    // wrongKind never returns, so a value of the wrong kind never reaches a setter.
    throw std::invalid_argument("\"" + std::string(name) + "\" cannot take a " +
                                Dynamic::kindName(value.kind()) + " value");
}
// Each reader returns the value only when its kind matches and otherwise throws invalid_argument
// naming the property, so callers need no kind checks of their own.
double numberOf(std::string_view name, const Dynamic& v) {
    if (!v.isNumber()) wrongKind(name, v);
    return v.asNumber();
}
bool boolOf(std::string_view name, const Dynamic& v) {
    if (!v.isBool()) wrongKind(name, v);
    return v.asBool();
}
const std::string& stringOf(std::string_view name, const Dynamic& v) {
    if (!v.isString()) wrongKind(name, v);
    return v.asString();
}

// A getter and setter pair for one property name; the setter is also passed the name, so that a
// kind error can report it.
template <typename T> struct Accessor {
    std::function<Dynamic(const T&)> get;
    std::function<void(T&, std::string_view, const Dynamic&)> set; // null: read-only
};
// Keys are views of the string literals emplaced below, which live for the whole program; lookups
// by std::string convert to a view.
template <typename T> using AccessorTable = std::unordered_map<std::string_view, Accessor<T>>;

// A format property is unset by null and set by a value of its own kind.
template <typename V, typename Convert>
Accessor<TextFormat> formatAccessor(std::optional<V> TextFormat::*member, Convert convert) {
    // An unset property reads as null and a set one as its value; the setter resets on null, so
    // writing a value read back restores the same state.
    return {[member](const TextFormat& f) { return (f.*member) ? Dynamic(*(f.*member)) : Dynamic(); },
            [member, convert](TextFormat& f, std::string_view name, const Dynamic& v) {
                if (v.isNull())
                    (f.*member).reset();
                else
                    f.*member = convert(name, v);
            }};
}

const AccessorTable<TextFormat>& formatProperties() {
    // Built once, on first use, as a function-local static; later calls return the same table.
    static const AccessorTable<TextFormat> table = [] {
        auto str = [](std::string_view n, const Dynamic& v) { return stringOf(n, v); };
        auto num = [](std::string_view n, const Dynamic& v) { return numberOf(n, v); };
        auto flag = [](std::string_view n, const Dynamic& v) { return boolOf(n, v); };
        // Colours arrive as numbers and are stored as ints through toInt; a value such as
        // 16711680.0 is stored as 16711680.
        auto integer = [](std::string_view n, const Dynamic& v) { return toInt(numberOf(n, v)); };
        AccessorTable<TextFormat> t;
        t.emplace("align", formatAccessor(&TextFormat::align, str));
        t.emplace("blockIndent", formatAccessor(&TextFormat::blockIndent, num));
        t.emplace("bold", formatAccessor(&TextFormat::bold, flag));
        t.emplace("bullet", formatAccessor(&TextFormat::bullet, flag));
        t.emplace("color", formatAccessor(&TextFormat::color, integer));
        t.emplace("display", formatAccessor(&TextFormat::display, str));
        t.emplace("font", formatAccessor(&TextFormat::font, str));
        t.emplace("indent", formatAccessor(&TextFormat::indent, num));
        t.emplace("italic", formatAccessor(&TextFormat::italic, flag));
        t.emplace("kerning", formatAccessor(&TextFormat::kerning, flag));
        t.emplace("leading", formatAccessor(&TextFormat::leading, num));
        t.emplace("leftMargin", formatAccessor(&TextFormat::leftMargin, num));
        t.emplace("letterSpacing", formatAccessor(&TextFormat::letterSpacing, num));
        t.emplace("rightMargin", formatAccessor(&TextFormat::rightMargin, num));
        t.emplace("size", formatAccessor(&TextFormat::size, num));
        t.emplace("target", formatAccessor(&TextFormat::target, str));
        t.emplace("underline", formatAccessor(&TextFormat::underline, flag));
        t.emplace("url", formatAccessor(&TextFormat::url, str));
        t.emplace("tabStops",
                  Accessor<TextFormat>{[](const TextFormat& f) {
                                           // An unset list reads as null rather than as an empty
                                           // array, which keeps it apart from an explicit empty
                                           // list.
                                           if (!f.tabStops) return Dynamic();
                                           Dynamic::Array stops;
                                           for (int s : *f.tabStops)
                                               stops.emplace_back(s);
                                           return Dynamic(std::move(stops));
                                       },
                                       [](TextFormat& f, std::string_view name, const Dynamic& v) {
                                           // Null clears the list and any non-array throws; every
                                           // element must be a number, and the stops are assigned
                                           // only after all of them convert, so [12, "a"] throws
                                           // and leaves the old stops in place.
                                           if (v.isNull()) return f.tabStops.reset();
                                           const Dynamic::Array* stops = v.asArray();
                                           if (!stops) wrongKind(name, v);
                                           std::vector<int> out;
                                           for (const Dynamic& s : *stops)
                                               out.push_back(toInt(numberOf(name, s)));
                                           f.tabStops = std::move(out);
                                       }});
        return t;
    }();
    return table;
}

const AccessorTable<platform::TextField>& fieldProperties() {
    using platform::TextField;
    // These setters write the platform field directly; setTextProperty lays the text out again
    // after any of them.
    static const AccessorTable<TextField> table = [] {
        auto number = [](auto get, auto set) {
            return Accessor<TextField>{
                [get](const TextField& f) { return Dynamic(get(f)); },
                [set](TextField& f, std::string_view n, const Dynamic& v) { set(f, numberOf(n, v)); }};
        };
        auto flag = [](auto get, auto set) {
            return Accessor<TextField>{
                [get](const TextField& f) { return Dynamic(get(f)); },
                [set](TextField& f, std::string_view n, const Dynamic& v) { set(f, boolOf(n, v)); }};
        };
        // A null setter makes a measured value read-only; setTextProperty checks for it and moves
        // on to the next table.
        auto readOnly = [](auto get) {
            return Accessor<TextField>{[get](const TextField& f) { return Dynamic(get(f)); }, nullptr};
        };
        AccessorTable<TextField> t;
        // This entry writes the field's text directly; setTextProperty finds the Text table's own
        // "text" first.
        t.emplace("text", Accessor<TextField>{[](const TextField& f) { return Dynamic(f.get_text()); },
                                              [](TextField& f, std::string_view n, const Dynamic& v) {
                                                  f.set_text(stringOf(n, v));
                                              }});
        t.emplace("name", Accessor<TextField>{[](const TextField& f) { return Dynamic(f.name); },
                                              [](TextField& f, std::string_view n, const Dynamic& v) {
                                                  f.name = stringOf(n, v);
                                              }});
        t.emplace("width", number([](const TextField& f) { return f.get_width(); },
                                  [](TextField& f, double v) { f.set_width(v); }));
        t.emplace("height", number([](const TextField& f) { return f.get_height(); },
                                   [](TextField& f, double v) { f.set_height(v); }));
        t.emplace("x",
                  number([](const TextField& f) { return f.x; }, [](TextField& f, double v) { f.x = v; }));
        t.emplace("y",
                  number([](const TextField& f) { return f.y; }, [](TextField& f, double v) { f.y = v; }));
        t.emplace("alpha", number([](const TextField& f) { return f.alpha; },
                                  [](TextField& f, double v) { f.alpha = v; }));
        t.emplace("scaleX", number([](const TextField& f) { return f.scaleX; },
                                   [](TextField& f, double v) { f.scaleX = v; }));
        t.emplace("scaleY", number([](const TextField& f) { return f.scaleY; },
                                   [](TextField& f, double v) { f.scaleY = v; }));
        t.emplace("rotation", number([](const TextField& f) { return f.rotation; },
                                     [](TextField& f, double v) { f.rotation = v; }));
        t.emplace("wordWrap", flag([](const TextField& f) { return f.get_wordWrap(); },
                                   [](TextField& f, bool v) { f.set_wordWrap(v); }));
        t.emplace("selectable", flag([](const TextField& f) { return f.selectable; },
                                     [](TextField& f, bool v) { f.selectable = v; }));
        t.emplace("embedFonts", flag([](const TextField& f) { return f.embedFonts; },
                                     [](TextField& f, bool v) { f.embedFonts = v; }));
        t.emplace("visible", flag([](const TextField& f) { return f.visible; },
                                  [](TextField& f, bool v) { f.visible = v; }));
        t.emplace("textWidth", readOnly([](const TextField& f) { return f.get_textWidth(); }));
        t.emplace("textHeight", readOnly([](const TextField& f) { return f.get_textHeight(); }));
        t.emplace("length", readOnly([](const TextField& f) { return f.get_length(); }));
        t.emplace("numLines", readOnly([](const TextField& f) { return f.get_numLines(); }));
        return t;
    }();
    return table;
}

const AccessorTable<Text>& textProperties() {
    // Setters here go through Text's own setters, which decide for themselves whether to lay out
    // again.
    static const AccessorTable<Text> table = [] {
        auto flag = [](auto get, auto set) {
            return Accessor<Text>{
                [get](const Text& t) { return Dynamic(get(t)); },
                [set](Text& t, std::string_view n, const Dynamic& v) { set(t, boolOf(n, v)); }};
        };
        auto integer = [](auto get, auto set) {
            return Accessor<Text>{
                [get](const Text& t) { return Dynamic(get(t)); },
                [set](Text& t, std::string_view n, const Dynamic& v) { set(t, toInt(numberOf(n, v))); }};
        };
        auto string = [](auto get, auto set) {
            return Accessor<Text>{
                [get](const Text& t) { return Dynamic(get(t)); },
                [set](Text& t, std::string_view n, const Dynamic& v) { set(t, stringOf(n, v)); }};
        };
        AccessorTable<Text> t;
        t.emplace("resizable",
                  flag([](const Text& x) { return x.resizable; }, [](Text& x, bool v) { x.resizable = v; }));
        t.emplace("visible", flag([](const Text& x) { return x.get_visible(); },
                                  [](Text& x, bool v) { x.set_visible(v); }));
        t.emplace("active",
                  flag([](const Text& x) { return x.active; }, [](Text& x, bool v) { x.active = v; }));
        t.emplace("relative",
                  flag([](const Text& x) { return x.relative; }, [](Text& x, bool v) { x.relative = v; }));
        t.emplace("blit", flag([](const Text& x) { return x.blit; }, [](Text& x, bool v) { x.blit = v; }));
        t.emplace("smooth",
                  flag([](const Text& x) { return x.smooth; }, [](Text& x, bool v) { x.smooth = v; }));
        t.emplace("flipped", flag([](const Text& x) { return x.get_flipped(); },
                                  [](Text& x, bool v) { x.set_flipped(v); }));
        t.emplace("wordWrap", flag([](const Text& x) { return x.get_wordWrap(); },
                                   [](Text& x, bool v) { x.set_wordWrap(v); }));
        t.emplace("textWidth", integer([](const Text& x) { return x.textWidth; },
                                       [](Text& x, int v) { x.textWidth = v; }));
        t.emplace("textHeight", integer([](const Text& x) { return x.textHeight; },
                                        [](Text& x, int v) { x.textHeight = v; }));
        t.emplace("size",
                  integer([](const Text& x) { return x.get_size(); }, [](Text& x, int v) { x.set_size(v); }));
        t.emplace("leading", integer([](const Text& x) { return x.get_leading(); },
                                     [](Text& x, int v) { x.set_leading(v); }));
        t.emplace("color", integer([](const Text& x) { return x.get_color(); },
                                   [](Text& x, int v) { x.set_color(v); }));
        t.emplace("text", string([](const Text& x) { return x.get_text(); },
                                 [](Text& x, const std::string& v) { x.set_text(v); }));
        t.emplace("font", string([](const Text& x) { return x.get_font(); },
                                 [](Text& x, const std::string& v) { x.set_font(v); }));
        t.emplace("align", string([](const Text& x) { return x.get_align(); },
                                  [](Text& x, const std::string& v) { x.set_align(v); }));
        // Null returns the text to plain; any other value must be a string.
        t.emplace("richText", Accessor<Text>{[](const Text& x) { return Dynamic(x.get_richText()); },
                                             [](Text& x, std::string_view n, const Dynamic& v) {
                                                 if (v.isNull())
                                                     x.set_richText(std::nullopt);
                                                 else
                                                     x.set_richText(stringOf(n, v));
                                             }});
        return t;
    }();
    return table;
}

// ---- Options ----

const Dynamic& option(TextOptions& options, const char* key, Dynamic fallback) {
    // A missing or null option is replaced by the fallback in the caller's own options, so after
    // prepare those options show every default used; the returned reference points into them.
    const Dynamic* value = options.get(key);
    if (!value || value->isNull()) options.set(key, std::move(fallback));
    return *options.get(key);
}

} // namespace

// ---- StyleType ----

StyleType StyleType::fromTextOptions(const TextOptions& options) {
    // Every option must name a TextFormat property or invalid_argument is thrown, and values pass
    // the same kind-checked setters as scripted writes; {bold: true, size: 14} sets two properties
    // and leaves the rest unset.
    TextFormat format;
    for (const auto& [name, value] : options) {
        auto it = formatProperties().find(name);
        if (it == formatProperties().end())
            throw std::invalid_argument("\"" + name + "\" is not a TextFormat property");
        it->second.set(format, name, value);
    }
    return StyleType(std::move(format));
}

StyleType StyleType::fromDynamic(const Dynamic& object) {
    // Anything that is not an object gives a default StyleType instead of throwing.
    const DynamicObject* fields = object.asObject();
    return fields ? fromTextOptions(*fields) : StyleType();
}

// ---- Text ----

struct Text::Setup {
    // Carries what prepare works out to the constructor, which needs the prepared picture for its
    // Image base before any of its own members exist.
    Prepared prepared;
    std::shared_ptr<platform::TextField> field;
    TextFormat format;
    std::string text;
    int width = 0;
    int height = 0;
    bool resizable = true;
    int size = 0;
    int color = 0;
    std::string fontName;
    std::string align;
    int leading = 0;
    bool wordWrap = false;
};

std::shared_ptr<platform::Font> Text::findFont(const std::string& path) {
    // Fonts are tried in order: one registered under this path, a font asset, the default font,
    // and last the platform fallback. The result can still be null, and callers turn that into an
    // empty font name.
    if (auto font = platform::Font::fontById(path)) return font;
    // The asset access is asked only for a font it has, so that a missing one is said once, below.
    if (platform::Assets::exists(path, platform::AssetType::FONT)) {
        if (auto font = platform::Assets::getFont(path)) {
            platform::Font::registerFont(path, font); // text fields find fonts by name
            return font;
        }
    }
    std::shared_ptr<platform::Font> fallback;
    // When the path is the default font itself, it was already looked up at the top and not found.
    if (path != QRW::defaultFont) fallback = platform::Font::fontById(QRW::defaultFont);
    if (!fallback) fallback = platform::Font::fallbackFont();
    // Each missing path is reported once, however many texts ask for it.
    if (platform::firstReport("missing font", path)) {
        PLATFORM_TRACE("There is no font \"" + path + "\"; texts use " +
                       (fallback ? "\"" + fallback->fontName + "\"" : std::string("no font")) + " instead.");
    }
    return fallback;
}

Text::Setup Text::prepare(const std::string& text, int width, int height, TextOptions* options) {
    // Without caller options, a local set takes the defaults, so option always has somewhere to
    // write them.
    TextOptions own;
    TextOptions& opts = options ? *options : own;
    Setup s;
    std::string fontPath = option(opts, "font", Dynamic(QRW::defaultFont)).asString(QRW::defaultFont);
    s.size = toInt(option(opts, "size", Dynamic(DEFAULT_SIZE)).asNumber(DEFAULT_SIZE));
    s.align = option(opts, "align", Dynamic("left")).asString("left");
    s.color = toInt(option(opts, "color", Dynamic(0xFFFFFF)).asNumber(0xFFFFFF));
    s.resizable = option(opts, "resizable", Dynamic(true)).asBool(true);
    s.wordWrap = option(opts, "wordWrap", Dynamic(false)).asBool(false);
    s.leading = toInt(option(opts, "leading", Dynamic(0)).asNumber(0));

    auto font = findFont(fontPath);
    s.fontName = font ? font->fontName : "";
    // The format starts white at the chosen size; the constructor applies the real colour
    // afterwards through set_color.
    s.format = TextFormat(s.fontName, static_cast<double>(s.size), 0xFFFFFF);
    s.format.align = s.align;
    s.format.leading = s.leading;

    s.field = std::make_shared<platform::TextField>();
    s.field->set_wordWrap(s.wordWrap);
    s.field->set_defaultTextFormat(s.format);
    s.field->set_text(text);
    s.field->selectable = false;
    s.text = text;

    // A width or height of 0 means fit the text: a measured width of 80 gives 84.
    s.width = width != 0 ? width : toInt(s.field->get_textWidth() + 4);
    s.height = height != 0 ? height : toInt(s.field->get_textHeight() + 4);
    // The picture is sized here once; updateTextBuffer replaces it only when it must grow or is
    // shared.
    auto bitmap = bitmaps::create(s.width, s.height, true, 0);

    // A text has its buffer in both modes: rich text is coloured through it, and immediate drawing
    // renders any text in software.
    s.prepared.blit = true;
    s.prepared.source = bitmap;
    s.prepared.sourceRect = std::make_shared<platform::Rectangle>(bitmap->rect());
    // Only the hardware mode uploads the picture as an atlas region; the buffer mode draws from
    // the bitmap.
    if (QRW::renderMode == RenderMode::HARDWARE)
        s.prepared.region = Atlas::loadImageAsRegion(AtlasData::create(bitmap));
    return s;
}

// Options are resolved and the first picture is made before the object exists; see prepare.
Text::Text(const std::string& text, double x, double y, int width, int height, TextOptions* options)
    : Text(prepare(text, width, height, options), x, y) {}

// Image is built first from the prepared picture and the members take the Setup's pieces by move,
// so layout can start only in the body.
Text::Text(Setup&& s, double x, double y)
    : Image(s.prepared), resizable(s.resizable), _width(s.width), _height(s.height), _text(std::move(s.text)),
      _field(std::move(s.field)), _format(std::move(s.format)), _font(std::move(s.fontName)),
      _align(std::move(s.align)), _leading(s.leading), _wordWrap(s.wordWrap) {
    // prepared.blit was set for the picture's sake; the render mode decides whether this text
    // blits.
    blit = QRW::renderMode == RenderMode::BUFFER;
    // The format holds the size already: the text is laid out once, at it.
    _size = s.size;
    // The picture is laid out and drawn first; colour and position are then applied to the
    // finished image.
    updateTextBuffer();
    set_color(s.color);
    set_x(x);
    set_y(y);
}

Text::~Text() = default;

void Text::makeRegion() {
    // Uploads the current picture as a new atlas region; callers destroy any old region first.
    _region = Atlas::loadImageAsRegion(AtlasData::create(_source));
}

void Text::destroy() {
    // Only the atlas region is released here; the bitmap stays with the object.
    if (_region) _region->destroy();
}

void Text::updateTextBuffer() {
    // Plain text is laid out in white and tinted by the image, while rich text bakes its colour
    // into the format and matchStyles lays the tagged spans on top.
    if (!_richText) {
        _format.color = 0xFFFFFF;
        _field->setTextFormat(_format);
    } else {
        _format.color = _color;
        matchStyles();
    }

    // Wrapping is measured at the text's width, then the field is fixed to the fitted width before
    // the height is measured: a measure of 57.3 by 17 gives textWidth 62 and textHeight 21.
    _field->set_width(_width);
    textWidth = toInt(std::ceil(_field->get_textWidth() + 4));
    _field->set_width(textWidth);
    textHeight = toInt(std::ceil(_field->get_textHeight() + 4));
    _field->set_height(textHeight);
    // A resizable text only ever grows to fit its text; a fixed one keeps its size, and the field
    // is set to that size below.
    if (resizable) {
        _width = std::max(_width, textWidth);
        _height = std::max(_height, textHeight);
    }

    // A picture shared with other texts is theirs too: this text draws a picture of its own.
    if (_sharesPicture || _width > _source->width() || _height > _source->height()) {
        // The new picture is at least as large as the old one in both directions, so it never
        // shrinks, and the buffer is rebuilt to match it, as is the atlas region in the hardware
        // mode.
        _sharesPicture = false;
        _source = bitmaps::create(std::max(_width, _source->width()), std::max(_height, _source->height()),
                                    true, 0);
        _sourceRect = std::make_shared<platform::Rectangle>(_source->rect());
        createBuffer();
        if (!blit) {
            if (_region) _region->destroy();
            makeRegion();
        }
    } else {
        // A picture reused in place is filled with 0 over its whole rectangle before the redraw.
        _source->fillRect(*_sourceRect, 0);
    }

    _field->set_width(_width);
    _field->set_height(_height);
    // A kept picture that matches this text's field, format and sizes is adopted instead of
    // drawing; the check comes after sizing because it compares the picture's dimensions.
    if (!takeKeptPicture()) _source->draw(*_field);
    // The picture holds the text now; the field's own pixels would only wait for the next change.
    _field->releaseRenderedBitmap();
    Image::updateBuffer();
}

std::optional<KeptTextPicture> Text::drawAhead(const std::function<std::shared_ptr<Text>()>& make) {
    // Set aside while the text is made, so that a text like one kept draws a picture of its own.
    std::vector<KeptTextPicture> kept = std::move(QRW::keptTextPictures);
    std::vector<KeptTextPicture> shared = std::move(QRW::sharedTextPictures);
    // A moved-from vector has an unspecified state, so both lists are cleared explicitly; with
    // both empty, takeKeptPicture returns at once for the text being made.
    QRW::keptTextPictures.clear();
    QRW::sharedTextPictures.clear();
    std::shared_ptr<Text> made;
    // On any exception the lists are restored before rethrowing, so a failed make never loses the
    // pictures set aside.
    try {
        made = make();
    } catch (...) {
        QRW::keptTextPictures = std::move(kept);
        QRW::sharedTextPictures = std::move(shared);
        throw;
    }
    QRW::keptTextPictures = std::move(kept);
    QRW::sharedTextPictures = std::move(shared);
    // takeKeptPicture never adopts for rich text, so nothing is recorded for it or for a null
    // result.
    if (!made || made->_richText) return std::nullopt;
    const std::shared_ptr<platform::BitmapData>& picture = made->_source;
    // The recorded fields are exactly those takeKeptPicture compares, and the picture is held by
    // shared pointer alongside them.
    KeptTextPicture drawn{made->_field->get_defaultTextFormat(),
                          made->_format,
                          made->_field->get_text(),
                          made->_wordWrap,
                          made->_width,
                          made->_height,
                          picture->width(),
                          picture->height(),
                          picture,
                          made->_region ? made->_region->parent() : nullptr};
    // Where the picture shows is found now rather than at its first draw.
    if (drawn.atlas) drawn.atlas->opaqueBounds(picture->rect());
    // A picture shown texel by texel gets a texture of its own size, which can be made ahead.
    if (drawn.atlas &&
        platform::Stage::showsTexelByTexel(drawn.pictureWidth, drawn.pictureHeight, made->smooth))
        platform::PreparedTexels::makeTextureOf(picture, made->smooth);
    return drawn;
}

void Text::keepPicture(const std::function<std::shared_ptr<Text>()>& make) {
    // A kept picture serves at most one later text and is removed from the list when taken.
    if (auto drawn = drawAhead(make)) QRW::keptTextPictures.push_back(std::move(*drawn));
}

void Text::sharePicture(const std::function<std::shared_ptr<Text>()>& make) {
    // A shared picture stays in its list for any number of texts; each taker is marked as sharing,
    // so its next change draws into a picture of its own.
    if (auto drawn = drawAhead(make)) QRW::sharedTextPictures.push_back(std::move(*drawn));
}

void Text::adoptPicture(const KeptTextPicture& kept) {
    // The match guarantees equal picture sizes, so _sourceRect stays valid. In the hardware mode
    // the region is rebuilt from the kept atlas, or from the picture when that gives none.
    _source = kept.picture;
    if (!blit && _region) {
        _region->destroy();
        _region = kept.atlas ? Atlas::loadImageAsRegion(kept.atlas) : nullptr;
        if (!_region) makeRegion();
    }
}

bool Text::takeKeptPicture() {
    // Rich text never adopts a picture, and with both lists empty the comparison is skipped.
    if (_richText || (QRW::keptTextPictures.empty() && QRW::sharedTextPictures.empty())) return false;
    const std::string text = _field->get_text();
    // A match needs the same text, both formats, wrap setting, logical size and picture size.
    auto alike = [&](const KeptTextPicture& kept) {
        return kept.text == text && kept.format == _format && kept.wordWrap == _wordWrap &&
               kept.width == _width && kept.height == _height && kept.pictureWidth == _source->width() &&
               kept.pictureHeight == _source->height() &&
               kept.defaultFormat == _field->get_defaultTextFormat();
    };
    // Kept pictures are tried before shared ones, so a single-use picture is spent first.
    auto& kept = QRW::keptTextPictures;
    if (auto it = std::find_if(kept.begin(), kept.end(), alike); it != kept.end()) {
        adoptPicture(*it);
        kept.erase(it);
        return true;
    }
    auto& shared = QRW::sharedTextPictures;
    if (auto it = std::find_if(shared.begin(), shared.end(), alike); it != shared.end()) {
        adoptPicture(*it);
        _sharesPicture = true;
        return true;
    }
    return false;
}

void Text::matchStyles() {
    // The tagged source is copied to _text and stripped one pair at a time, while the field
    // receives the text with all tags removed and one base format; styles are laid on top of that.
    _text = *_richText;
    _field->set_text(TagPattern::replaceAll(*_richText));
    _field->setTextFormat(_format);
    // Each pass searches from the start of the rewritten text, so a pair around a pair already
    // stripped, as in <a><b>x</b></a>, matches on a later pass.
    while (auto match = TagPattern::search(_text)) {
        std::string tag(match->tag), content(match->content);
        std::size_t p = match->position;
        // The pair is replaced by its content, so later offsets refer to the stripped text: for
        // a<b>xy</b>c, p is 1, the match is 9 bytes long, and _text becomes axyc.
        _text = _text.substr(0, p) + content + _text.substr(p + match->length);
        auto style = _styles.find(tag);
        // A tag with no registered style is still stripped from _text, just left unformatted.
        if (style == _styles.end()) continue;
        // The field counts characters, the tags bytes; a span past the field's text is cut there.
        int begin = platform::utf8CharacterCount(_text, p);
        int end = begin + platform::utf8CharacterCount(content);
        _field->setTextFormat(style->second.toTextformat(), begin, end);
    }
}

void Text::updateColorTransform() {
    if (!_richText) {
        Image::updateColorTransform();
        return;
    }
    // Rich text is tinted only for alpha; its colour lives in the format.
    if (_alpha == 1 || !_colorTransform) {
        _tint = nullptr;
    } else {
        _tint = _colorTransform;
        *_tint = platform::ColorTransform(1, 1, 1, _alpha);
    }
    // Only a colour change needs a new layout; otherwise the existing picture is just pushed to
    // the buffer.
    if (_format.color && *_format.color == _color)
        Image::updateBuffer();
    else
        updateTextBuffer();
}

// Tiles would multiply the colour the rich text is already laid out in, so in the hardware mode rich
// text keeps white tiles and is laid out again in the new colour.
int Text::set_color(int value) {
    // Image::set_color runs first so that _color already holds the new value when it is compared
    // with the format's colour.
    int result = Image::set_color(value);
    if (_richText && !blit) {
        _red = _green = _blue = 1;
        if (!(_format.color && *_format.color == _color)) updateTextBuffer();
    }
    return result;
}

void Text::addStyle(const std::string& tagName, StyleType style) {
    // A tag name that already has a style is replaced. Rich text is laid out again at once, and
    // plain text keeps the style for when rich text is set.
    _styles.insert_or_assign(tagName, std::move(style));
    if (_richText) updateTextBuffer();
}

const std::string& Text::set_text(const std::string& value) {
    // Writing an unchanged plain text does nothing; with rich text set, the write always goes
    // through.
    if (value == _text && !_richText) return _text;
    _text = value;
    _field->set_text(value);
    if (!_richText)
        updateTextBuffer();
    else
        updateColorTransform();
    return _text;
}

std::optional<std::string> Text::set_richText(std::optional<std::string> value) {
    if (value == _richText) return value;
    // wasPlain is taken before _richText changes, and it picks which of the three paths below
    // runs.
    bool wasPlain = !_richText;
    _richText = value;
    // An empty rich string also clears the stored and displayed text.
    if (value && value->empty()) {
        _text.clear();
        _field->set_text("");
    }
    if (wasPlain && value) {
        // The format colour and tint are reset to white, so updateColorTransform treats any other
        // colour as new: 0xFF0000 is laid out there once, while 0xFFFFFF needs the explicit call
        // below.
        _format.color = 0xFFFFFF;
        _red = _green = _blue = 1;
        bool laysOut = _color != 0xFFFFFF; // the colour path lays out when the colour is not the format's
        updateColorTransform();
        if (!laysOut) updateTextBuffer();
    } else if (!value) {
        // Back to plain text: one format over all of it (no style runs left), coloured by the image again.
        _field->set_text(_text);
        // The tint is rebuilt from the packed colour: 0x3366CC gives red 0.2, green 0.4 and blue
        // 0.8.
        _red = ((_color >> 16) & 0xFF) / 255.0;
        _green = ((_color >> 8) & 0xFF) / 255.0;
        _blue = (_color & 0xFF) / 255.0;
        updateTextBuffer();
        Image::updateColorTransform();
    } else {
        // One rich text replaced by another: the styles are matched again on the new source.
        updateTextBuffer();
    }
    return value;
}

const std::string& Text::set_font(const std::string& value) {
    if (value == _font) return _font;
    auto font = findFont(value);
    // The stored name is the found font's own name, or empty when no font exists, and that is what
    // the getter returns.
    _font = font ? font->fontName : "";
    _format.font = _font;
    updateTextBuffer();
    return _font;
}

int Text::set_size(int value) {
    // This setter and the ones after it return early on an unchanged value, so writing the same
    // value never lays the text out again.
    if (value == _size) return value;
    _size = value;
    _format.size = value;
    updateTextBuffer();
    return value;
}

const std::string& Text::set_align(const std::string& value) {
    if (value == _align) return _align;
    _align = value;
    _format.align = value;
    updateTextBuffer();
    return _align;
}

int Text::set_leading(int value) {
    if (value == _leading) return value;
    _leading = value;
    _format.leading = value;
    updateTextBuffer();
    return value;
}

bool Text::set_wordWrap(bool value) {
    if (value != _wordWrap) {
        _wordWrap = value;
        _field->set_wordWrap(value);
        updateTextBuffer();
    }
    return value;
}

Dynamic Text::getTextProperty(const std::string& name) const {
    // Reads check the Text table first, then, only for names it lacks, the numeric Text and Image
    // properties, then the field, then the format. A null from the Text or field table falls
    // through to the next table.
    if (auto it = textProperties().find(name); it != textProperties().end()) {
        Dynamic v = it->second.get(*this);
        if (!v.isNull()) return v;
    } else if (auto number = getProperty(name)) {
        return Dynamic(*number);
    }
    if (auto it = fieldProperties().find(name); it != fieldProperties().end()) {
        Dynamic v = it->second.get(*_field);
        if (!v.isNull()) return v;
    }
    if (auto it = formatProperties().find(name); it != formatProperties().end())
        return it->second.get(_format);
    return Dynamic();
}

bool Text::setTextProperty(const std::string& name, const Dynamic& value) {
    // Writes go to the first table that has a setter for the name, in the same order as reads with
    // Image's own table between; field and format writes lay out again here, and Text's setters
    // handle their own layout.
    if (auto it = textProperties().find(name); it != textProperties().end() && it->second.set) {
        it->second.set(*this, name, value);
        return true;
    }
    if (auto it = properties().entries().find(name); it != properties().entries().end()) {
        // The numeric tables take only numbers; any other kind throws through numberOf.
        it->second.set(*this, numberOf(name, value));
        return true;
    }
    if (auto it = Image::properties().entries().find(name);
        it != Image::properties().entries().end() && it->second.set) {
        it->second.set(*this, numberOf(name, value));
        return true;
    }
    if (auto it = fieldProperties().find(name); it != fieldProperties().end() && it->second.set) {
        it->second.set(*_field, name, value);
        updateTextBuffer();
        return true;
    }
    if (auto it = formatProperties().find(name); it != formatProperties().end()) {
        it->second.set(_format, name, value);
        updateTextBuffer();
        return true;
    }
    return false;
}

const PropertyTable<Text>& Text::properties() {
    // These are the numeric names Text adds over Image. size and leading go through their setters
    // and so lay out again, while textWidth and textHeight only overwrite the stored measures.
    static const PropertyTable<Text> table = [] {
        // Image's names are asked of Image itself, which keeps its read-only ones read-only.
        PropertyTable<Text> t;
        t.add(
            "size", [](const Text& x) { return double(x.get_size()); },
            [](Text& x, double v) { x.set_size(toInt(v)); });
        t.add(
            "leading", [](const Text& x) { return double(x.get_leading()); },
            [](Text& x, double v) { x.set_leading(toInt(v)); });
        t.add(
            "textWidth", [](const Text& x) { return double(x.textWidth); },
            [](Text& x, double v) { x.textWidth = toInt(v); });
        t.add(
            "textHeight", [](const Text& x) { return double(x.textHeight); },
            [](Text& x, double v) { x.textHeight = toInt(v); });
        return t;
    }();
    return table;
}

std::optional<double> Text::getProperty(std::string_view name) const {
    // Text's own names take precedence, and any other name is Image's.
    if (auto v = properties().get(*this, name)) return v;
    return Image::getProperty(name);
}

bool Text::setProperty(std::string_view name, double value) {
    // Image is asked only when Text's table does not take the name.
    return properties().set(*this, name, value) || Image::setProperty(name, value);
}

} // namespace quarrow
