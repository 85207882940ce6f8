/*
 * Sets and derives the look statics declared in Theme.h. chooseScreenScale turns the logical
 * height into screenHeight and screenScale. scaleFolder and graphic turn that scale into image
 * ids, and drawnSmoothed says which pictures keep hard texels. The palette table feeds
 * updatePalette, which copies one row into the colour statics. Until chooseScreenScale runs,
 * screenScale is 0, so byScale returns its third value and graphic points into folder "2".
 */
#include "game/Theme.h"

#include "platform/Lib.h"

#include <cstddef>
#include <set>
#include <string>

namespace tessolin {

void Theme::chooseScreenScale(int logicalHeight) {
    // A height of 960 is laid out as 1136: 960 gives screenHeight 1136 and then scale 1.0.
    screenHeight = logicalHeight == 960 ? 1136 : logicalHeight;
    if (screenHeight == 1136) {
        screenScale = 1.0;
    } else if (screenHeight == 1334) {
        screenScale = 1.17;
    } else if (screenHeight > 1334) {
        // Any taller height, such as the logical 2208, uses the scale-2 images.
        screenScale = 2.0;
    } else {
        // No image set fits this height; the smallest one keeps every asset path valid.
        PLATFORM_TRACE("No screen scale for a logical height of " + std::to_string(screenHeight) +
                       "; using the images of scale 1");
        screenScale = 1.0;
    }
}

// byScale compares with ==, which works because screenScale is only ever assigned these exact
// literals (or 0 by reset).
std::string Theme::scaleFolder() { return byScale<std::string>("1", "1.17", "2"); }

std::string Theme::graphic(const std::string& file) { return "graphics/" + scaleFolder() + "/" + file; }

bool Theme::drawnSmoothed(const std::string& file) {
    static const std::set<std::string> unsmoothed = {
        "bear_body_strip.png",
        "bear_face.png",
        "bear_head_strip.png",
        "bear_headphone_inner.png",
        "bear_headphone_outer.png",
        "bear_record_strip.png",
        "dot.png",
        "menu_button.png",
        "music_button_off.png",
        "music_button_on.png",
        "new_game_button.png",
        "palette_button.png",
        "pause_button.png",
        "resume_button.png",
        "retry_button.png",
        "small_button_bg.png",
        "sound_button_off.png",
        "sound_button_on.png",
        "tutorial_button.png",
        "tutorial_strip_0.png",
        "tutorial_strip_1.png",
    };
    // The lookup needs the bare file name; a name that still carries its folder never matches and
    // so counts as smoothed.
    return !unsmoothed.contains(file);
}

const std::vector<Palette>& Theme::palettes() {
    // Each row follows the field order of Palette: background, number, highlight, the two shadows,
    // then dark.
    static const std::vector<Palette> table = {
        {0x371536, 0xb78c86, 0xffd4fa, 0x8f537d, 0xca9ccd, true},
        {0x1d0b27, 0x37ac7d, 0xc5f88c, 0x256e6a, 0x7da762, true},
        {0x2c151c, 0x625e7d, 0x4ec1d1, 0x4f3549, 0x618eae, true},
        {0x25242e, 0xeef4e4, 0xff6896, 0xb0baac, 0x9c4c9f, true},
        {0x281818, 0x436559, 0xdb9d71, 0x3b3b43, 0x808854, true},
        {0x07273d, 0x90a39a, 0xf2ffe8, 0x767684, 0xd3ebdb, true},
        {0xf9ada3, 0xf53664, 0xfff1dc, 0xfa6769, 0xff9f74, true},
        {0xbdcde6, 0x99bdd5, 0xd0e9e7, 0x5e94c8, 0x8ad0e8, false},
        {0x000c12, 0xe7deb5, 0xffae22, 0xa89782, 0xe87a0f, true},
    };
    return table;
}

void Theme::updatePalette() {
    accentColor = ACCENT_COLOR;
    // An out-of-range index keeps the previous palette's colours and changes only the accent
    // colour.
    if (palette < 0 || palette >= static_cast<int>(palettes().size())) return;
    const Palette& row = palettes()[static_cast<std::size_t>(palette)];
    bgColor = row.bgColor;
    numberColor = row.numberColor;
    highlightColor = row.highlightColor;
    numberColorShadow = row.numberColorShadow;
    highlightColorShadow = row.highlightColorShadow;
    dark = row.dark;
}

// bannerHeight and numPalettes keep their values.
void Theme::reset() {
    palette = 0;
    bgColor = numberColor = highlightColor = numberColorShadow = highlightColorShadow = accentColor = 0;
    dark = false;
    screenScale = 0;
    screenHeight = 0;
}

} // namespace tessolin
