// The main scene's named layers in one list, front to back (a lower layer draws in front), so that what
// covers what on the title, the board and the game-over panel reads in one place.
#pragma once

namespace tessolin::layers {

/// The white flash over the score when it changes, in front of everything.
constexpr int SCORE_FADE = -1000000;
/// The title's fade-in, over the whole scene.
constexpr int TITLE_FADE = -10000;
/// The hands that hold the offered pieces.
constexpr int HANDS = -1138;
/// Sparkles and clearing bursts.
constexpr int PARTICLES = -1000;
/// The title and game-over texts, in front of their shadows.
constexpr int TEXT = -100;
constexpr int TEXT_SHADOW = -99;
/// The mascots' faces sit on their heads.
constexpr int MASCOT_FACE = -100;
constexpr int MASCOT_HEAD = -99;

} // namespace tessolin::layers
