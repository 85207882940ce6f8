// Layout happens lazily: setters only mark the field changed, and the first read of a metric or of the
// pixels lays the text out again. Pixels are rasterised into one bitmap that is reused while the box
// keeps its size, so the renderer's texture of it is only uploaded again.
#include "platform/TextField.h"

#include "platform/Lib.h"
#include "platform/Numeric.h"
#include "platform/PixelWork.h"
#include "platform/ReportOnce.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Caps each side of the rendered bitmap; a larger box is cut at this size.
constexpr int MAX_BITMAP_SIDE = 16384;

enum class Align { LEFT, CENTER, RIGHT };

// Treats an unset value, NaN or an infinity as unset.
double finiteOr(const std::optional<double>& v, double fallback) {
    return v && std::isfinite(*v) ? *v : fallback;
}

// Only these two characters end a paragraph; "\r\n" is paired up in layout.
bool isBreak(char32_t c) {
    return c == U'\n' || c == U'\r';
}
// Only these two characters are break points for word wrap, and they hang past the wrap edge.
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// A font name nobody registered is said once; the text is drawn in the fallback font.
void traceUnknownFont(const std::string& name, const std::shared_ptr<Font>& used) {
    if (!firstReport("unregistered font", name)) return;
    PLATFORM_TRACE("No font is registered as \"" + name + "\"; using " +
                   (used ? "\"" + used->fontName + "\"" : std::string("no font")) + ".");
}

// Rounds halves upward: 2.5 gives 3, and −0.5 gives 0.
int roundToInt(double v) {
    return truncToInt(std::floor(v + 0.5));
}

