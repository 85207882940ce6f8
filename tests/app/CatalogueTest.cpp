// The catalogue's embedded content, its kind rules, the getters of each kind and the traces of the
// platform's asset access for what it does not have.
#include "app/CatalogueFixture.h"
#include "app/DefaultAssetLibrary.h"

#include "engine/QRW.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Font.h"
#include "platform/Sound.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace {

using platform::Assets;
using platform::AssetType;
using tessolin::DefaultAssetLibrary;

// The catalogue as the game's design lists it: every id with its kind.
std::map<std::string, std::string> designedAssets() {
    // Keys are ids and values are kind names, so the map is sorted by id and has no duplicates;
    // comparing it with the library's own table needs no sorting.
    std::map<std::string, std::string> assets;
    for (const char* name : {"console_debug", "console_hidden", "console_logo", "console_output",
                             "console_pause", "console_play", "console_step", "console_visible"})
        assets[std::string("graphics/debug/") + name + ".png"] = "IMAGE";
    // The preloader folder holds this one image.
    assets["graphics/preloader/quarrow.png"] = "IMAGE";
    // The font file and the image beside it are two separate ids, one FONT and one IMAGE.
    assets["font/04B_03__.ttf"] = "FONT";
    assets["font/04B_03__.ttf.png"] = "IMAGE";
    // Each of the three scale folders gets all 36 names, so 108 images come from this loop before
    // the erase below.
    for (const char* folder : {"graphics/1/", "graphics/1.17/", "graphics/2/"})
        for (const char* name : {"bear_body_strip",
                                 "bear_face",
                                 "bear_headphone_inner",
                                 "bear_headphone_outer",
                                 "bear_head_strip",
                                 "bear_record_strip",
                                 "dot",
                                 "exclamation",
                                 "faces",
                                 "hand",
                                 "head_bear",
                                 "head_cat",
                                 "horizontal_shine_strip",
                                 "menu_button",
                                 "music_button_off",
                                 "music_button_on",
                                 "new_game_button",
                                 "palette_button",
                                 "pause_button",
                                 "piece_clear_strip",
                                 "piece_horizontal",
                                 "piece_particle",
                                 "piece_vertical",
                                 "play_button",
                                 "resume_button",
                                 "retry_button",
                                 "small_button_bg",
                                 "sound_button_off",
                                 "sound_button_on",
                                 "sparkle",
                                 "splash",
                                 "tutorial_button",
                                 "tutorial_strip",
                                 "tutorial_strip_0",
                                 "tutorial_strip_1",
                                 "vertical_shine_strip"})
            assets[std::string(folder) + name + ".png"] = "IMAGE";
    // Folder 2 has no plain tutorial_strip, only its _0 and _1 parts, so 107 folder images remain;
    // the tests below also use this id as the standard missing asset.
    assets.erase("graphics/2/tutorial_strip.png");
    // Eleven named effects, some Ogg and some WAV.
    for (const char* name : {"button_press.ogg", "clear_piece.ogg", "clear_piece_finish.ogg",
                             "clear_piece_finish_small.ogg", "flip.ogg", "game_over.wav", "hand_grab.wav",
                             "hand_release.wav", "return_piece.ogg", "set_piece.ogg", "title.ogg"})
        assets[std::string("audio/") + name] = "SOUND";
    // Fifteen numbered sounds, sound_0 to sound_14, bring the SOUND count to 11 + 15 = 26.
    for (int i = 0; i < 15; ++i)
        assets["audio/sound_" + std::to_string(i) + ".ogg"] = "SOUND";
    // This is the only id with the MUSIC kind.
    assets["audio/theme.ogg"] = "MUSIC";
    return assets;
}

// Each test gets a fresh catalogue built with no manifest in the temporary working directory.
class CatalogueTest : public test::CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        // No manifest here: the catalogue serves its embedded assets alone.
        captureTraces();
        // Construction happens while stdout is captured, so whatever the constructor traces ends
        // up in traced for the tests to check.
        library = std::make_shared<DefaultAssetLibrary>();
        traced = traces();
    }

    std::shared_ptr<DefaultAssetLibrary> library;
    std::string traced;
};

