// FreeType stays inside this file: a face is read from bytes the font keeps alive, sized on demand
// and asked for one glyph at a time; what comes out is plain coverage that the text fields blit.
#include "platform/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// One FreeType library for every face. Faces hold a reference, so the library outlives the last face
// whatever order static objects are destroyed in. Faces may be read on the asset loader's thread, and
// FreeType wants the making and freeing of the faces of one library serialised.
class FreeTypeLibrary {
public:
    // Throws when FreeType cannot start. Because shared() builds the instance in a function-local
    // static, a throw leaves it unbuilt, and the next call to shared() tries again.
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&_library) != 0) throw std::runtime_error("Cannot start the font rasteriser");
    }
    ~FreeTypeLibrary() { FT_Done_FreeType(_library); }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library get() const { return _library; }
    std::mutex& faceLock() { return _faceLock; }

    // The static is initialised once, and safely across threads. Each caller gets its own copy of
    // the pointer, which is the reference a face holds.
    static std::shared_ptr<FreeTypeLibrary> shared() {
        static std::shared_ptr<FreeTypeLibrary> instance = std::make_shared<FreeTypeLibrary>();
        return instance;
    }

private:
    FT_Library _library = nullptr;
    std::mutex _faceLock;
};

// Bounds in pixels for glyphSet's clamp.
constexpr double SMALLEST_SIZE = 1;
constexpr double LARGEST_SIZE = 1024;

// FreeType's 26.6 fixed point has 64 units per pixel, so 640 reads as 10.0.
double fromFixed(FT_Pos v) {
    return static_cast<double>(v) / 64.0;
}

// order holds each font once, in order of first registration. The two maps keep only the latest
// font under each name or id.
struct Registry {
    std::vector<std::shared_ptr<Font>> order;
    std::unordered_map<std::string, std::shared_ptr<Font>> byName;
    std::unordered_map<std::string, std::shared_ptr<Font>> byId;

    // The linear search keeps order free of duplicates. byName is overwritten, so a second font
    // with an earlier font's name takes over name lookup, while the earlier font stays in order.
    void remember(const std::shared_ptr<Font>& font) {
        if (std::find(order.begin(), order.end(), font) == order.end()) order.push_back(font);
        byName[font->fontName] = font;
    }
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Reads count bytes, most significant first: bytes 00 0A with count 2 give 10. Callers must keep
// at + count within bytes, since nothing here checks.
std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Whether every table that a TrueType or OpenType file lists lies within its bytes. FreeType reads
// tables only when it needs them, so a file cut short opens as a face and fails (or draws nothing)
// later; other formats are left to FreeType.
bool tablesWithin(const std::vector<std::uint8_t>& bytes) {
    // A file too short for the 12-byte header is left for FreeType to reject.
    if (bytes.size() < 12) return true;
    std::uint32_t version = bigEndian(bytes, 0, 4);
    // Only the three listed version tags are checked; any other leading value passes through to
    // FreeType unchanged.
    if (version != 0x00010000 && version != 0x74727565 /* true */ && version != 0x4F54544F /* OTTO */)
        return true;
    // The table count sits at offset 4, and each directory record is 16 bytes after the header, so
    // 10 tables need at least 172 bytes.
    std::size_t tables = bigEndian(bytes, 4, 2);
    if (12 + tables * 16 > bytes.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        // Each record holds the table's offset at +8 and its length at +12. Both are widened to 64
        // bits so their sum cannot wrap past the size check.
        std::uint64_t offset = bigEndian(bytes, 12 + i * 16 + 8, 4);
        std::uint64_t length = bigEndian(bytes, 12 + i * 16 + 12, 4);
        if (offset + length > bytes.size()) return false;
    }
    return true;
}

} // namespace

class FontFace {
public:
    FontFace(std::vector<std::uint8_t> bytes)
        : _bytes(std::move(bytes)), _library(FreeTypeLibrary::shared()) {
        if (!tablesWithin(_bytes)) throw std::runtime_error("Cannot read the font data: it is cut short");
        std::lock_guard<std::mutex> lock(_library->faceLock());
        // Empty bytes are refused before FreeType sees them. Face index 0 picks the first face in
        // the data.
        if (_bytes.empty() || FT_New_Memory_Face(_library->get(), _bytes.data(),
                                                 static_cast<FT_Long>(_bytes.size()), 0, &_face) != 0) {
            _face = nullptr;
            throw std::runtime_error("Cannot read the font data");
        }
    }
    ~FontFace() {
        // Freeing is done under the same lock as creation, as the library requires.
        std::lock_guard<std::mutex> lock(_library->faceLock());
        if (_face) FT_Done_Face(_face);
    }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    FT_Face face() const { return _face; }