// Source-over of an 8-bit coverage in colour rgb onto a straight-alpha pixel.
std::uint32_t blendCoverage(std::uint32_t dst, std::uint32_t rgb, std::uint32_t a) {
    // Zero coverage leaves the pixel as it is.
    if (a == 0) return dst;
    std::uint32_t da = dst >> 24;
    // When the source is opaque or the destination is empty, the source colour with the coverage
    // as its alpha is the exact result.
    if (a == 255 || da == 0) return (a << 24) | rgb;
    // Works in alpha × 255 to stay in integers. A white opaque pixel under black at a = 128 gives
    // keep 32385 and outA255 65025, so outA is 255 and each channel is (255·32385 + 32512) / 65025
    // = 127.
    std::uint32_t keep = da * (255 - a); // destination weight × 255
    std::uint32_t outA255 = a * 255 + keep;
    auto mix = [&](int shift) {
        std::uint32_t s = (rgb >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return (s * a * 255 + d * keep + outA255 / 2) / outA255;
    };
    std::uint32_t outA = (outA255 + 127) / 255;
    return (outA << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
}

// Turns the indices of setTextFormat and getTextFormat into the characters they mean, clamped to the
// text: both −1, the whole text; endIndex −1 alone, the one character at beginIndex.
void resolveFormatRange(int& beginIndex, int& endIndex, int length) {
    // With length 5: (−1, −1) gives 0…5, (3, −1) gives 3…4, and (7, −1) clamps to the empty 5…5.
    if (beginIndex == -1 && endIndex == -1) {
        beginIndex = 0;
        endIndex = length;
    } else if (endIndex == -1) {
        endIndex = beginIndex + 1;
    }
    beginIndex = std::clamp(beginIndex, 0, length);
    endIndex = std::clamp(endIndex, 0, length);
}

} // namespace

// Resolved once per run in each layout, so that font lookups and glyph-set selection are not
// repeated per character.
struct TextField::Style {
    std::shared_ptr<Font> font; // null: the characters take room but draw nothing
    GlyphSet* glyphs = nullptr;
    FaceMetrics metrics;
    std::uint32_t color = 0;
    double letterSpacing = 0;
    bool kerning = false;
    bool underline = false;
    double leading = 0;
    Align align = Align::LEFT;
    double leftMargin = 0;
    double rightMargin = 0;
    double indent = 0;
    double blockIndent = 0;

    explicit Style(const TextFormat& f) {
        std::string name = f.font.value_or("");
        // An empty name means the fallback font. A name whose lookup gives null also falls back
        // and is reported once.
        font = name.empty() ? Font::fallbackFont() : Font::fontByName(name);
        if (!font && !name.empty()) {
            font = Font::fallbackFont();
            traceUnknownFont(name, font);
        }
        // With no font at all, glyphs stays null and the metrics stay at their defaults, so these
        // characters take only letter spacing.
        if (font) {
            // The size defaults to 12 when it is unset or not finite.
            glyphs = &font->glyphSet(finiteOr(f.size, 12), f.bold.value_or(false), f.italic.value_or(false));
            metrics = glyphs->metrics();
        }
        // Only the 24 colour bits are kept; each glyph's alpha comes from its coverage.
        color = static_cast<std::uint32_t>(f.color.value_or(0)) & 0xFFFFFF;
        letterSpacing = finiteOr(f.letterSpacing, 0);
        kerning = f.kerning.value_or(false);
        underline = f.underline.value_or(false);
        leading = finiteOr(f.leading, 0);
        // Any align string other than center or right lays out as left.
        std::string a = f.align.value_or(TextFormatAlign::LEFT);
        align = a == TextFormatAlign::CENTER  ? Align::CENTER
                : a == TextFormatAlign::RIGHT ? Align::RIGHT
                                              : Align::LEFT;
        leftMargin = finiteOr(f.leftMargin, 0);
        rightMargin = finiteOr(f.rightMargin, 0);
        indent = finiteOr(f.indent, 0);
        blockIndent = finiteOr(f.blockIndent, 0);
    }
};

// Holds the glyph (null for control characters or a missing font) and the whole-pixel pen and
// baseline where it sits in the box.
struct TextField::Placed {
    const Glyph* glyph;
    int x;        // pen position in the box
    int baseline; // in the box
    double advance;
    int style;
};

TextField::TextField() {
    // Sets every property except font, so a run made from this format never leaves them unset; an
    // unset font resolves to the fallback font.
    _defaultFormat.size = 12;
    _defaultFormat.color = 0;
    _defaultFormat.bold = false;
    _defaultFormat.italic = false;
    _defaultFormat.underline = false;
    _defaultFormat.url = "";
    _defaultFormat.target = "";
    _defaultFormat.align = TextFormatAlign::LEFT;
    _defaultFormat.leftMargin = 0;
    _defaultFormat.rightMargin = 0;
    _defaultFormat.indent = 0;
    _defaultFormat.leading = 0;
    _defaultFormat.blockIndent = 0;
    _defaultFormat.letterSpacing = 0;
    _defaultFormat.kerning = false;
    _defaultFormat.bullet = false;
    _defaultFormat.tabStops = std::vector<int>{};
    _defaultFormat.display = "block";
}

TextField::~TextField() = default;

void TextField::changed() {
    // Text, runs, width and wrap all move glyphs, so both caches go stale.
    _layoutDirty = true;
    _pixelsDirty = true;
}

std::string TextField::get_text() const {
    return encodeUtf8(_chars);
}

void TextField::set_text(const std::string& value) {
    _chars = decodeUtf8(value);
    _runs.clear();
    // Empty text keeps no runs, which layout and getTextFormat test for.
    if (!_chars.empty()) _runs.push_back(Run{0, get_length(), _defaultFormat});
    changed();
}

void TextField::set_defaultTextFormat(const TextFormat& value) {
    // No changed(): each run holds its own copy of a format, so nothing already laid out uses this
    // one.
    _defaultFormat.merge(value);
}

int TextField::runIndexAt(int index) const {
    // Finds the first run whose end lies past index. With runs 0…3 and 3…7, index 3 gives run 1.
    // An index at or past the end gives the last run, and with no runs this gives −1.
    auto it =
        std::upper_bound(_runs.begin(), _runs.end(), index, [](int i, const Run& r) { return i < r.end; });
    return it == _runs.end() ? static_cast<int>(_runs.size()) - 1 : static_cast<int>(it - _runs.begin());
}

void TextField::splitRunsAt(int index) {
    // Index 0 and the length are already run edges, so there is nothing to split.
    if (index <= 0 || index >= get_length()) return;
    int k = runIndexAt(index);
    Run& r = _runs[k];
    if (r.begin == index) return;
    Run tail{index, r.end, r.format};
    r.end = index;
    // Splitting 0…7 at 3 leaves 0…3 and inserts 3…7 after it, both with the same format.
    _runs.insert(_runs.begin() + k + 1, std::move(tail));
}

void TextField::mergeRuns() {
    std::vector<Run> merged;
    merged.reserve(_runs.size());
    // Joins neighbours with equal formats, so setting a format that changes nothing leaves one
    // run.
    for (Run& r : _runs) {
        if (!merged.empty() && merged.back().format == r.format)
            merged.back().end = r.end;
        else
            merged.push_back(std::move(r));
    }
    _runs = std::move(merged);
}

void TextField::setTextFormat(const TextFormat& format, int beginIndex, int endIndex) {
    int length = get_length();
    resolveFormatRange(beginIndex, endIndex, length);
    if (beginIndex >= endIndex) return;
    // After both splits, every run lies wholly inside or wholly outside the range, so the
    // whole-run test below is exact.
    splitRunsAt(beginIndex);
    splitRunsAt(endIndex);
    for (Run& r : _runs) {
        if (r.begin >= beginIndex && r.end <= endIndex) r.format.merge(format);
    }
    mergeRuns();
    changed();
}

TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
    int length = get_length();
    resolveFormatRange(beginIndex, endIndex, length);
    if (beginIndex >= endIndex)
        return _runs.empty() || beginIndex >= length ? _defaultFormat : _runs[runIndexAt(beginIndex)].format;
    TextFormat common = _runs[runIndexAt(beginIndex)].format;
    auto keepCommon = [](auto& into, const auto& other) {
        if (into != other) into.reset();
    };
    // Starts from the first run that overlaps and goes on while a run begins before endIndex. Each
    // property that differs is reset to unset.
    for (int k = runIndexAt(beginIndex) + 1; k < static_cast<int>(_runs.size()) && _runs[k].begin < endIndex;
         ++k) {
        const TextFormat& f = _runs[k].format;
        keepCommon(common.align, f.align);
        keepCommon(common.blockIndent, f.blockIndent);
        keepCommon(common.bold, f.bold);
        keepCommon(common.bullet, f.bullet);
        keepCommon(common.color, f.color);
        keepCommon(common.display, f.display);
        keepCommon(common.font, f.font);
        keepCommon(common.indent, f.indent);
        keepCommon(common.italic, f.italic);
        keepCommon(common.kerning, f.kerning);
        keepCommon(common.leading, f.leading);
        keepCommon(common.leftMargin, f.leftMargin);
        keepCommon(common.letterSpacing, f.letterSpacing);
        keepCommon(common.rightMargin, f.rightMargin);
        keepCommon(common.size, f.size);
        keepCommon(common.tabStops, f.tabStops);
        keepCommon(common.target, f.target);
        keepCommon(common.underline, f.underline);
        keepCommon(common.url, f.url);
    }
    return common;
}