TEST_F(CatalogueTest, KnowsEveryDesignedIdWithItsKind) {
    std::map<std::string, std::string> designed = designedAssets();
    // 145 = 117 images + 26 sounds + 1 music + 1 font, and 117 = 8 debug + 1 preloader + 1 font
    // image + 107 from the scale folders.
    ASSERT_EQ(designed.size(), 145u);
    std::map<std::string, int> kinds;
    for (const auto& [id, kind] : designed) {
        ++kinds[kind];
        // The kind name is turned into an AssetType, so this also checks that the four names map
        // to types the library accepts.
        EXPECT_TRUE(library->exists(id, platform::assetTypeFromName(kind))) << id;
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"FONT", 1}, {"IMAGE", 117}, {"MUSIC", 1}, {"SOUND", 26}}));

    // std::nullopt stands for any kind, so every embedded id is listed.
    std::vector<std::string> all = library->list(std::nullopt);
    EXPECT_EQ(all.size(), 145u);
    std::map<std::string, std::string> embedded;
    for (const tessolin::EmbeddedAsset& asset : DefaultAssetLibrary::embedded())
        embedded[asset.id] = asset.kind;
    // The embedded table must equal the design, with no id added, missing or carrying another
    // kind.
    EXPECT_EQ(embedded, designed);
    // Turning the list into a set removes repeats, so a size of 145 here means list returned no id
    // twice.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 145u);
    for (const std::string& id : all)
        EXPECT_TRUE(designed.count(id)) << id;
}

TEST_F(CatalogueTest, ListsByKindThroughTheKindRules) {
    struct Case {
        std::optional<AssetType> type;
        std::size_t count;
    };
    // SOUND and MUSIC each give 27 (26 sounds + 1 music) because either kind is accepted for the
    // other; BINARY gives all 145 because any asset can be read as bytes; TEXT and MOVIE_CLIP give
    // none.
    for (const Case& c : {Case{std::nullopt, 145}, Case{AssetType::IMAGE, 117}, Case{AssetType::SOUND, 27},
                          Case{AssetType::MUSIC, 27}, Case{AssetType::FONT, 1}, Case{AssetType::BINARY, 145},
                          Case{AssetType::TEXT, 0}, Case{AssetType::MOVIE_CLIP, 0}}) {
        std::vector<std::string> ids = library->list(c.type);
        EXPECT_EQ(ids.size(), c.count) << (c.type ? platform::assetTypeName(*c.type) : "null");
        // list and exists must agree: every id listed for a type must also exist for that type,
        // and for std::nullopt too.
        for (const std::string& id : ids)
            EXPECT_TRUE(library->exists(id, c.type)) << id;
    }
    std::vector<std::string> images = library->list(AssetType::IMAGE);
    // The missing tutorial strip must not be listed, while the same name in another folder is
    // listed once.
    EXPECT_EQ(std::count(images.begin(), images.end(), "graphics/2/tutorial_strip.png"), 0);
    EXPECT_EQ(std::count(images.begin(), images.end(), "graphics/1.17/tutorial_strip.png"), 1);
}

TEST_F(CatalogueTest, ExistsFollowsTheKindRules) {
    struct Case {
        const char* id;
        std::optional<AssetType> asked;
        bool expected;
    };
    const Case cases[] = {
        {"audio/theme.ogg", AssetType::SOUND, true}, // music passes as a sound
        {"audio/title.ogg", AssetType::MUSIC, true}, // and a sound as music
        {"audio/theme.ogg", AssetType::MUSIC, true},
        {"graphics/1/dot.png", std::nullopt, true},      // any kind
        {"graphics/1/dot.png", AssetType::BINARY, true}, // anything is bytes
        {"graphics/1/dot.png", AssetType::IMAGE, true},
        {"graphics/1/dot.png", AssetType::TEXT, false}, // but not text
        {"graphics/1/dot.png", AssetType::SOUND, false},
        {"audio/flip.ogg", AssetType::IMAGE, false},
        {"font/04B_03__.ttf", AssetType::FONT, true},
        {"font/04B_03__.ttf.png", AssetType::IMAGE, true},
        {"font/cozy.ttf", AssetType::FONT, false}, // only through the manifest
        {"graphics/2/tutorial_strip.png", AssetType::IMAGE, false},
        {"graphics/2/tutorial_strip.png", std::nullopt, false},
        {"", std::nullopt, false},
    };
    // The message names the asked type, or "null" for any kind, so a failing case can be found in
    // the output.
    for (const Case& c : cases)
        EXPECT_EQ(library->exists(c.id, c.asked), c.expected)
            << c.id << " as " << (c.asked ? platform::assetTypeName(*c.asked) : "null");
}

