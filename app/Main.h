// The application shell: the program's start (ApplicationMain), the game's engine subclass (Main) with
// the game-wide settings every scene reads (screen-scale variant and asset folder, the current palette's
// colours, the sounds, the shared sparkle effect), and the local leaderboard bridge (GameCenter). Start-up
// runs ApplicationMain → Lib::create → onWindowReady → assets → Main::main → Main::init → splash scene.
#pragma once

#include "engine/Engine.h"
#include "engine/RenderMode.h"

#include <memory>
#include <string>
#include <vector>

namespace quarrow {
class Sfx;
}

namespace tessolin {

class ParticleManager;

/// One row of the palette table.
struct Palette {
    int bgColor;
    int numberColor;
    int highlightColor;
    int numberColorShadow;
    int highlightColorShadow;
    bool dark;
};

class Main : public quarrow::Engine {
public:
    /// The logical size of the game.
    static constexpr int WIDTH = 1242;
    /// The logical height of the game.
    static constexpr int HEIGHT = 2208;
    /// The accent colour every palette shares.
    static constexpr int ACCENT_COLOR = 0xffffde;
    /// The game's text font (reached through the manifest beside the executable).
    static constexpr const char* FONT = "font/cozy.ttf";

    /// Passes the values to the engine (whose defaults apply to those left out).
    explicit Main(int width = 0, int height = 0, double frameRate = 60, bool fixed = false,
                  quarrow::RenderMode renderMode = quarrow::RenderMode::HARDWARE);

    /// Makes the game's engine at the logical size 1242 × 2208 and puts it on the stage (init follows).
    static std::shared_ptr<Main> main();

    /// Chooses the screen scale, applies palette 0, loads the sounds, makes the sparkle effect and asks
    /// for the splash scene.
    void init() override;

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

    /// Back to the values before init: no sounds, no sparkle, palette statics at 0 (tests only).
    static void resetStatics();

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
    /// 1.0, 1.17 or 2.0 once init has run.
    static inline double screenScale = 0;
    /// The logical height the layouts use.
    static inline int screenHeight = 0;
    /// Sound effects are muted.
    static inline bool sfxIsMuted = false;
    /// Music is muted.
    static inline bool musicIsMuted = false;

    /// The clearing effect's sound.
    static inline std::shared_ptr<quarrow::Sfx> sfxClearPiece;
    /// End of a scored chain of two or more.
    static inline std::shared_ptr<quarrow::Sfx> sfxClearPieceFinish;
    /// End of a lone clear.
    static inline std::shared_ptr<quarrow::Sfx> sfxClearPieceFinishSmall;
    /// A piece goes back to where it was dealt.
    static inline std::shared_ptr<quarrow::Sfx> sfxReturnPiece;
    /// A piece lands or is tapped.
    static inline std::shared_ptr<quarrow::Sfx> sfxSetPiece;
    /// A button click.
    static inline std::shared_ptr<quarrow::Sfx> sfxButtonPress;
    /// A hand takes its piece.
    static inline std::shared_ptr<quarrow::Sfx> sfxHandGrab;
    /// A hand lets go.
    static inline std::shared_ptr<quarrow::Sfx> sfxHandRelease;
    /// The flip.
    static inline std::shared_ptr<quarrow::Sfx> sfxFlip;
    /// The end of a game.
    static inline std::shared_ptr<quarrow::Sfx> sfxGameOver;
    /// The music of play.
    static inline std::shared_ptr<quarrow::Sfx> theme;
    /// The music of the title.
    static inline std::shared_ptr<quarrow::Sfx> titleTheme;
    /// The fourteen piece sounds.
    static inline std::vector<std::shared_ptr<quarrow::Sfx>> pieceSounds;
    /// The one sparkle effect every scene shares.
    static inline std::shared_ptr<ParticleManager> sparkle;

private:
    static void loadSounds();
};

} // namespace tessolin