    // The face keeps one active size; switching costs little next to rasterising.
    bool useSize(std::int64_t size26_6) {
        // _size starts at -1, so the first call always sets a size. Equal calls after that skip
        // FreeType.
        if (_size == size26_6) return true;
        // Width 0 means "same as height", and 72 dpi on both axes makes the 26.6 value a pixel
        // size. On failure _size is unchanged, so a later call tries again.
        if (FT_Set_Char_Size(_face, 0, static_cast<FT_F26Dot6>(size26_6), 72, 72) != 0) return false;
        _size = size26_6;
        return true;
    }

    FaceMetrics metrics(std::int64_t size26_6) {
        FaceMetrics m;
        // When the size cannot be set, the metrics stay at their defaults: zeros and a thickness
        // of 1.
        if (!useSize(size26_6)) return m;
        const FT_Size_Metrics& sm = _face->size->metrics;
        m.ascent = fromFixed(sm.ascender);
        // FreeType's descender is negative below the baseline, so it is negated to the positive
        // distance FaceMetrics uses.
        m.descent = -fromFixed(sm.descender);
        // Written as !(… > 0) so that NaN also falls back. At 16 px (size26_6 1024), the fallback
        // gives ascent 12.8 and descent 3.2.
        if (!(m.ascent + m.descent > 0)) {
            // Some faces leave these empty; the em square is the best guess then.
            m.ascent = static_cast<double>(size26_6) / 64.0 * 0.8;
            m.descent = static_cast<double>(size26_6) / 64.0 * 0.2;
        }
        if (FT_IS_SCALABLE(_face)) {
            // Underline values are in font units; FT_MulFix with y_scale turns them into 26.6
            // pixels. Negating makes positive mean below the baseline. Thickness rounds to at
            // least one pixel.
            m.underlinePosition = -fromFixed(FT_MulFix(_face->underline_position, sm.y_scale));
            m.underlineThickness =
                std::max(1.0, std::round(fromFixed(FT_MulFix(_face->underline_thickness, sm.y_scale))));
        } else {
            // Bitmap faces have no underline data: half the descent, rounded, at least 1. A
            // descent of 3.2 gives 2.
            m.underlinePosition = std::max(1.0, std::round(m.descent / 2));
            m.underlineThickness = 1;
        }
        m.underlinePosition = std::round(m.underlinePosition);
        return m;
    }

    Glyph render(std::int64_t size26_6, bool bold, bool italic, char32_t character) {
        Glyph g;
        if (!useSize(size26_6)) return g;
        // A character the face lacks gets index 0, which loads the face's missing-glyph shape.
        g.index = FT_Get_Char_Index(_face, static_cast<FT_ULong>(character));
        // Light hinting, and outlines rather than embedded bitmaps. On any failure the glyph is
        // returned as filled so far, with no coverage.
        if (FT_Load_Glyph(_face, g.index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return g;
        FT_GlyphSlot slot = _face->glyph;
        // The synthetic styles are applied before the advance is read, so any widening they cause
        // is counted in it.
        if (bold) FT_GlyphSlot_Embolden(slot);
        if (italic) FT_GlyphSlot_Oblique(slot);
        g.advance = fromFixed(slot->advance.x);
        // Normal mode renders 8-bit anti-aliased coverage; any other pixel mode is dropped below,
        // leaving an empty glyph with its advance.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bitmap.width);
        g.height = static_cast<int>(bitmap.rows);
        g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
        for (int y = 0; y < g.height; ++y) {
            // Rows are found through pitch, which may exceed the width because of padding. Copying
            // row by row drops that padding.
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
        }
        return g;
    }

    double kerning(std::int64_t size26_6, char32_t left, char32_t right) {
        // No kerning table, or a size that cannot be set, means no adjustment. FT_KERNING_DEFAULT
        // returns scaled, grid-fitted 26.6 values.
        if (!FT_HAS_KERNING(_face) || !useSize(size26_6)) return 0;
        FT_Vector delta{0, 0};
        FT_UInt l = FT_Get_Char_Index(_face, static_cast<FT_ULong>(left));
        FT_UInt r = FT_Get_Char_Index(_face, static_cast<FT_ULong>(right));
        if (FT_Get_Kerning(_face, l, r, FT_KERNING_DEFAULT, &delta) != 0) return 0;
        return fromFixed(delta.x);
    }

private:
    std::vector<std::uint8_t> _bytes; // FreeType reads from these for the face's whole life
    std::shared_ptr<FreeTypeLibrary> _library;
    FT_Face _face = nullptr;
    // -1 matches no real size, so the first useSize always applies one.
    std::int64_t _size = -1;
};

// The face pointer is borrowed from the owning Font, and metrics are taken once here. Every call
// passes this set's size, since all sets share one face with one active size.
GlyphSet::GlyphSet(FontFace* face, std::int64_t size26_6, bool bold, bool italic)
    : _face(face), _size(size26_6), _bold(bold), _italic(italic), _metrics(face->metrics(size26_6)) {}

// Memoises each character's glyph. Returned references stay valid as the map grows, because
// unordered_map never moves its elements.
const Glyph& GlyphSet::glyph(char32_t character) {
    auto it = _glyphs.find(character);
    if (it != _glyphs.end()) return it->second;
    return _glyphs.emplace(character, _face->render(_size, _bold, _italic, character)).first->second;
}

double GlyphSet::kerning(char32_t left, char32_t right) {
    return _face->kerning(_size, left, right);
}

// Defined here, where FontFace is a complete type, so that the unique_ptr can delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::fromBytes(std::vector<std::uint8_t> bytes, const std::string& fontName) {
    // The constructor is private, which rules out make_shared. A throw from FontFace leaves no
    // Font behind.
    std::shared_ptr<Font> font(new Font());
    font->_face = std::make_unique<FontFace>(std::move(bytes));
    FT_Face face = font->_face->face();
    // An explicit name wins; otherwise the family name is used, or an empty name when the face has
    // none.
    font->fontName = !fontName.empty() ? fontName : (face->family_name ? face->family_name : "");
    bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    font->fontStyle = bold ? (italic ? FontStyle::BOLD_ITALIC : FontStyle::BOLD)
                           : (italic ? FontStyle::ITALIC : FontStyle::REGULAR);
    return font;
}

std::shared_ptr<Font> Font::fromFile(const std::string& path, const std::string& fontName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open the font file \"" + path + "\"");
    // The extra parentheses make this a vector built from the stream, not a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return fromBytes(std::move(bytes), fontName);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Cannot read the font file \"" + path + "\"");
    }
}

