#include "app/Main.h"

#include "engine/QRW.h"
#include "engine/utils/Sfx.h"
#include "game/ParticleManager.h"
#include "game/SplashScene.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <string>

namespace tessolin {

using quarrow::QRW;
using quarrow::Sfx;

Main::Main(int width, int height, double frameRate, bool fixed, quarrow::RenderMode renderMode)
    : Engine(width, height, frameRate, fixed, renderMode) {}

std::shared_ptr<Main> Main::main() {
    auto engine = std::make_shared<Main>(WIDTH, HEIGHT);
    engine->attach();
    return engine;
}

void Main::init() {
    if (QRW::stage) QRW::resize(QRW::stage->stageWidth(), QRW::stage->stageHeight());
    chooseScreenScale(QRW::height);
    palette = 0;
    updatePalette();
    loadSounds();
    sparkle = std::make_shared<ParticleManager>("sparkle");
    QRW::set_scene(std::make_shared<SplashScene>());
}

void Main::chooseScreenScale(int logicalHeight) {
    screenHeight = logicalHeight == 960 ? 1136 : logicalHeight;
    if (screenHeight == 1136) {
        screenScale = 1.0;
    } else if (screenHeight == 1334) {
        screenScale = 1.17;
    } else if (screenHeight > 1334) {
        screenScale = 2.0;
    } else {
        // No image set fits this height; the smallest one keeps every asset path valid.
        PLATFORM_TRACE("No screen scale for a logical height of " + std::to_string(screenHeight) +
                       "; using the images of scale 1");
        screenScale = 1.0;
    }
}

std::string Main::scaleFolder() { return byScale<std::string>("1", "1.17", "2"); }

std::string Main::graphic(const std::string& file) { return "graphics/" + scaleFolder() + "/" + file; }

const std::vector<Palette>& Main::palettes() {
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

void Main::updatePalette() {
    accentColor = ACCENT_COLOR;
    if (palette < 0 || palette >= static_cast<int>(palettes().size())) return;
    const Palette& row = palettes()[static_cast<std::size_t>(palette)];
    bgColor = row.bgColor;
    numberColor = row.numberColor;
    highlightColor = row.highlightColor;
    numberColorShadow = row.numberColorShadow;
    highlightColorShadow = row.highlightColorShadow;
    dark = row.dark;
}

void Main::loadSounds() {
    auto load = [](const std::string& path, const std::string& type) {
        auto sound = std::make_shared<Sfx>(path);
        sound->set_type(type);
        return sound;
    };
    sfxClearPiece = load("audio/clear_piece.ogg", "sfx");
    sfxClearPieceFinish = load("audio/clear_piece_finish.ogg", "sfx");
    sfxClearPieceFinishSmall = load("audio/clear_piece_finish_small.ogg", "sfx");
    sfxReturnPiece = load("audio/return_piece.ogg", "sfx");
    sfxSetPiece = load("audio/set_piece.ogg", "sfx");
    sfxButtonPress = load("audio/button_press.ogg", "sfx");
    sfxHandGrab = load("audio/hand_grab.wav", "sfx");
    sfxHandRelease = load("audio/hand_release.wav", "sfx");
    sfxFlip = load("audio/flip.ogg", "sfx");
    sfxGameOver = load("audio/game_over.wav", "sfx");
    theme = load("audio/theme.ogg", "music");
    titleTheme = load("audio/title.ogg", "music");
    pieceSounds.clear();
    // Fourteen: the catalogue's sound_14 is never loaded.
    for (int i = 0; i < 14; ++i) pieceSounds.push_back(load("audio/sound_" + std::to_string(i) + ".ogg", "sfx"));
}

void Main::resetStatics() {
    palette = 0;
    bgColor = numberColor = highlightColor = numberColorShadow = highlightColorShadow = accentColor = 0;
    dark = false;
    screenScale = 0;
    screenHeight = 0;
    sfxIsMuted = musicIsMuted = false;
    for (auto* sound : {&sfxClearPiece, &sfxClearPieceFinish, &sfxClearPieceFinishSmall, &sfxReturnPiece,
                        &sfxSetPiece, &sfxButtonPress, &sfxHandGrab, &sfxHandRelease, &sfxFlip, &sfxGameOver,
                        &theme, &titleTheme}) {
        sound->reset();
    }
    pieceSounds.clear();
    sparkle.reset();
}

} // namespace tessolin
