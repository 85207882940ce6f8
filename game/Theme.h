// The game's look: its logical size, the nine colour palettes and the current one's colours, and the
// screen-scale variant that picks the image folder and the sizes that go with it. The game reads these
// statics everywhere it draws; the application sets the scale once at start-up and the title and the
// splash change the palette.
#pragma once

#include <string>
#include <vector>

namespace tessolin {

/// One row of the palette table.
struct Palette {
    int bgColor;
    int numberColor;
    int highlightColor;
    int numberColorShadow;
    int highlightColorShadow;
    bool dark;
};

class Theme {
public:
    Theme() = delete;

    /// The logical size of the game.
    static constexpr int WIDTH = 1242;
    /// The logical height of the game.
    static constexpr int HEIGHT = 2208;
    /// The accent colour every palette shares.
    static constexpr int ACCENT_COLOR = 0xffffde;
    /// The game's text font (reached through the manifest beside the executable).
    static constexpr const char* FONT = "font/cozy.ttf";

    /// Copies the row of palette into the colour statics; an index outside 0…numPalettes sets only the
    /// accent colour.
    static void updatePalette();
    /// The nine palettes, 0 to 8.
    static const std::vector<Palette>& palettes();

    /// screenHeight and screenScale for a logical height: 960 counts as 1136; 1136 gives 1.0, 1334 gives
    /// 1.17, anything above 1334 gives 2.0, and any other height falls back to 1.0 with a trace.
    static void chooseScreenScale(int logicalHeight);
    /// The asset folder of the screen scale: "1", "1.17" or "2".
    static std::string scaleFolder();
    /// The asset id of a game image in the scale's folder: "graphics/<folder>/<file>".
    static std::string graphic(const std::string& file);
    /// The first value at scale exactly 1.0, the second at exactly 1.17, the third at any other scale.
    template <typename T> static T byScale(T atOne, T atOnePointSeventeen, T otherwise) {
        if (screenScale == 1.0) return atOne;
        if (screenScale == 1.17) return atOnePointSeventeen;
        return otherwise;
    }
    /// The side of one board cell: 90, 105 or 180.
    static int cellSize() { return byScale(90, 105, 180); }
    /// Whether the game draws the picture file (a name in the scale's folder) smoothed: all but the
    /// buttons' faces and icons, the board's dots, the bear and the tutorial, which show their texels.
    static bool drawnSmoothed(const std::string& file);

    /// Back to the values before start-up: palette statics, scale and screen height at 0.
    static void reset();

    /// Height of the top banner, in logical pixels.
    static inline int bannerHeight = 120;
    /// The highest palette index.
    static inline int numPalettes = 8;
    /// Index of the current palette.
    static inline int palette = 0;
    /// Background colour of the current palette.
    static inline int bgColor = 0;
    /// Colour of numbers and most texts.
    static inline int numberColor = 0;
    /// Colour of highlights: matched cells, sparkles, flashing texts.
    static inline int highlightColor = 0;
    /// Shadow colour that goes with numberColor.
    static inline int numberColorShadow = 0;
    /// Shadow colour that goes with highlightColor.
    static inline int highlightColorShadow = 0;
    /// The current palette is a dark one (all but palette 7).
    static inline bool dark = false;
    /// 0xffffde after any palette update.
    static inline int accentColor = 0;
    /// 1.0, 1.17 or 2.0 once start-up has chosen it.
    static inline double screenScale = 0;
    /// The logical height the layouts use.
    static inline int screenHeight = 0;
};

} // namespace tessolin
