// A text field: a box of text on the display list. Text comes in as UTF-8 and is kept as characters,
// each with its format (runs of equal formats); layout breaks lines at "\n", "\r" and "\r\n", wraps at
// spaces when word wrap is on, aligns and stacks lines inside a 2-pixel gutter, and the laid-out
// glyphs are rasterised with the fonts' anti-aliased coverage into a bitmap of the field's size, made
// again only after the text, a format or the box changed. The renderer and BitmapData::draw show that
// bitmap; drawn into a picture transparent all over, the glyphs go straight into its pixels instead.
#pragma once

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Font.h"
#include "platform/TextFormat.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class TextField : public DisplayObject {
public:
    /// Space between the box and the text on every side, in pixels.
    static constexpr double GUTTER = 2;

    /// An empty 100 × 100 field whose default format is size 12, black, left-aligned, no font named
    /// (which means the first registered font).
    TextField();
    ~TextField() override;

    /// The text as UTF-8.
    std::string get_text() const;
    /// Replaces the text; every character takes the default format.
    void set_text(const std::string& value);
    /// Number of characters.
    int get_length() const { return static_cast<int>(_chars.size()); }

    /// The format new text takes.
    const TextFormat& get_defaultTextFormat() const { return _defaultFormat; }
    /// Sets the properties value sets on the default format; unset ones keep their values. Text
    /// already in the field keeps its formats.
    void set_defaultTextFormat(const TextFormat& value);
    /// Applies the properties format sets to characters beginIndex…endIndex − 1. Both −1: the whole
    /// text; endIndex −1 alone: the one character at beginIndex. The range is clamped to the text.
    void setTextFormat(const TextFormat& format, int beginIndex = -1, int endIndex = -1);
    /// The properties that have one value over the range (same indices as setTextFormat); the others
    /// are unset.
    TextFormat getTextFormat(int beginIndex = -1, int endIndex = -1) const;

    /// Width of the box in pixels.
    double get_width() const { return _width; }
    /// Sets the width of the box (negative and NaN give 0).
    void set_width(double value);
    /// Height of the box in pixels.
    double get_height() const { return _height; }
    /// Sets the height of the box (negative and NaN give 0).
    void set_height(double value);
    /// Lines wrap at spaces, or inside a word longer than a line, at the box width less the gutters.
    bool get_wordWrap() const { return _wordWrap; }
    /// Switches word wrap.
    void set_wordWrap(bool value);
    /// Kept; the field offers no selection.
    bool selectable = true;
    /// Kept; every registered font is drawn from its own outlines.
    bool embedFonts = false;

    /// Width of the laid-out text: the widest line with its margins and indents, without the gutters.
    double get_textWidth() const;
    /// Height of the laid-out text: every line's ascent and descent, and the leading between lines,
    /// without the gutters. 0 for empty text.
    double get_textHeight() const;
    /// Number of laid-out lines (0 for empty text).
    int get_numLines() const;
    /// The characters of a laid-out line as UTF-8, with the break that ends it; empty out of range.
    std::string getLineText(int lineIndex) const;

    /// The field as drawn: a transparent bitmap of the box's size (whole pixels) with the text offset
    /// by the gutter and cut at the box's edge; null when the box has no area. Made again only when
    /// something changed since the last call.
    std::shared_ptr<BitmapData> renderedBitmap() const;
    /// Lets go of the pixels renderedBitmap keeps, for a field drawn once into a picture of its own;
    /// the next call makes them again.
    void releaseRenderedBitmap();
    /// Paints the field's text into target with the box's top-left corner at (x, y), as renderedBitmap
    /// would show it there, cut at the box's and the target's edges. Only for a target that is fully
    /// transparent (0) under the box: there the result is the field's own picture composited over it,
    /// made without that picture. Nothing for a box with no area.
    void rasteriseInto(BitmapData& target, int x, int y) const;

private:
    struct Run {
        int begin;
        int end;
        TextFormat format;
    };
    struct Style;  // a run's format resolved against the fonts and the defaults
    struct Placed; // one glyph at its place in the box
    struct Line {
        int begin = 0;
        int end = 0;      // excludes the break
        int next = 0;     // where the following line starts
        double width = 0; // without trailing spaces
        double top = 0;   // from the gutter
        double ascent = 0;
        double descent = 0;
        double leading = 0;
    };

    void changed();
    void layout() const;
    void resolveStyles() const;
    void layoutParagraph(int begin, int end, double& top) const;
    void placeLine(Line& line, int paragraphBegin) const;
    void rasterise() const;
    // The box's size in whole pixels, as rasterised; 0 × 0 for a box with no area.
    std::pair<int, int> pixelSize() const;
    // Blends the laid-out glyphs into the pixels of a stride-wide picture, the box's corner at (x, y),
    // within [0, clipWidth) × [0, clipHeight) of the picture.
    void paintGlyphs(std::uint32_t* pixels, int stride, int x, int y, int clipWidth, int clipHeight) const;
    int runIndexAt(int index) const;
    void splitRunsAt(int index);
    void mergeRuns();

    std::u32string _chars;
    std::vector<Run> _runs; // cover 0…length in order; none for empty text
    TextFormat _defaultFormat;
    double _width = 100;
    double _height = 100;
    bool _wordWrap = false;

    mutable bool _layoutDirty = true;
    mutable bool _pixelsDirty = true;
    mutable std::vector<Style> _styles; // one per run, and one for the default format last
    mutable std::vector<Line> _lines;
    mutable std::vector<Placed> _placed;
    mutable double _textWidth = 0;
    mutable double _textHeight = 0;
    mutable std::shared_ptr<BitmapData> _bitmap;
};

} // namespace platform