TEST_F(CatalogueTest, EmbeddedImagesDecodeToTheirListedSize) {
    struct Case {
        const char* id;
        int width;
        int height;
    };
    // One per folder, the palette image, the largest and the strips laid out the other way.
    for (const Case& c :
         {Case{"graphics/debug/console_output.png", 20, 20},
          Case{"graphics/debug/console_logo.png", 256, 256}, Case{"graphics/preloader/quarrow.png", 274, 362},
          Case{"font/04B_03__.ttf.png", 314, 25}, Case{"graphics/1/dot.png", 90, 90},
          Case{"graphics/1/horizontal_shine_strip.png", 2520, 90},
          Case{"graphics/1.17/horizontal_shine_strip.png", 210, 1470},
          Case{"graphics/1.17/resume_button.png", 267, 85},
          Case{"graphics/2/tutorial_strip_1.png", 1132, 2820}, Case{"graphics/2/piece_particle.png", 120, 60},
          Case{"graphics/2/faces.png", 3020, 364}}) {
        // Each case is the smallest image, the palette image, the largest, and a few strips in
        // both layouts, so width and height cannot be swapped unnoticed.
        std::shared_ptr<platform::BitmapData> image = library->getBitmapData(c.id);
        ASSERT_NE(image, nullptr) << c.id;
        EXPECT_EQ(image->width(), c.width) << c.id;
        EXPECT_EQ(image->height(), c.height) << c.id;
    }
    // Every get decodes anew: callers keep what they reuse.
    EXPECT_NE(library->getBitmapData("graphics/1/dot.png"), library->getBitmapData("graphics/1/dot.png"));
}

TEST_F(CatalogueTest, EveryEmbeddedImageDecodesWholeWhenItsPixelsAreFirstNeeded) {
    // An image reads only its header when got, so a damaged one would show only when first drawn:
    // each is decoded here instead.
    int images = 0;
    // The loop goes over the library's own table rather than the design, so an image added later
    // is checked as well.
    for (const tessolin::EmbeddedAsset& asset : DefaultAssetLibrary::embedded()) {
        if (std::string(asset.kind) != "IMAGE") continue;
        ++images;
        std::shared_ptr<platform::BitmapData> image = library->getBitmapData(asset.id);
        ASSERT_NE(image, nullptr) << asset.id;
        // Right after a get the pixels must still be released, which shows that getBitmapData read
        // only the header.
        EXPECT_TRUE(image->pixelsReleased()) << asset.id << " was decoded before anything needed it";
        // withPixels forces a full decode, and a damaged file would throw here.
        EXPECT_NO_THROW(image->withPixels([](const std::uint32_t*) {})) << asset.id;
    }
    EXPECT_GT(images, 0);
}

