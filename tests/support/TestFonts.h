// The repository's freely licensed faces for text tests: assets/font/04B_03__.ttf ("Quarrow Pixel", the
// engine's default font) and assets/font/cozy.ttf ("cozy Regular"). Tests assert metrics relative to
// these faces, never fixed widths.
#pragma once

#include "support/SourceTree.h"

#include "platform/Font.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace test {

/// The asset id of the pixel face, as the engine names its default font.
inline const std::string PIXEL_FONT_ID = "font/04B_03__.ttf";
/// The asset id of the game's label face.
inline const std::string COZY_FONT_ID = "font/cozy.ttf";
/// Family names of the two faces.
inline const std::string PIXEL_FONT_NAME = "Quarrow Pixel";
inline const std::string COZY_FONT_NAME = "cozy Regular";

/// Empties the font registry and registers the pixel face, then the cozy face, under their asset ids.
/// The pixel face is registered first, so it is the fallback of unknown family names.
inline void registerTestFonts() {
    platform::Font::clearRegistry();
    platform::Font::registerFontFile(PIXEL_FONT_ID, sourcePath("assets/font/04B_03__.ttf"));
    platform::Font::registerFontFile(COZY_FONT_ID, sourcePath("assets/font/cozy.ttf"));
}

} // namespace test