void TextField::set_width(double value) {
    // A NaN fails value > 0, so it also becomes 0.
    if (!(value > 0)) value = 0;
    if (value == _width) return;
    _width = value;
    changed();
}

void TextField::set_height(double value) {
    if (!(value > 0)) value = 0;
    if (value == _height) return;
    _height = value;
    // Height does not affect line breaking, so only the pixels go stale, not the layout.
    _pixelsDirty = true;
}

void TextField::set_wordWrap(bool value) {
    if (value == _wordWrap) return;
    _wordWrap = value;
    changed();
}

double TextField::get_textWidth() const {
    layout();
    return _textWidth;
}

double TextField::get_textHeight() const {
    layout();
    return _textHeight;
}

int TextField::get_numLines() const {
    layout();
    return static_cast<int>(_lines.size());
}

std::string TextField::getLineText(int lineIndex) const {
    layout();
    if (lineIndex < 0 || lineIndex >= static_cast<int>(_lines.size())) return "";
    const Line& line = _lines[lineIndex];
    return encodeUtf8(std::u32string_view(_chars).substr(line.begin, line.next - line.begin));
}

void TextField::resolveStyles() const {
    _styles.clear();
    _styles.reserve(_runs.size());
    for (const Run& r : _runs)
        _styles.emplace_back(r.format);
}

