// The application shell's asset catalogue: every asset the program asks for by path, embedded in the
// executable, plus what the optional "manifest" file beside it adds by path (the game's text font).
// The shell installs it as the platform's library "default"; the engine's bitmap cache, sounds, texts
// and the console reach it through platform::Assets. Images and sounds are decoded when asked for.
// "-livereload" re-reads a changed manifest every 2 s; asynchronous loads run on a loader thread and
// hand their results to the main thread when the event loop polls.
#pragma once

#include "platform/AssetLibrary.h"
#include "platform/Timer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessolin {

/// One embedded asset as the build lays it out: id, kind name, bytes.
struct EmbeddedAsset {
    /// The asset's id ("graphics/1/dot.png").
    const char* id;
    /// The case name of its kind ("IMAGE").
    const char* kind;
    /// Its first byte.
    const std::uint8_t* data;
    /// Its byte count.
    std::uint64_t size;
};

class DefaultAssetLibrary : public platform::AssetLibrary {
public:
    /// The command-line switch that re-reads a changed manifest.
    static constexpr const char* LIVE_RELOAD = "-livereload";
    /// The manifest's file name, relative to the working directory.
    static constexpr const char* MANIFEST = "manifest";
    /// Milliseconds between two looks at the manifest under live reload.
    static constexpr double RELOAD_PERIOD_MS = 2000;
    /// The engine's pixel font, embedded.
    static constexpr const char* PIXEL_FONT = "font/04B_03__.ttf";
    /// The game's text font, reached only through the manifest.
    static constexpr const char* TEXT_FONT = "font/cozy.ttf";
    /// The family name of the text font.
    static constexpr const char* TEXT_FONT_NAME = "cozy Regular";
    /// The largest asset file read by path, in bytes.
    static constexpr std::size_t MAX_ASSET_SIZE = std::size_t(64) << 20;
    /// The largest manifest read, in bytes.
    static constexpr std::size_t MAX_MANIFEST_SIZE = std::size_t(1) << 20;

    /// Builds the catalogue: registers the fonts, enters the embedded assets, reads the manifest of the
    /// working directory and, when args hold "-livereload", starts watching it.
    explicit DefaultAssetLibrary(const std::vector<std::string>& args = {});
    ~DefaultAssetLibrary() override;

    /// Makes the catalogue from the program's arguments (those after its name), registers it as the
    /// library "default" unless one is registered, and makes the assets the engine's bitmap source.
    static std::shared_ptr<platform::AssetLibrary> install(const std::vector<std::string>& args);

    /// Every embedded asset, in the build's order.
    static const std::vector<EmbeddedAsset>& embedded();

    bool exists(const std::string& id, std::optional<platform::AssetType> type) const override;
    std::shared_ptr<platform::BitmapData> getBitmapData(const std::string& id) override;
    std::shared_ptr<platform::ByteArray> getBytes(const std::string& id) override;
    std::shared_ptr<platform::Font> getFont(const std::string& id) override;
    std::shared_ptr<platform::Sound> getMusic(const std::string& id) override;
    std::optional<std::string> getPath(const std::string& id) override;
    std::shared_ptr<platform::Sound> getSound(const std::string& id) override;
    std::vector<std::string> list(std::optional<platform::AssetType> type) const override;

    void loadBitmapData(const std::string& id,
                        std::function<void(std::shared_ptr<platform::BitmapData>)> handler) override;
    void loadBytes(const std::string& id,
                   std::function<void(std::shared_ptr<platform::ByteArray>)> handler) override;
    void loadFont(const std::string& id,
                  std::function<void(std::shared_ptr<platform::Font>)> handler) override;
    void loadMusic(const std::string& id,
                   std::function<void(std::shared_ptr<platform::Sound>)> handler) override;
    void loadSound(const std::string& id,
                   std::function<void(std::shared_ptr<platform::Sound>)> handler) override;
    /// Hands over finished asynchronous loads (pollLoads).
    void poll() override;

    /// Reads the manifest of the working directory into the catalogue: adds and overwrites, never
    /// removes; a manifest that cannot be read or parsed (or is not a regular file of at most
    /// MAX_MANIFEST_SIZE bytes) is traced and the rest goes on serving.
    void loadManifest();

    /// The main thread's step of the asynchronous loads: hands the new requests to the loader (starting
    /// its thread; without one, they are loaded here) and every finished result to its handler; with
    /// none outstanding, waits for the loader's thread, which has nothing left, to end.
    static void pollLoads();
    /// Drops the asynchronous loads not handed over, after the one running ends, and counts from 0 again.
    static void resetLoads();
    /// Asynchronous loads whose result has been handed over.
    static int loaded();
    /// Asynchronous loads requested.
    static int loading();
    /// Whether the loader thread runs.
    static bool loaderRunning();

    /// The manifest's modification time (ms since the epoch) as last seen under live reload; else 0.
    double lastModified() const { return _lastModified; }
    /// The live-reload timer; null without "-livereload".
    const std::shared_ptr<platform::Timer>& timer() const { return _timer; }

private:
    /// Where an asset comes from: embedded bytes, or a file named by the manifest.
    struct Source {
        const EmbeddedAsset* embedded = nullptr;
        std::string path;
        std::optional<platform::AssetType> type;
    };

    std::optional<Source> find(const std::string& id) const;
    // The asset decoded from its file; null, traced once per id, when the file is missing, not a
    // regular file, too large or not decodable as kind.
    template <typename T, typename Decode>
    std::shared_ptr<T> fromFile(const std::string& id, const Source& source, const char* kind,
                                Decode&& decode);
    std::shared_ptr<platform::Font> makeFont(const std::string& id);
    std::shared_ptr<platform::Sound> makeSound(const std::string& id, bool forceMusic);
    void registerTextFont();
    void checkManifest();
    template <typename T>
    void queueLoad(std::shared_ptr<T> (DefaultAssetLibrary::*getter)(const std::string&),
                   const std::string& id, std::function<void(std::shared_ptr<T>)> handler);

    // id → embedded asset; filled by the constructor only, so read without the lock.
    std::unordered_map<std::string, const EmbeddedAsset*> _className;
    // Written by (live) manifest reads, read by the loader thread too: guarded by _mapsLock.
    std::unordered_map<std::string, std::string> _path;
    std::unordered_map<std::string, platform::AssetType> _type;
    mutable std::shared_mutex _mapsLock;
    double _lastModified = 0;
    std::string _manifestPath;
    std::shared_ptr<platform::Timer> _timer;
};

} // namespace tessolin