TEST_F(CatalogueTest, BytesOfAnyEmbeddedAssetAreItsWholeFile) {
    // Whole files: each format's own framing, from its first byte to its last.
    std::shared_ptr<platform::ByteArray> png = library->getBytes("graphics/1/dot.png");
    ASSERT_NE(png, nullptr);
    std::string text(png->begin(), png->end());
    // The first eight bytes must be the PNG signature, which shows the bytes start at the file's
    // first byte with no prefix.
    EXPECT_EQ(text.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // The last twelve bytes must be the empty IEND chunk, zero length, type and CRC, which shows
    // nothing is cut off or added at the end.
    EXPECT_EQ(text.substr(text.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
    // Decoding the raw bytes directly gives the same 90-pixel width that getBitmapData reports for
    // this id.
    EXPECT_EQ(platform::BitmapData::fromPNG(*png)->width(), 90);

    std::shared_ptr<platform::ByteArray> wav = library->getBytes("audio/hand_grab.wav");
    ASSERT_NE(wav, nullptr);
    ASSERT_GT(wav->size(), 8u);
    // The RIFF size is a little-endian 32-bit value at bytes 4 to 7; the last byte is widened
    // before the shift so the top bit is not shifted into a signed int.
    std::uint32_t riffSize = (*wav)[4] | (*wav)[5] << 8 | (*wav)[6] << 16 | std::uint32_t((*wav)[7]) << 24;
    EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
    // The RIFF size leaves out the 8-byte "RIFF" tag and size field, so a whole file is exactly
    // the size plus 8.
    EXPECT_EQ(riffSize + 8u, wav->size());

    std::shared_ptr<platform::ByteArray> font = library->getBytes("font/04B_03__.ttf");
    ASSERT_NE(font, nullptr);
    // A TrueType file ends with the last of the tables its directory lists (padded to four bytes).
    auto read = [&](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | (*font)[at + i];
        return value;
    };
    ASSERT_GT(font->size(), 12u);
    // A TrueType font starts with the version 0x00010000.
    EXPECT_EQ(read(0, 4), 0x00010000u);
    std::size_t end = 0;
    // read(4, 2) is the table count; records start at byte 12 and are 16 bytes each, with offset
    // at +8 and length at +12, so table 2's offset is read at 12 + 32 + 8 = 52.
    for (std::uint32_t table = 0; table < read(4, 2); ++table)
        end = std::max<std::size_t>(end, read(12 + table * 16 + 8, 4) + read(12 + table * 16 + 12, 4));
    EXPECT_LE(end, font->size());
    // The file may extend past the last table only by padding up to a four-byte boundary, so fewer
    // than 4 bytes remain.
    EXPECT_LT(font->size() - end, 4u);

    // An id the catalogue does not have gives null bytes, with no fallback to another folder.
    EXPECT_EQ(library->getBytes("graphics/2/tutorial_strip.png"), nullptr);
    // Embedded assets have no file path, yet they still count as local.
    EXPECT_EQ(library->getPath("graphics/1/dot.png"), std::nullopt);
    EXPECT_TRUE(library->isLocal("graphics/1/dot.png", AssetType::IMAGE));
}

TEST_F(CatalogueTest, SoundsAndMusicDecode) {
    struct Case {
        const char* id;
        bool music;
        double lengthMs;
        bool streamed;
    };
    for (const Case& c :
         {Case{"audio/flip.ogg", false, 150, false}, Case{"audio/hand_grab.wav", false, 110, false},
          Case{"audio/game_over.wav", false, 2250, false}, Case{"audio/theme.ogg", true, 134000, true},
          Case{"audio/theme.ogg", false, 134000, true}, Case{"audio/title.ogg", true, 20400, true}}) {
        // theme.ogg is also fetched through getSound, which shows that a music id can be used as a
        // sound.
        std::shared_ptr<platform::Sound> sound = c.music ? library->getMusic(c.id) : library->getSound(c.id);
        ASSERT_NE(sound, nullptr) << c.id;
        // The tolerance is 2% plus 10 ms: 150 ms allows ±13, and 134000 ms allows ±2690.
        EXPECT_NEAR(sound->get_length(), c.lengthMs, c.lengthMs * 0.02 + 10) << c.id;
        // Whether a sound is streamed depends on the asset, not on the getter: theme.ogg is
        // streamed whether fetched as music or as a sound.
        EXPECT_EQ(sound->streamed(), c.streamed) << c.id;
    }
}

TEST_F(CatalogueTest, ThePixelFontIsRegisteredAndServed) {
    // The pixel font is registered with the platform's font registry by id as soon as the
    // catalogue is built, before any getFont call.
    std::shared_ptr<platform::Font> registered = platform::Font::fontById(DefaultAssetLibrary::PIXEL_FONT);
    ASSERT_NE(registered, nullptr);
    std::shared_ptr<platform::Font> font = library->getFont(DefaultAssetLibrary::PIXEL_FONT);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName, registered->fontName);
    // Looking up the served font's name gives the same object back, so getFont returns the
    // registered instance.
    EXPECT_EQ(platform::Font::fontByName(font->fontName), font);
    // A font that is known only through a manifest is null when no manifest was loaded.
    EXPECT_EQ(library->getFont("font/cozy.ttf"), nullptr);
}

TEST_F(CatalogueTest, WithoutAManifestTheCatalogueWarnsOnceAndServesItsOwn) {
    // The warning comes from the constructor and was captured in SetUp.
    EXPECT_NE(traced.find("Warning: Could not load asset manifest (bytes was null)"), std::string::npos)
        << traced;
    EXPECT_EQ(library->list(std::nullopt).size(), 145u);
}

// ---- Through the platform's asset access ----

class AssetAccessTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Registering under the default name sends the platform's static getters to this
        // catalogue.
        Assets::registerLibrary(Assets::DEFAULT_LIBRARY, library);
    }
};

