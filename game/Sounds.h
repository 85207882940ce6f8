// The game's sounds: every effect and music track, loaded once at start-up and shared by the scenes, and
// the player's mute flags, which the title screen reads from the save and writes back.
#pragma once

#include <memory>
#include <vector>

namespace quarrow {
class Sfx;
}

namespace tessolin {

class Sounds {
public:
    Sounds() = delete;

    /// Loads the twelve named sounds and the fourteen piece sounds, each in its volume group.
    static void load();
    /// Back to no sounds and nothing muted.
    static void reset();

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
};

} // namespace tessolin
