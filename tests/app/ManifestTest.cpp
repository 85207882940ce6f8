// The manifest beside the executable: what it adds, how its faults are survived, the build's own
// manifest with the text font, and "-livereload" re-reading a changed manifest on the 2 s timer.
#include "app/CatalogueFixture.h"
#include "app/DefaultAssetLibrary.h"

#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Dynamic.h"
#include "platform/Font.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Serializer.h"
#include "platform/Unserializer.h"
#include "support/SourceTree.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

using platform::Assets;
using platform::AssetType;
using platform::Dynamic;
using platform::DynamicObject;
using tessolin::DefaultAssetLibrary;

// One manifest record.
Dynamic record(const std::string& id, const std::string& path, const std::string& type) {
    // Builds the record shape the manifest reader expects, with id, path and type all as strings;
    // one fault case below writes the id as a number by hand to break that shape.
    return Dynamic(DynamicObject{{"id", id}, {"path", path}, {"type", type}});
}

// Serializes the records as a single array in the same tagged text that the build writes beside
// the executable, as TheBuildPutsTheManifest… shows by comparing the two byte for byte.
std::string manifestOf(std::vector<Dynamic> records) {
    return platform::Serializer::run(Dynamic(std::move(records)));
}

// Counts matches that may overlap, since each search resumes one character after the last hit:
// "aa" in "aaaa" counts 3.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Prefix of the single line the catalogue traces when the manifest as a whole cannot be read; the
// tests look for the reason somewhere after it.
const std::string WARNING = "Warning: Could not load asset manifest (";

class ManifestTest : public test::CatalogueFixture {
protected:
    // A catalogue made in the fixture's folder; the traces of its making are kept.
    std::shared_ptr<DefaultAssetLibrary> make(const std::vector<std::string>& args = {}) {
        // Capture starts just before construction and is read just after, so traced holds only
        // what building the catalogue said; later gets must start a new capture to be checked.
        captureTraces();
        auto library = std::make_shared<DefaultAssetLibrary>(args);
        traced = traces();
        return library;
    }
    // The construction traces of the latest make call; empty when the manifest was read without
    // complaint.
    std::string traced;
};

TEST_F(ManifestTest, RecordsAddAssetsByPath) {
    {
        // Copies the embedded dot image into the folder under a new name; the inner scope closes
        // the stream so the bytes are on disk before the catalogue reads them.
        std::shared_ptr<platform::ByteArray> png = DefaultAssetLibrary().getBytes("graphics/1/dot.png");
        std::ofstream out(folder / "extra.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    writeManifest(manifestOf(
        {record("graphics/extra.png", "extra.png", "IMAGE"), record("data/notes.txt", "notes.txt", "TEXT")}));
    {
        std::ofstream notes(folder / "notes.txt");
        // Non-ASCII bytes, so the text get is checked to hand them back unchanged.
        notes << "h\xC3\xA9llo";
    }
    auto library = make();
    EXPECT_EQ(traced, "");
    // Two new ids on top of the 145 that the catalogue lists when the manifest adds nothing, as
    // the fault cases below count.
    EXPECT_EQ(library->list(std::nullopt).size(), 147u);
    EXPECT_TRUE(library->exists("graphics/extra.png", AssetType::IMAGE));
    // The path comes back as written in the record, not resolved against the folder.
    EXPECT_EQ(library->getPath("graphics/extra.png"), "extra.png");
    std::shared_ptr<platform::BitmapData> image = library->getBitmapData("graphics/extra.png");
    ASSERT_NE(image, nullptr);
    // Decoded from the copied file, so it has the embedded dot's width.
    EXPECT_EQ(image->width(), 90);
    EXPECT_EQ(library->getText("data/notes.txt"), "h\xC3\xA9llo");
    // A manifest entry whose file is gone gives nothing rather than failing.
    std::filesystem::remove(folder / "extra.png");
    // The image loaded above is not kept by the catalogue itself, so this get goes back to the
    // disk and finds nothing.
    EXPECT_EQ(library->getBitmapData("graphics/extra.png"), nullptr);
    EXPECT_EQ(library->getBytes("graphics/extra.png"), nullptr);
}