void TextField::layout() const {
    if (!_layoutDirty) return;
    // Clears the flag first; layout always runs to the end, and every later read reuses its
    // results.
    _layoutDirty = false;
    _pixelsDirty = true;
    _lines.clear();
    _placed.clear();
    _textWidth = 0;
    _textHeight = 0;
    resolveStyles();
    int length = get_length();
    // Empty text has no lines, a text height of 0 and nothing to place.
    if (length == 0) return;

    double top = 0;
    int begin = 0;
    // Runs to length inclusive so that the last paragraph, which has no break after it, is also
    // laid out.
    for (int i = 0; i <= length; ++i) {
        if (i < length && !isBreak(_chars[i])) continue;
        layoutParagraph(begin, i, top);
        if (i == length) break;
        // "a\r\nb": at i = 1 the break is 2 long, so that line's next is 3, i moves to 2 and the
        // next paragraph begins at 3.
        int breakLength = (_chars[i] == U'\r' && i + 1 < length && _chars[i + 1] == U'\n') ? 2 : 1;
        // layoutParagraph always adds at least one line, so back() is that paragraph's last line,
        // whose next now skips the break.
        _lines.back().next = i + breakLength;
        i += breakLength - 1;
        begin = i + 1; // a closing break opens an empty last line, laid out when the loop ends
    }
    const Line& last = _lines.back();
    // Adds the last line's ascent and descent but not its leading.
    _textHeight = std::max(0.0, last.top + last.ascent + last.descent);
}