GlyphSet& Font::glyphSet(double size, bool bold, bool italic) {
    // NaN becomes 1 and other sizes are clamped. Then 26.6 rounding follows: 12.3 px gives 787.2,
    // which rounds to 787.
    double s = std::isnan(size) ? SMALLEST_SIZE : std::clamp(size, SMALLEST_SIZE, LARGEST_SIZE);
    auto size26_6 = static_cast<std::int64_t>(std::llround(s * 64));
    // Size above two style bits: 12 px bold is 768 << 2 | 2, giving key 3074, so each size and
    // style has one set.
    std::uint64_t key = (static_cast<std::uint64_t>(size26_6) << 2) | (bold ? 2u : 0u) | (italic ? 1u : 0u);
    auto it = _sets.find(key);
    if (it == _sets.end())
        it = _sets.emplace(key, std::unique_ptr<GlyphSet>(new GlyphSet(_face.get(), size26_6, bold, italic)))
                 .first;
    return *it->second;
}

void Font::registerFont(const std::shared_ptr<Font>& font) {
    // A null font is ignored.
    if (font) registry().remember(font);
}

void Font::registerFont(const std::string& assetId, const std::shared_ptr<Font>& font) {
    if (!font) return;
    registry().remember(font);
    registry().byId[assetId] = font;
}

std::shared_ptr<Font> Font::registerFontFile(const std::string& assetId, const std::string& path,
                                             const std::string& fontName) {
    auto font = fromFile(path, fontName);
    // If fromFile throws, nothing is registered.
    registerFont(assetId, font);
    return font;
}

std::shared_ptr<Font> Font::fontById(const std::string& assetId) {
    auto it = registry().byId.find(assetId);
    return it == registry().byId.end() ? nullptr : it->second;
}

std::shared_ptr<Font> Font::fontByName(const std::string& fontName) {
    auto it = registry().byName.find(fontName);
    return it == registry().byName.end() ? nullptr : it->second;
}

std::shared_ptr<Font> Font::fallbackFont() {
    // order.front() stays the first font ever registered until clearRegistry.
    return registry().order.empty() ? nullptr : registry().order.front();
}

std::vector<std::shared_ptr<Font>> Font::enumerateFonts() {
    // Returns a copy, so callers cannot change the registry through it.
    return registry().order;
}

// Only drops the registry's references; fonts held elsewhere stay alive.
void Font::clearRegistry() {
    Registry& r = registry();
    r.order.clear();
    r.byName.clear();
    r.byId.clear();
}

} // namespace platform