// In each case the catalogue still lists exactly the embedded ids and serves the embedded image;
// only the empty file and the record that reuses an embedded id pass without a warning.
TEST_F(ManifestTest, FaultsAreTracedAndTheEmbeddedAssetsGoOnServing) {
    struct Case {
        const char* name;
        std::string text;
        bool warns;
        std::size_t listed; // ids known afterwards
    };
    // A run of 5000 identical characters, which the case list names as nesting too deep.
    const std::string deep = std::string(5000, 'a');
    const Case cases[] = {
        {"empty file", "", false, 145},
        {"not tagged text", "{\"id\": 1}", true, 145},
        {"truncated", "aoy2:idy15:font%2Fcozy", true, 145},
        {"not an array", "y4:FONT", true, 145},
        {"an entry that is no record", "ai1h", true, 145},
        {"a record without a path", "aoy2:idy1:ay4:typey4:TEXTgh", true, 145},
        {"a field that is no string", "aoy2:idi5y4:pathy1:py4:typey4:TEXTgh", true, 145},
        {"a back-reference out of range", "aoy2:idR9gh", true, 145},
        {"nested too deep", deep, true, 145},
        {"a huge string length", "ay999999999:xh", true, 145},
        {"a record for an embedded id", manifestOf({record("graphics/1/dot.png", "elsewhere.png", "TEXT")}),
         false, 145},
    };
    // Each pass rewrites the manifest and builds a fresh catalogue, so no case sees another case's
    // records.
    for (const Case& c : cases) {
        writeManifest(c.text);
        auto library = make();
        // A broken manifest is reported by exactly one warning line, not one per bad part.
        EXPECT_EQ(occurrences(traced, WARNING), c.warns ? 1u : 0u) << c.name << ": " << traced;
        EXPECT_EQ(library->list(std::nullopt).size(), c.listed) << c.name;
        // The record for an embedded id neither lends it a path nor changes its type: the embedded
        // entry keeps no path and is still an image.
        EXPECT_EQ(library->getPath("graphics/1/dot.png"), std::nullopt) << c.name;
        EXPECT_TRUE(library->exists("graphics/1/dot.png", AssetType::IMAGE)) << c.name;
        EXPECT_NE(library->getBitmapData("graphics/1/dot.png"), nullptr) << c.name;
    }
}

// Records are read in order, and the first unknown type ends the reading: that record's path is
// already noted, but its id is not listed, and the record after it is never reached.
TEST_F(ManifestTest, ABadKindStopsTheReadingAfterItsPath) {
    writeManifest(manifestOf({record("one.txt", "1.txt", "TEXT"), record("two.txt", "2.txt", "POEM"),
                              record("three.txt", "3.txt", "TEXT")}));
    auto library = make();
    EXPECT_EQ(occurrences(traced, WARNING), 1u) << traced;
    // The warning names the offending type.
    EXPECT_NE(traced.find("POEM"), std::string::npos) << traced;
    EXPECT_TRUE(library->exists("one.txt", AssetType::TEXT));
    EXPECT_FALSE(library->exists("two.txt", std::nullopt));
    EXPECT_EQ(library->getPath("two.txt"), "2.txt");
    EXPECT_FALSE(library->exists("three.txt", std::nullopt));
    EXPECT_EQ(library->getPath("three.txt"), std::nullopt);
}