TEST_F(AssetAccessTest, AMissingAssetIsTracedAndNull) {
    struct Case {
        const char* expected;
        // Each case returns whether the result was null, so a getter's return type does not matter
        // to the loop.
        std::function<bool()> get; // true when the answer is null
    };
    const std::string id = "graphics/2/tutorial_strip.png";
    // Each trace names the type that was asked for: getMusic is reported as Sound, getBytes as
    // "String or ByteArray", and getText on an image id as String.
    const Case cases[] = {
        {"BitmapData", [&] { return Assets::getBitmapData(id) == nullptr; }},
        {"Font", [&] { return Assets::getFont("font/cozy.ttf") == nullptr; }},
        {"Sound", [&] { return Assets::getSound(id) == nullptr; }},
        {"Sound", [&] { return Assets::getMusic(id) == nullptr; }},
        {"String or ByteArray", [&] { return Assets::getBytes(id) == nullptr; }},
        {"String", [&] { return !Assets::getText("graphics/1/dot.png").has_value(); }},
        {"MovieClip", [&] { return Assets::getMovieClip(id) == nullptr; }},
    };
    for (const Case& c : cases) {
        captureTraces();
        // The capture only surrounds the call, so each trace is matched to its own case.
        bool null = c.get();
        std::string out = traces();
        EXPECT_TRUE(null) << c.expected;
        EXPECT_NE(
            out.find(std::string("[openfl.Assets] There is no ") + c.expected + " asset with an ID of \""),
            std::string::npos)
            << out;
    }
    // Beyond the checks in the loop, this one checks the whole line: the ": " before the tag, the
    // quoted id and the ending newline.
    captureTraces();
    EXPECT_EQ(Assets::getFont("font/cozy.ttf"), nullptr);
    std::string out = traces();
    EXPECT_NE(out.find(": [openfl.Assets] There is no Font asset with an ID of \"font/cozy.ttf\"\n"),
              std::string::npos)
        << out;
}

TEST_F(AssetAccessTest, GetsGoThroughTheLibraryAndTheCache) {
    // With the cache on by default, a second get returns the same object.
    std::shared_ptr<platform::BitmapData> first = Assets::getBitmapData("graphics/1/dot.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Assets::getBitmapData("graphics/1/dot.png"), first);
    // Passing false skips the cache, so the catalogue decodes the image again.
    EXPECT_NE(Assets::getBitmapData("graphics/1/dot.png", false), first);
    Assets::clearCache();
    // clearCache drops the stored image, so the next cached get decodes anew.
    EXPECT_NE(Assets::getBitmapData("graphics/1/dot.png"), first);
    // The platform's list uses the catalogue's kind rules, so sounds plus the music give 27.
    EXPECT_EQ(Assets::list(AssetType::SOUND).size(), 27u);
    EXPECT_TRUE(Assets::exists("audio/theme.ogg", AssetType::SOUND));
    EXPECT_NE(Assets::getSound("audio/flip.ogg"), nullptr);
}

TEST_F(AssetAccessTest, WithNoLibraryEveryGetIsTracedAndNull) {
    // After the reset there is no default library, so the getter finds no library to ask.
    resetAssets();
    captureTraces();
    EXPECT_EQ(Assets::getBitmapData("graphics/1/dot.png"), nullptr);
    std::string out = traces();
    EXPECT_NE(out.find("[openfl.Assets] There is no asset library named \"default\""), std::string::npos)
        << out;
    // exists returns false without a library.
    EXPECT_FALSE(Assets::exists("graphics/1/dot.png"));
}

TEST_F(AssetAccessTest, InstallFeedsTheEnginesBitmapCache) {
    resetAssets();
    captureTraces();
    // install with an empty argument creates the catalogue and registers it; its constructor's
    // traces are captured and thrown away.
    std::shared_ptr<platform::AssetLibrary> installed = DefaultAssetLibrary::install({});
    traces();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(Assets::getLibrary(Assets::DEFAULT_LIBRARY), installed);
    // Installing again keeps the catalogue that is there.
    EXPECT_EQ(DefaultAssetLibrary::install({}), installed);
    // The engine's bitmap lookup reads through the installed catalogue; this dot is 105 pixels
    // wide, against 90 in folder 1.
    std::shared_ptr<platform::BitmapData> dot = quarrow::QRW::getBitmap("graphics/1.17/dot.png");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->width(), 105);
    // A second lookup returns the same bitmap, so the engine keeps what it loaded.
    EXPECT_EQ(quarrow::QRW::getBitmap("graphics/1.17/dot.png"), dot);
    captureTraces();
    // A missing path gives null, and its trace is captured so it does not end up in the test log.
    EXPECT_EQ(quarrow::QRW::getBitmap("graphics/9/none.png"), nullptr);
    traces();
}

} // namespace
