#include "game/Sounds.h"

#include "engine/utils/Sfx.h"
#include "platform/Assets.h"
#include "platform/Sound.h"

#include <string>

namespace tessolin {

using quarrow::Sfx;

namespace {

// The named sounds, each with its file and its volume group; load fills them and reset empties them.
struct NamedSound {
    std::shared_ptr<Sfx>* sound;
    const char* path;
    const char* type;
};
const NamedSound NAMED_SOUNDS[] = {
    {&Sounds::sfxClearPiece, "audio/clear_piece.ogg", "sfx"},
    {&Sounds::sfxClearPieceFinish, "audio/clear_piece_finish.ogg", "sfx"},
    {&Sounds::sfxClearPieceFinishSmall, "audio/clear_piece_finish_small.ogg", "sfx"},
    {&Sounds::sfxReturnPiece, "audio/return_piece.ogg", "sfx"},
    {&Sounds::sfxSetPiece, "audio/set_piece.ogg", "sfx"},
    {&Sounds::sfxButtonPress, "audio/button_press.ogg", "sfx"},
    {&Sounds::sfxHandGrab, "audio/hand_grab.wav", "sfx"},
    {&Sounds::sfxHandRelease, "audio/hand_release.wav", "sfx"},
    {&Sounds::sfxFlip, "audio/flip.ogg", "sfx"},
    {&Sounds::sfxGameOver, "audio/game_over.wav", "sfx"},
    {&Sounds::theme, "audio/theme.ogg", "music"},
    {&Sounds::titleTheme, "audio/title.ogg", "music"},
};

std::shared_ptr<Sfx> loadSound(const std::string& path, const std::string& type) {
    // Music stays compressed and is decoded as it plays: the title's tune alone would take 7 MB decoded.
    std::shared_ptr<platform::Sound> music = type == "music" ? platform::Assets::getMusic(path) : nullptr;
    auto sound = music ? std::make_shared<Sfx>(music) : std::make_shared<Sfx>(path);
    sound->set_type(type);
    return sound;
}

} // namespace

void Sounds::load() {
    for (const NamedSound& named : NAMED_SOUNDS)
        *named.sound = loadSound(named.path, named.type);
    pieceSounds.clear();
    // Fourteen: the catalogue's sound_14 is never loaded.
    for (int i = 0; i < 14; ++i)
        pieceSounds.push_back(loadSound("audio/sound_" + std::to_string(i) + ".ogg", "sfx"));
}

void Sounds::reset() {
    sfxIsMuted = musicIsMuted = false;
    for (const NamedSound& named : NAMED_SOUNDS)
        named.sound->reset();
    pieceSounds.clear();
}

} // namespace tessolin