TEST_F(ManifestTest, TheBuildPutsTheManifestAndTheTextFontBesideTheExecutable) {
    // The build's manifest names the text font by a relative path, so the test moves into the
    // executable's folder for that path to resolve.
    std::filesystem::path beside = test::executableFolder();
    std::string text = test::readWholeFile(beside / "manifest");
    // Checked both ways: the text parses to the single font record, and it is byte for byte what
    // manifestOf writes for that record.
    EXPECT_EQ(platform::Unserializer::run(text),
              Dynamic(Dynamic::Array{record("font/cozy.ttf", "font/cozy.ttf", "FONT")}));
    EXPECT_EQ(text, manifestOf({record("font/cozy.ttf", "font/cozy.ttf", "FONT")}));

    std::filesystem::current_path(beside);
    // Clearing the registry first means that any font found below was registered by this
    // construction.
    platform::Font::clearRegistry();
    auto library = make();
    EXPECT_EQ(traced, "");
    // Registered at once, where texts look fonts up by id.
    std::shared_ptr<platform::Font> registered = platform::Font::fontById("font/cozy.ttf");
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->fontName, "cozy Regular");
    // The pixel font is registered as well and is the fallback that texts fall back on.
    ASSERT_NE(platform::Font::fontById(DefaultAssetLibrary::PIXEL_FONT), nullptr);
    EXPECT_EQ(platform::Font::fallbackFont(), platform::Font::fontById(DefaultAssetLibrary::PIXEL_FONT));
    // 145 embedded ids plus the font.
    EXPECT_EQ(library->list(std::nullopt).size(), 146u);
    EXPECT_TRUE(library->exists("font/cozy.ttf", AssetType::FONT));
    EXPECT_EQ(library->getPath("font/cozy.ttf"), "font/cozy.ttf");
    // When the font is fetched through Assets rather than the catalogue, the get must yield the
    // very object that the registry holds under both its name and its id.
    Assets::registerLibrary(Assets::DEFAULT_LIBRARY, library);
    std::shared_ptr<platform::Font> font = Assets::getFont("font/cozy.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName, DefaultAssetLibrary::TEXT_FONT_NAME);
    // Texts find it by the family name that the font's get registered.
    EXPECT_EQ(platform::Font::fontByName("cozy Regular"), font);
    EXPECT_EQ(platform::Font::fontById("font/cozy.ttf"), font);
}

