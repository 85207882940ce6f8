#include "game/Sounds.h"

#include "engine/utils/Sfx.h"

#include <string>

namespace tessolin {

using quarrow::Sfx;

void Sounds::load() {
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

void Sounds::reset() {
    sfxIsMuted = musicIsMuted = false;
    for (auto* sound : {&sfxClearPiece, &sfxClearPieceFinish, &sfxClearPieceFinishSmall, &sfxReturnPiece,
                        &sfxSetPiece, &sfxButtonPress, &sfxHandGrab, &sfxHandRelease, &sfxFlip, &sfxGameOver,
                        &theme, &titleTheme}) {
        sound->reset();
    }
    pieceSounds.clear();
}

} // namespace tessolin
