// Character and paragraph formatting of a text field. Every property may be unset: a format applied to
// a range changes only the properties it sets, and the field resolves what is left unset from its
// defaults. Layout uses font, size, colour, bold, italic, underline, letter spacing, kerning, alignment,
// leading, margins and indents; bullet, tab stops, target, url and display are kept but do not change
// the layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Alignment names, as TextFormat::align holds them.
struct TextFormatAlign {
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* JUSTIFY = "justify";
};

class TextFormat {
public:
    /// A format with no property set.
    TextFormat() = default;
    /// A format with the given properties set; the others stay unset.
    explicit TextFormat(
        std::optional<std::string> font, std::optional<double> size = std::nullopt,
        std::optional<int> color = std::nullopt, std::optional<bool> bold = std::nullopt,
        std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
        std::optional<std::string> url = std::nullopt, std::optional<std::string> target = std::nullopt,
        std::optional<std::string> align = std::nullopt, std::optional<double> leftMargin = std::nullopt,
        std::optional<double> rightMargin = std::nullopt, std::optional<double> indent = std::nullopt,
        std::optional<double> leading = std::nullopt);

    /// "left", "center", "right" or "justify" (justified text is laid out left-aligned).
    std::optional<std::string> align;
    /// Indent of every line of a paragraph, in pixels.
    std::optional<double> blockIndent;
    /// Synthetic bold: emboldened outlines.
    std::optional<bool> bold;
    /// Kept; no bullets are drawn.
    std::optional<bool> bullet;
    /// 0xRRGGBB.
    std::optional<int> color;
    /// Kept; no layout effect.
    std::optional<std::string> display;
    /// Family name of a registered font.
    std::optional<std::string> font;
    /// Indent of the first line of a paragraph, in pixels.
    std::optional<double> indent;
    /// Synthetic italic: slanted outlines.
    std::optional<bool> italic;
    /// Pair kerning from the font's tables.
    std::optional<bool> kerning;
    /// Extra space below each line but the last, in pixels.
    std::optional<double> leading;
    /// Space left of the text, in pixels.
    std::optional<double> leftMargin;
    /// Extra advance after every character, in pixels.
    std::optional<double> letterSpacing;
    /// Space right of the text, in pixels.
    std::optional<double> rightMargin;
    /// Height of the type in pixels.
    std::optional<double> size;
    /// Kept; no layout effect.
    std::optional<std::vector<int>> tabStops;
    /// Kept; no layout effect.
    std::optional<std::string> target;
    /// A line under the characters.
    std::optional<bool> underline;
    /// Kept; no layout effect.
    std::optional<std::string> url;

    /// Sets here every property that other sets; the others keep their values.
    void merge(const TextFormat& other);
    /// Same properties set to the same values.
    bool operator==(const TextFormat& other) const = default;
};

} // namespace platform