// Whatever stands at the font's path, the catalogue says once which file failed and why, and a get of
// the font answers nothing (texts then take the pixel font) instead of failing.
TEST_F(ManifestTest, ATextFontFileThatIsNoUsableFontIsTracedOnceAndLeftOut) {
    // The real font's bytes; the first third of them makes a truncated font.
    const std::vector<std::uint8_t> cozy = test::sourceFile("assets/font/cozy.ttf");
    auto put = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    put("empty.ttf", "");
    put("garbage.ttf", "not a font at all, just words");
    put("cut.ttf", std::string(cozy.begin(), cozy.begin() + static_cast<std::ptrdiff_t>(cozy.size() / 3)));
    {
        std::shared_ptr<platform::ByteArray> png = DefaultAssetLibrary().getBytes("graphics/1/dot.png");
        put("image.ttf", std::string(png->begin(), png->end()));
    }
    // A named pipe: opening it for reading would wait for a writer, so it has to be refused by its
    // kind.
    ASSERT_EQ(::mkfifo((folder / "pipe.ttf").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder.ttf");
    // The link leads to a character device that never runs out of bytes.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.ttf");
    {
        // Sparse: larger than any asset is allowed to be, without taking the disk.
        std::ofstream(folder / "huge.ttf").close();
        // One byte over the limit, the smallest size that has to be refused.
        std::filesystem::resize_file(folder / "huge.ttf", DefaultAssetLibrary::MAX_ASSET_SIZE + 1);
    }
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"empty.ttf", "font"},
        {"garbage.ttf", "font"},
        {"cut.ttf", "font"},
        {"image.ttf", "font"},
        {"missing.ttf", "no such file"},
        {"pipe.ttf", "not a regular file"},
        {"folder.ttf", "not a regular file"},
        {"zero.ttf", "not a regular file"},
        {"huge.ttf", "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Registry and asset cache are emptied so that neither a font nor a cached answer from the
        // previous case carries over.
        platform::Font::clearRegistry();
        Assets::clearCache();
        writeManifest(manifestOf({record("font/cozy.ttf", c.path, "FONT")}));
        auto library = make();
        // Exactly one line for the whole construction: the warning that names both the id and the
        // path.
        EXPECT_EQ(occurrences(traced, "\n"), 1u) << traced;
        EXPECT_EQ(occurrences(traced, "Warning: Could not load font \"font/cozy.ttf\" from \"" +
                                          std::string(c.path) + "\" ("),
                  1u)
            << traced;
        EXPECT_NE(traced.find(c.reason), std::string::npos) << traced;
        // The bad file is not registered, while the pixel font still is.
        EXPECT_EQ(platform::Font::fontById("font/cozy.ttf"), nullptr);
        EXPECT_NE(platform::Font::fontById(DefaultAssetLibrary::PIXEL_FONT), nullptr);

        Assets::registerLibrary(Assets::DEFAULT_LIBRARY, library);
        // A fresh capture, so the two gets below are checked to add nothing to the traces.
        captureTraces();
        std::shared_ptr<platform::Font> font;
        // Asked twice, so that the get after the first failure is also seen to stay quiet and not
        // throw.
        EXPECT_NO_THROW(font = Assets::getFont("font/cozy.ttf"));
        EXPECT_NO_THROW(font = Assets::getFont("font/cozy.ttf"));
        EXPECT_EQ(font, nullptr);
        EXPECT_EQ(traces(), "") << "said once, at the start";
        // The failed font does not stop other assets from loading.
        EXPECT_NE(library->getBitmapData("graphics/1/dot.png"), nullptr);
        // Undoes the library registration before the next case.
        resetAssets();
    }
}

// A file that fails is said once whoever asks again, and again once the one reset has run, as at a new
// start of the program.
TEST_F(ManifestTest, AFailedAssetFileIsSaidOnceUntilTheReset) {
    writeManifest(manifestOf({record("graphics/gone.png", "gone.png", "IMAGE")}));
    auto library = make();
    // The warning for a missing image names the id and the path, as the warning for fonts does.
    const std::string said = "Warning: Could not load image \"graphics/gone.png\" from \"gone.png\" (";
    captureTraces();
    EXPECT_EQ(library->getBitmapData("graphics/gone.png"), nullptr);
    EXPECT_EQ(library->getBitmapData("graphics/gone.png"), nullptr);
    EXPECT_EQ(occurrences(traces(), said), 1u);

    // The one reset that clears the memory of what was said; after it, the same failure is said
    // once more.
    test::resetEverything();
    captureTraces();
    EXPECT_EQ(library->getBitmapData("graphics/gone.png"), nullptr);
    EXPECT_EQ(library->getBitmapData("graphics/gone.png"), nullptr);
    EXPECT_EQ(occurrences(traces(), said), 1u) << "said again after the reset";
}

// The manifest itself is read only when it is a regular file of a bounded size, so that nothing put in
// its place can stall the start or take the memory.
TEST_F(ManifestTest, AManifestThatIsNoRegularFileOrTooLargeIsTracedAndSkipped) {
    // Each case plants a different thing at the manifest's path; its reason is looked for inside
    // the traced warning.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"a pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "not a regular file"},
        {"a device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"too large",
         [](const std::filesystem::path& p) {
             std::ofstream(p).close();
             std::filesystem::resize_file(p, DefaultAssetLibrary::MAX_MANIFEST_SIZE + 1);
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears whatever the previous case left, a folder included, so the next plant
        // can create its own.
        std::filesystem::remove_all(folder / "manifest");
        c.plant(folder / "manifest");
        auto library = make();
        EXPECT_EQ(occurrences(traced, WARNING), 1u) << traced;
        EXPECT_NE(traced.find(c.reason), std::string::npos) << traced;
        // The embedded ids are all that is listed.
        EXPECT_EQ(library->list(std::nullopt).size(), 145u);
    }
}

// ---- "-livereload" ----

class LiveReloadTest : public ManifestTest {
protected:
    // Headless drives the timer that polls the manifest. base is an hour back and floored to whole
    // seconds, so every time set below lies in the past and compares exactly.
    void SetUp() override {
        ManifestTest::SetUp();
        platform::Headless::start(320, 568, [] {});
        base = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now() -
                                                        std::chrono::hours(1));
    }

    // Sets the manifest's modification time to a whole number of seconds after a fixed moment.
    void setManifestTime(int seconds) {
        std::filesystem::last_write_time(folder / "manifest", base + std::chrono::seconds(seconds));
    }

    std::filesystem::file_time_type base;
};

TEST_F(LiveReloadTest, AChangedManifestIsReadAgainOnTheTwoSecondTimer) {
    writeManifest(manifestOf({record("one.txt", "1.txt", "TEXT")}));
    // The starting time, 10 s after base.
    setManifestTime(10);
    auto library = make({"-game", DefaultAssetLibrary::LIVE_RELOAD});
    // With the switch, the catalogue owns a timer and records the manifest's time at the start.
    ASSERT_NE(library->timer(), nullptr);
    double first = library->lastModified();
    EXPECT_GT(first, 0);
    Assets::registerLibrary(Assets::DEFAULT_LIBRARY, library);
    int changes = 0;
    // Counts the change events that reach Assets from the registered catalogue.
    platform::ListenerId listening = Assets::addEventListener("change", [&](platform::Event&) { ++changes; });
    // Kept so the test can tell whether the change empties the Assets cache.
    std::shared_ptr<platform::BitmapData> cached = Assets::getBitmapData("graphics/1/dot.png");

    writeManifest(manifestOf({record("one.txt", "1.txt", "BINARY"), record("two.txt", "2.txt", "TEXT")}));
    setManifestTime(12);
    // 1990 ms, just short of the 2 s period, so no poll has read the new manifest yet.
    platform::Headless::step(1, 1990);
    EXPECT_FALSE(library->exists("two.txt", std::nullopt)) << "read before its time";
    EXPECT_EQ(changes, 0);
    platform::Headless::step(1, 10);
    EXPECT_TRUE(library->exists("two.txt", AssetType::TEXT));
    EXPECT_TRUE(library->exists("one.txt", AssetType::BINARY)); // overwritten
    EXPECT_EQ(changes, 1);
    // lastModified is kept in milliseconds: the time moved from 10 s to 12 s, so it grows by 2000.
    EXPECT_EQ(library->lastModified(), first + 2000);
    EXPECT_NE(Assets::getBitmapData("graphics/1/dot.png"), cached) << "the change empties the cache";

    // The same time again is no change, even with other content.
    writeManifest(manifestOf({record("three.txt", "3.txt", "TEXT")}));
    // Only the modification time is compared, so new content under the same time is not read.
    setManifestTime(12);
    // Three full periods pass without a read.
    platform::Headless::step(3, 2000);
    EXPECT_FALSE(library->exists("three.txt", std::nullopt));
    EXPECT_EQ(changes, 1);
    // Nothing is ever removed.
    setManifestTime(20);
    // A new time triggers a read of the content written earlier, and the ids from earlier reads
    // stay.
    platform::Headless::step(1, 2000);
    EXPECT_TRUE(library->exists("three.txt", AssetType::TEXT));
    EXPECT_TRUE(library->exists("two.txt", AssetType::TEXT));
    EXPECT_EQ(changes, 2);
    Assets::removeEventListener("change", listening);
}

TEST_F(LiveReloadTest, AManifestThatAppearsLaterIsRead) {
    // With no manifest at the start the recorded time is 0, so a manifest that appears later
    // differs from it and is read.
    auto library = make({DefaultAssetLibrary::LIVE_RELOAD});
    EXPECT_EQ(library->lastModified(), 0);
    int changes = 0;
    // The catalogue's own callback is used here in place of Assets listeners, since this catalogue
    // is not registered.
    library->eventCallback = [&](platform::AssetLibrary&, const std::string& type) {
        changes += type == "change";
    };
    // Two empty periods: a file that is still missing is not a change.
    platform::Headless::step(2, 2000);
    EXPECT_EQ(changes, 0);
    // Cleared so that the registration checked below comes from the reload.
    platform::Font::clearRegistry();
    writeManifest(
        manifestOf({record("late.txt", "late.txt", "TEXT"),
                    record("font/cozy.ttf", (test::executableFolder() / "font/cozy.ttf").string(), "FONT")}));
    platform::Headless::step(1, 2000);
    EXPECT_TRUE(library->exists("late.txt", AssetType::TEXT));
    EXPECT_EQ(changes, 1);
    // The text font it names is registered as at start-up.
    std::shared_ptr<platform::Font> font = platform::Font::fontById("font/cozy.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName, "cozy Regular");
}

TEST_F(LiveReloadTest, WithoutTheSwitchNothingIsWatched) {
    writeManifest(manifestOf({}));
    // The argument only begins with the switch's text, so watching stays off: there is no timer,
    // no recorded time, and a rewrite is not read over two periods.
    auto library = make({"-livereloaded"});
    EXPECT_EQ(library->timer(), nullptr);
    EXPECT_EQ(library->lastModified(), 0);
    writeManifest(manifestOf({record("one.txt", "1.txt", "TEXT")}));
    platform::Headless::step(2, 2000);
    EXPECT_FALSE(library->exists("one.txt", std::nullopt));
}

} // namespace