void TextField::layoutParagraph(int begin, int end, double& top) const {
    int length = get_length();
    // Paragraph-wide settings (margins, indent, alignment) come from the style at its first
    // character. An empty closing paragraph starts at length, so it uses the last character's
    // style.
    const Style& paragraph = _styles[runIndexAt(std::min(begin, length - 1))];
    // Letter spacing always counts. Glyph advance counts only from U+0020 up, so a tab adds
    // spacing alone. Kerning applies only between two characters of the same run on the same line.
    auto advanceAt = [&](int k, int lineStart) {
        int s = runIndexAt(k);
        const Style& st = _styles[s];
        char32_t c = _chars[k];
        double adv = st.letterSpacing;
        if (st.glyphs && c >= 0x20) adv += st.glyphs->glyph(c).advance;
        if (st.glyphs && st.kerning && k > lineStart && runIndexAt(k - 1) == s)
            adv += st.glyphs->kerning(_chars[k - 1], c);
        return adv;
    };

    bool first = true;
    int i = begin;
    // first makes an empty paragraph still give one line.
    while (first || i < end) {
        double indent = first ? paragraph.indent : 0;
        // The first line of a paragraph alone loses the indent. With width 100, no margins and no
        // indents, 96 pixels remain.
        double avail = _width - 2 * GUTTER - paragraph.leftMargin - paragraph.rightMargin -
                       paragraph.blockIndent - indent;
        int lineStart = i;
        double x = 0, visible = 0, visibleAtBreak = 0;
        int lastBreak = -1;
        int j = i;
        for (; j < end; ++j) {
            char32_t c = _chars[j];
            double adv = advanceAt(j, lineStart);
            // A line always keeps its first character, so a word wider than the line still moves
            // forward. Spaces never cause a break.
            if (_wordWrap && !isSpace(c) && j > lineStart && x + adv > avail) break;
            x += adv;
            // visible is the width up to the last non-space; visibleAtBreak is that width as it
            // stood at the last space.
            if (isSpace(c)) {
                lastBreak = j + 1;
                visibleAtBreak = visible;
            } else {
                visible = x;
            }
        }
        Line line;
        line.begin = lineStart;
        // "ab cd" breaking at d: lastBreak is 3, so the line is "ab " with the width of "ab", and
        // the next line begins at "cd".
        if (j < end && lastBreak > lineStart) {
            line.end = lastBreak;
            line.width = visibleAtBreak;
        } else {
            line.end = j;
            line.width = visible;
        }
        // Assumes the line runs straight into the next one; layout moves next past a paragraph's
        // closing break.
        line.next = line.end;
        line.top = top;
        // An empty line takes its height from the style at its position, so blank lines keep the
        // font's size.
        if (line.begin == line.end) {
            const Style& st = _styles[runIndexAt(std::min(line.begin, length - 1))];
            line.ascent = st.metrics.ascent;
            line.descent = st.metrics.descent;
            line.leading = st.leading;
        } else {
            line.ascent = line.descent = 0;
            // Starting at −∞ lets the largest leading win even when every leading is negative.
            line.leading = -INFINITY;
            for (int k = line.begin; k < line.end; ++k) {
                const Style& st = _styles[runIndexAt(k)];
                line.ascent = std::max(line.ascent, st.metrics.ascent);
                line.descent = std::max(line.descent, st.metrics.descent);
                line.leading = std::max(line.leading, st.leading);
            }
        }

        // Place the glyphs: alignment within the room the margins and indents leave.
        double left = paragraph.leftMargin + paragraph.blockIndent + indent;
        double offset = left;
        if (paragraph.align == Align::CENTER)
            offset = left + (avail - line.width) / 2;
        else if (paragraph.align == Align::RIGHT)
            offset = left + avail - line.width;
        // The line's start snaps to a whole pixel, and the gutter then moves it into the box.
        double pen = GUTTER + std::floor(offset + 0.5);
        int baseline = roundToInt(GUTTER + line.top + line.ascent);
        for (int k = line.begin; k < line.end; ++k) {
            int s = runIndexAt(k);
            double adv = advanceAt(k, line.begin);
            const Style& st = _styles[s];
            const Glyph* glyph = st.glyphs && _chars[k] >= 0x20 ? &st.glyphs->glyph(_chars[k]) : nullptr;
            // Each glyph's x rounds the running pen, so fractional advances add up without drift.
            _placed.push_back(Placed{glyph, roundToInt(pen), baseline, adv, s});
            pen += adv;
        }

        // Uses the width without trailing spaces, plus margins and indents, and without the
        // gutters.
        _textWidth = std::max(_textWidth, left + line.width + paragraph.rightMargin);
        top += line.ascent + line.descent + line.leading;
        _lines.push_back(line);
        first = false;
        // The next line starts after the spaces the line kept, so wrapped lines never start with
        // them.
        i = line.end;
    }
}

std::pair<int, int> TextField::pixelSize() const {
    // A width of 100.3 gives 101 pixels; anything over the cap is cut at 16384.
    int w = std::min(truncToInt(std::ceil(_width)), MAX_BITMAP_SIDE);
    int h = std::min(truncToInt(std::ceil(_height)), MAX_BITMAP_SIDE);
    // A side under one pixel gives 0 × 0, which callers treat as no bitmap.
    if (w < 1 || h < 1) return {0, 0};
    return {w, h};
}

void TextField::rasterise() const {
    layout();
    // Skips only when the pixels are clean and there is either a bitmap already or no area to need
    // one.
    if (!_pixelsDirty && (_bitmap || !(_width >= 1 && _height >= 1))) return;
    _pixelsDirty = false;
    const auto [w, h] = pixelSize();
    if (w < 1) {
        _bitmap.reset();
        return;
    }
    // A box of the same size reuses the same bitmap, cleared to 0, so holders of the pointer see
    // the new pixels.
    if (!_bitmap || _bitmap->width() != w || _bitmap->height() != h)
        _bitmap = std::make_shared<BitmapData>(w, h, true, 0);
    else
        _bitmap->fillRect(_bitmap->rect(), 0);
    paintGlyphs(_bitmap->mutablePixels().data(), w, 0, 0, w, h);
}

