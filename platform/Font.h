// Fonts: TrueType faces loaded from bytes or files with FreeType, and the registry through which text
// fields find them, by family name (what TextFormat::font holds) and by asset id (what the game asks
// the assets for). Each face keeps a cache of rasterised, anti-aliased glyphs per size and style, so a
// text that is laid out again costs only layout and blits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

enum class FontStyle { REGULAR, BOLD, ITALIC, BOLD_ITALIC };
enum class FontType { DEVICE, EMBEDDED, EMBEDDED_CFF };

class FontFace;

/// One rasterised glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph {
    int left = 0;                       ///< x of the coverage's left column from the pen
    int top = 0;                        ///< rows of the coverage above the baseline
    int width = 0;                      ///< coverage columns
    int height = 0;                     ///< coverage rows
    double advance = 0;                 ///< how far the pen moves, in pixels
    std::uint32_t index = 0;            ///< the face's glyph index (0: the face has no such character)
    std::vector<std::uint8_t> coverage; ///< width × height values, row by row
};

/// Vertical metrics of a face at one size, in pixels.
struct FaceMetrics {
    double ascent = 0;             ///< baseline to the top of the tallest glyphs
    double descent = 0;            ///< baseline to the bottom of the lowest glyphs (positive)
    double underlinePosition = 0;  ///< baseline to the underline's top edge (positive is below)
    double underlineThickness = 1; ///< height of the underline
};

/// The glyphs of one face at one size and style, rasterised on first use and kept.
class GlyphSet {
public:
    /// Vertical metrics at this size.
    const FaceMetrics& metrics() const { return _metrics; }
    /// The glyph of a character (the face's missing-glyph shape when it has none).
    const Glyph& glyph(char32_t character);
    /// Extra advance between two characters from the face's kerning table, in pixels.
    double kerning(char32_t left, char32_t right);

private:
    friend class Font;
    GlyphSet(FontFace* face, std::int64_t size26_6, bool bold, bool italic);

    FontFace* _face;
    std::int64_t _size;
    bool _bold;
    bool _italic;
    FaceMetrics _metrics;
    std::unordered_map<char32_t, Glyph> _glyphs;
};

class Font {
public:
    /// Reads a TrueType or OpenType face. fontName, when empty, is the face's family name. Throws
    /// std::runtime_error when the bytes are not a face FreeType can read.
    static std::shared_ptr<Font> fromBytes(std::vector<std::uint8_t> bytes, const std::string& fontName = "");
    /// Reads a face from a file; throws std::runtime_error naming the file when it cannot.
    static std::shared_ptr<Font> fromFile(const std::string& path, const std::string& fontName = "");
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The family name by which text formats name this font.
    std::string fontName;
    /// Regular, bold, italic or both, from the face.
    FontStyle fontStyle = FontStyle::REGULAR;
    /// Fonts read from bytes or files are embedded fonts.
    FontType fontType = FontType::EMBEDDED;

    /// The glyphs at a size in pixels (kept within 1…1024) with synthetic bold and italic.
    GlyphSet& glyphSet(double size, bool bold, bool italic);

    /// Makes font findable by its fontName, replacing an earlier font of that name.
    static void registerFont(const std::shared_ptr<Font>& font);
    /// Makes font findable by its fontName and by an asset id, replacing earlier entries.
    static void registerFont(const std::string& assetId, const std::shared_ptr<Font>& font);
    /// Reads a face from a file and registers it under assetId and its name; returns it. Throws
    /// std::runtime_error when the file cannot be read as a face.
    static std::shared_ptr<Font> registerFontFile(const std::string& assetId, const std::string& path,
                                                  const std::string& fontName = "");
    /// The font registered under an asset id, or null.
    static std::shared_ptr<Font> fontById(const std::string& assetId);
    /// The font registered under a family name, or null.
    static std::shared_ptr<Font> fontByName(const std::string& fontName);
    /// The font that text naming an unknown family falls back to: the first one registered, or null
    /// when none is.
    static std::shared_ptr<Font> fallbackFont();
    /// Every registered font, in the order of first registration.
    static std::vector<std::shared_ptr<Font>> enumerateFonts();
    /// Forgets every registered font (tests).
    static void clearRegistry();

private:
    Font() = default;
    std::unique_ptr<FontFace> _face;
    std::unordered_map<std::uint64_t, std::unique_ptr<GlyphSet>> _sets;
};

} // namespace platform
