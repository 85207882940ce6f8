// The application shell: the program's start (ApplicationMain), the game's engine subclass (Main), the
// local leaderboard bridge (GameCenter) and the asset catalogue (DefaultAssetLibrary). The game keeps its
// settings in game/ (Theme, Sounds, Game); Main only starts it and keeps each setting reachable under its
// own name. Start-up runs ApplicationMain → Lib::create → onWindowReady → assets → Main::main → Main::init
// → Game::start → splash scene.
#pragma once

#include "engine/Engine.h"
#include "engine/RenderMode.h"
#include "game/Game.h"
#include "game/Sounds.h"
#include "game/Theme.h"

#include <memory>
#include <string>
#include <vector>

namespace tessolin {

class Main : public quarrow::Engine {
public:
    /// The logical size of the game.
    static constexpr int WIDTH = Theme::WIDTH;
    /// The logical height of the game.
    static constexpr int HEIGHT = Theme::HEIGHT;
    /// The accent colour every palette shares.
    static constexpr int ACCENT_COLOR = Theme::ACCENT_COLOR;
    /// The game's text font (reached through the manifest beside the executable).
    static constexpr const char* FONT = Theme::FONT;

    /// Passes the values to the engine (whose defaults apply to those left out).
    explicit Main(int width = 0, int height = 0, double frameRate = 60, bool fixed = false,
                  quarrow::RenderMode renderMode = quarrow::RenderMode::HARDWARE);

    /// Makes the game's engine at the logical size 1242 × 2208 and puts it on the stage (init follows).
    static std::shared_ptr<Main> main();

    /// Fits the logical area to the stage, registers the leaderboard bridge and starts the game (screen
    /// scale, palette 0, sounds, sparkle effect, splash scene).
    void init() override;

    // The game's helpers under the engine subclass's names; each forwards to Theme.
    static void updatePalette() { Theme::updatePalette(); }
    static const std::vector<Palette>& palettes() { return Theme::palettes(); }
    static void chooseScreenScale(int logicalHeight) { Theme::chooseScreenScale(logicalHeight); }
    static std::string scaleFolder() { return Theme::scaleFolder(); }
    static std::string graphic(const std::string& file) { return Theme::graphic(file); }
    template <typename T> static T byScale(T atOne, T atOnePointSeventeen, T otherwise) {
        return Theme::byScale(atOne, atOnePointSeventeen, otherwise);
    }
    static int cellSize() { return Theme::cellSize(); }

    // The game-wide settings under the engine subclass's names; each is the game's own static.
    static inline int& bannerHeight = Theme::bannerHeight;
    static inline int& numPalettes = Theme::numPalettes;
    static inline int& palette = Theme::palette;
    static inline int& bgColor = Theme::bgColor;
    static inline int& numberColor = Theme::numberColor;
    static inline int& highlightColor = Theme::highlightColor;
    static inline int& numberColorShadow = Theme::numberColorShadow;
    static inline int& highlightColorShadow = Theme::highlightColorShadow;
    static inline bool& dark = Theme::dark;
    static inline int& accentColor = Theme::accentColor;
    static inline double& screenScale = Theme::screenScale;
    static inline int& screenHeight = Theme::screenHeight;
    static inline bool& sfxIsMuted = Sounds::sfxIsMuted;
    static inline bool& musicIsMuted = Sounds::musicIsMuted;
    static inline std::shared_ptr<quarrow::Sfx>& sfxClearPiece = Sounds::sfxClearPiece;
    static inline std::shared_ptr<quarrow::Sfx>& sfxClearPieceFinish = Sounds::sfxClearPieceFinish;
    static inline std::shared_ptr<quarrow::Sfx>& sfxClearPieceFinishSmall = Sounds::sfxClearPieceFinishSmall;
    static inline std::shared_ptr<quarrow::Sfx>& sfxReturnPiece = Sounds::sfxReturnPiece;
    static inline std::shared_ptr<quarrow::Sfx>& sfxSetPiece = Sounds::sfxSetPiece;
    static inline std::shared_ptr<quarrow::Sfx>& sfxButtonPress = Sounds::sfxButtonPress;
    static inline std::shared_ptr<quarrow::Sfx>& sfxHandGrab = Sounds::sfxHandGrab;
    static inline std::shared_ptr<quarrow::Sfx>& sfxHandRelease = Sounds::sfxHandRelease;
    static inline std::shared_ptr<quarrow::Sfx>& sfxFlip = Sounds::sfxFlip;
    static inline std::shared_ptr<quarrow::Sfx>& sfxGameOver = Sounds::sfxGameOver;
    static inline std::shared_ptr<quarrow::Sfx>& theme = Sounds::theme;
    static inline std::shared_ptr<quarrow::Sfx>& titleTheme = Sounds::titleTheme;
    static inline std::vector<std::shared_ptr<quarrow::Sfx>>& pieceSounds = Sounds::pieceSounds;
    static inline std::shared_ptr<ParticleManager>& sparkle = Game::sparkle;
};

} // namespace tessolin
