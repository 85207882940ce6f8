/*
 * Builds formats from optional properties and layers one format over another. merge copies each
 * property the other format sets, so applying formats in turn leaves each property with the last
 * value set for it.
 */
#include "platform/TextFormat.h"

namespace platform {

namespace {
// Copies only a set value; an unset from leaves into as it was, whether into is set or not.
template <typename T> void take(std::optional<T>& into, const std::optional<T>& from) {
    if (from) into = from;
}
} // namespace

// Sets the thirteen given properties, while blockIndent, bullet, display, kerning, letterSpacing
// and tabStops stay unset; the initialisers follow declaration order, which is the order they run
// in.
TextFormat::TextFormat(std::optional<std::string> font_, std::optional<double> size_,
                       std::optional<int> color_, std::optional<bool> bold_, std::optional<bool> italic_,
                       std::optional<bool> underline_, std::optional<std::string> url_,
                       std::optional<std::string> target_, std::optional<std::string> align_,
                       std::optional<double> leftMargin_, std::optional<double> rightMargin_,
                       std::optional<double> indent_, std::optional<double> leading_)
    : align(std::move(align_)), bold(bold_), color(color_), font(std::move(font_)), indent(indent_),
      italic(italic_), leading(leading_), leftMargin(leftMargin_), rightMargin(rightMargin_), size(size_),
      target(std::move(target_)), underline(underline_), url(std::move(url_)) {}

// Every one of the nineteen properties goes through take, so a property set in both ends with
// other's value; e.g. merging {size 12} into {size 10, bold true} gives {size 12, bold true}.
void TextFormat::merge(const TextFormat& other) {
    take(align, other.align);
    take(blockIndent, other.blockIndent);
    take(bold, other.bold);
    take(bullet, other.bullet);
    take(color, other.color);
    take(display, other.display);
    take(font, other.font);
    take(indent, other.indent);
    take(italic, other.italic);
    take(kerning, other.kerning);
    take(leading, other.leading);
    take(leftMargin, other.leftMargin);
    take(letterSpacing, other.letterSpacing);
    take(rightMargin, other.rightMargin);
    take(size, other.size);
    take(tabStops, other.tabStops);
    take(target, other.target);
    take(underline, other.underline);
    take(url, other.url);
}

} // namespace platform