void TextField::rasteriseInto(BitmapData& target, int x, int y) const {
    layout();
    const auto [w, h] = pixelSize();
    // Onto transparent pixels, a text without glyphs (an empty one) leaves them as they are.
    if (w < 1 || _placed.empty()) return;
    // Glyphs start from transparent pixels in the field's own picture too, and a pixel they leave at
    // alpha 0 is 0 there: composited over 0, that picture is these very pixels.
    const int clipWidth =
        static_cast<int>(std::min<long long>(target.width(), static_cast<long long>(x) + w));
    const int clipHeight =
        static_cast<int>(std::min<long long>(target.height(), static_cast<long long>(y) + h));
    if (clipWidth <= std::max(x, 0) || clipHeight <= std::max(y, 0)) return; // wholly off the target
    paintGlyphs(target.mutablePixels().data(), target.width(), x, y, clipWidth, clipHeight);
}

void TextField::paintGlyphs(std::uint32_t* pixels, int stride, int x, int y, int clipWidth,
                            int clipHeight) const {
    if (_placed.empty()) return;
    PixelWork::countText();
    // Clipping starts at the target's own 0 even when the box's corner is off to the left or
    // above.
    const long long left = std::max(0, x), top = std::max(0, y);
    for (const Placed& p : _placed) {
        const Style& st = _styles[p.style];
        if (const Glyph* g = p.glyph; g && g->width > 0) {
            // The glyph's bitmap sits at the pen plus its left bearing, with its top row glyph-top
            // pixels above the baseline.
            long long x0 = static_cast<long long>(x) + p.x + g->left;
            long long y0 = static_cast<long long>(y) + p.baseline - g->top;
            // The loops skip rows and columns before top and left and stop at the clip edges, so
            // only pixels inside the picture are touched.
            for (long long gy = std::max(0LL, top - y0); gy < g->height && y0 + gy < clipHeight; ++gy) {
                std::uint32_t* row = pixels + (y0 + gy) * stride;
                // Coverage is row-major, g->width bytes per row.
                const std::uint8_t* cov = g->coverage.data() + static_cast<std::size_t>(gy) * g->width;
                for (long long gx = std::max(0LL, left - x0); gx < g->width && x0 + gx < clipWidth; ++gx)
                    row[x0 + gx] = blendCoverage(row[x0 + gx], st.color, cov[gx]);
            }
        }
        if (st.underline && st.glyphs) {
            // The underline runs from this glyph's pen to the rounded end of its advance, so
            // neighbouring glyphs join without gaps.
            long long ux0 = static_cast<long long>(x) + p.x, ux1 = x + roundToInt(p.x + p.advance);
            long long uy0 = static_cast<long long>(y) + p.baseline + roundToInt(st.metrics.underlinePosition);
            // At least one pixel thick even when the font's thickness rounds to 0.
            long long uy1 = uy0 + std::max(1, roundToInt(st.metrics.underlineThickness));
            for (long long py = std::max(top, uy0); py < std::min<long long>(uy1, clipHeight); ++py)
                for (long long px = std::max(left, ux0); px < std::min<long long>(ux1, clipWidth); ++px)
                    pixels[py * stride + px] = blendCoverage(pixels[py * stride + px], st.color, 255);
        }
    }
}

std::shared_ptr<BitmapData> TextField::renderedBitmap() const {
    // Returns the shared cached bitmap. A later rasterise of the same size repaints that same
    // object.
    rasterise();
    return _bitmap;
}

void TextField::releaseRenderedBitmap() {
    _bitmap.reset();
    // Marked dirty so the next rasterise builds a new bitmap instead of taking the no-area
    // shortcut.
    _pixelsDirty = true;
}

} // namespace platform
