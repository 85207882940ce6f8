#include "app/DefaultAssetLibrary.h"

#include "app/ManifestReader.h"
#include "engine/QRW.h"
#include "platform/Assets.h"
#include "platform/AtomicFile.h"
#include "platform/BitmapData.h"
#include "platform/Dynamic.h"
#include "platform/Font.h"
#include "platform/Lib.h"
#include "platform/ReportOnce.h"
#include "platform/Sound.h"
#include "platform/WorkerThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

// The table that the build's generated assembler file lays out (cmake/EmbedAssets.cmake).
extern "C" {
extern const tessolin::EmbeddedAsset tessolin_embedded_assets[];
extern const std::uint64_t tessolin_embedded_asset_count;
}

namespace tessolin {

using platform::AssetType;
using platform::ByteArray;

namespace {

// The kind of report under which each asset whose file failed is said once, until a manifest is read
// anew; the loader thread reports too.
const std::string FAILED_ASSET = "asset file failed";

// The state of the asynchronous loads, shared by every catalogue. A request waits on the main thread
// until a poll hands it to the loader; its result waits here until a poll delivers it. Its end at exit
// drops the requests not begun and waits for the one running, so that no thread outlives the program's
// statics.
struct Loader {
    int loaded = 0;
    int loading = 0;
    // Requests not yet handed to the loader; main thread only.
    std::vector<std::function<void()>> requested;
    // Deliveries of finished requests, in request order.
    std::mutex resultsLock;
    std::deque<std::function<void()>> results;
    // Last, so that it ends first, while what its jobs reach is still there.
    platform::WorkerThread worker;

    void deliverLater(std::function<void()> delivery) {
        std::lock_guard lock(resultsLock);
        results.push_back(std::move(delivery));
    }
    std::optional<std::function<void()>> nextResult() {
        std::lock_guard lock(resultsLock);
        if (results.empty()) return std::nullopt;
        std::function<void()> delivery = std::move(results.front());
        results.pop_front();
        return delivery;
    }
    ~Loader() {
        // Requests still queued can no longer be delivered: drop them rather than decode them.
        worker.discard();
    }
};

Loader& loader() {
    static Loader instance;
    return instance;
}

// The whole file, or nullopt when there is none. Only a regular file of at most maxSize bytes is read,
// and opening never waits, so that a pipe, a device or a huge file named by the manifest can neither
// stall the start nor exhaust memory; anything else throws std::runtime_error naming the file.
std::optional<ByteArray> readFile(const std::string& path, std::size_t maxSize) {
    std::optional<std::string> content = platform::AtomicFile::read(path, maxSize);
    if (!content) return std::nullopt;
    return ByteArray(content->begin(), content->end());
}

// The file's modification time in whole milliseconds since the epoch; 0 when it cannot be examined.
double modifiedMs(const std::string& path) {
    std::error_code error;
    std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    if (error) return 0;
    auto sinceEpoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

ByteArray copyOf(const EmbeddedAsset& asset) {
    return ByteArray(asset.data, asset.data + asset.size);
}

} // namespace

const std::vector<EmbeddedAsset>& DefaultAssetLibrary::embedded() {
    static const std::vector<EmbeddedAsset> table(tessolin_embedded_assets,
                                                  tessolin_embedded_assets + tessolin_embedded_asset_count);
    return table;
}

DefaultAssetLibrary::DefaultAssetLibrary(const std::vector<std::string>& args) {
    for (const EmbeddedAsset& asset : embedded()) {
        std::optional<AssetType> type = platform::assetTypeFromName(asset.kind);
        if (!type) throw std::logic_error(std::string("Embedded asset \"") + asset.id + "\" has no kind.");
        _className[asset.id] = &asset;
        _type[asset.id] = *type;
    }
    // Both fonts go into the font registry, where texts find them by id: the pixel font first (the
    // first one registered is the fallback of texts that name no known font), then the text font,
    // which has no embedded bytes and so only when the manifest names its file.
    if (_className.count(PIXEL_FONT)) getFont(PIXEL_FONT);
    loadManifest();
    registerTextFont();
    if (std::find(args.begin(), args.end(), LIVE_RELOAD) != args.end()) {
        std::error_code error;
        std::filesystem::path directory = std::filesystem::current_path(error);
        _manifestPath = error ? std::string(MANIFEST) : (directory / MANIFEST).string();
        _lastModified = modifiedMs(_manifestPath);
        _timer = std::make_shared<platform::Timer>(RELOAD_PERIOD_MS);
        _timer->addEventListener(platform::TimerEvent::TIMER, [this](platform::Event&) { checkManifest(); });
        _timer->start();
    }
}

DefaultAssetLibrary::~DefaultAssetLibrary() {
    if (_timer) _timer->stop();
}

std::shared_ptr<platform::AssetLibrary> DefaultAssetLibrary::install(const std::vector<std::string>& args) {
    platform::Assets::initialize([&args] { return std::make_shared<DefaultAssetLibrary>(args); });
    // The engine keeps its own bitmap cache, so it asks past the platform's.
    quarrow::QRW::bitmapLoader = [](const std::string& id) {
        return platform::Assets::getBitmapData(id, false);
    };
    return platform::Assets::getLibrary(platform::Assets::DEFAULT_LIBRARY);
}

// ---- Lookups ----

bool DefaultAssetLibrary::exists(const std::string& id, std::optional<AssetType> asked) const {
    std::shared_lock lock(_mapsLock);
    auto it = _type.find(id);
    if (it == _type.end()) return false;
    AssetType entry = it->second;
    if (!asked || entry == *asked) return true;
    auto isAudio = [](AssetType type) { return type == AssetType::SOUND || type == AssetType::MUSIC; };
    if (isAudio(*asked) && isAudio(entry)) return true;
    if (*asked == AssetType::BINARY) return true;
    return entry == AssetType::BINARY && *asked == AssetType::TEXT;
}

std::vector<std::string> DefaultAssetLibrary::list(std::optional<AssetType> type) const {
    std::vector<std::string> ids;
    {
        std::shared_lock lock(_mapsLock);
        ids.reserve(_type.size());
        for (const auto& [id, kind] : _type)
            ids.push_back(id);
    }
    if (type) std::erase_if(ids, [&](const std::string& id) { return !exists(id, type); });
    return ids;
}

std::optional<DefaultAssetLibrary::Source> DefaultAssetLibrary::find(const std::string& id) const {
    auto embeddedIt = _className.find(id);
    if (embeddedIt != _className.end())
        return Source{embeddedIt->second, {}, platform::assetTypeFromName(embeddedIt->second->kind)};
    std::shared_lock lock(_mapsLock);
    auto pathIt = _path.find(id);
    if (pathIt == _path.end()) return std::nullopt;
    auto typeIt = _type.find(id);
    return Source{nullptr, pathIt->second,
                  typeIt == _type.end() ? std::nullopt : std::optional<AssetType>(typeIt->second)};
}

std::optional<std::string> DefaultAssetLibrary::getPath(const std::string& id) {
    if (_className.count(id)) return std::nullopt;
    std::shared_lock lock(_mapsLock);
    auto it = _path.find(id);
    if (it == _path.end()) return std::nullopt;
    return it->second;
}

// ---- Getters ----

template <typename T, typename Decode>
std::shared_ptr<T> DefaultAssetLibrary::fromFile(const std::string& id, const Source& source,
                                                 const char* kind, Decode&& decode) {
    try {
        std::optional<ByteArray> bytes = readFile(source.path, MAX_ASSET_SIZE);
        if (!bytes) throw std::runtime_error("there is no such file");
        return decode(std::move(*bytes));
    } catch (const std::exception& error) {
        // A file that is not what the manifest says is as good as a missing one; it is said once, so
        // that a caller asking again and again does not repeat it.
        if (platform::firstReport(FAILED_ASSET, id))
            PLATFORM_TRACE(std::string("Warning: Could not load ") + kind + " \"" + id + "\" from \"" +
                           source.path + "\" (" + error.what() + ")");
        return nullptr;
    }
}

std::shared_ptr<platform::BitmapData> DefaultAssetLibrary::getBitmapData(const std::string& id) {
    std::optional<Source> source = find(id);
    if (!source) return nullptr;
    // Built into the program, the bytes stay where they are and decode when the picture is first needed.
    if (source->embedded)
        return platform::BitmapData::fromPNGOnDemand(nullptr, source->embedded->data,
                                                     static_cast<std::size_t>(source->embedded->size));
    return fromFile<platform::BitmapData>(
        id, *source, "image", [](ByteArray bytes) { return platform::BitmapData::fromPNG(bytes); });
}

std::shared_ptr<ByteArray> DefaultAssetLibrary::getBytes(const std::string& id) {
    std::optional<Source> source = find(id);
    if (!source) return nullptr;
    // Embedded assets of every kind are kept as their files' bytes, so those are what bytes give.
    if (source->embedded) return std::make_shared<ByteArray>(copyOf(*source->embedded));
    return fromFile<ByteArray>(id, *source, "file",
                               [](ByteArray bytes) { return std::make_shared<ByteArray>(std::move(bytes)); });
}

std::shared_ptr<platform::Font> DefaultAssetLibrary::makeFont(const std::string& id) {
    std::optional<Source> source = find(id);
    if (!source) return nullptr;
    if (source->embedded) return platform::Font::fromBytes(copyOf(*source->embedded));
    return fromFile<platform::Font>(
        id, *source, "font", [](ByteArray bytes) { return platform::Font::fromBytes(std::move(bytes)); });
}

std::shared_ptr<platform::Font> DefaultAssetLibrary::getFont(const std::string& id) {
    std::shared_ptr<platform::Font> font = makeFont(id);
    // Registered at every get, so that texts find the font by its family name.
    if (font) platform::Font::registerFont(id, font);
    return font;
}

std::shared_ptr<platform::Sound> DefaultAssetLibrary::makeSound(const std::string& id, bool forceMusic) {
    std::optional<Source> source = find(id);
    if (!source) return nullptr;
    // Music stays compressed and is decoded while it plays.
    bool stream = forceMusic || source->type == AssetType::MUSIC;
    if (source->embedded) return platform::Sound::fromBytes(copyOf(*source->embedded), id, stream);
    return fromFile<platform::Sound>(id, *source, "sound", [&](ByteArray bytes) {
        return platform::Sound::fromBytes(std::move(bytes), source->path, stream);
    });
}

std::shared_ptr<platform::Sound> DefaultAssetLibrary::getMusic(const std::string& id) {
    return makeSound(id, true);
}

std::shared_ptr<platform::Sound> DefaultAssetLibrary::getSound(const std::string& id) {
    return makeSound(id, false);
}

// ---- The manifest ----

void DefaultAssetLibrary::loadManifest() {
    try {
        // A manifest read anew may name files that now serve.
        platform::forgetReports(FAILED_ASSET);
        std::optional<ByteArray> bytes = readFile(MANIFEST, MAX_MANIFEST_SIZE);
        if (!bytes) {
            PLATFORM_TRACE("Warning: Could not load asset manifest (bytes was null)");
            return;
        }
        if (bytes->empty()) return;
        std::string text(bytes->begin(), bytes->end());
        std::unique_lock lock(_mapsLock);
        readManifest(text, [this](const ManifestRecord& record) {
            if (_className.count(record.id)) return;
            _path[record.id] = manifestField(record.path, "path");
            const std::string& typeName = manifestField(record.type, "type");
            std::optional<AssetType> type = platform::assetTypeFromName(typeName);
            if (!type) throw std::runtime_error("no asset kind is named \"" + typeName + "\"");
            _type[record.id] = *type;
        });
    } catch (const std::exception& error) {
        PLATFORM_TRACE(std::string("Warning: Could not load asset manifest (") + error.what() + ")");
    }
}

void DefaultAssetLibrary::registerTextFont() {
    // A file that is not a usable font is traced by the get; texts then fall back to the pixel font.
    if (exists(TEXT_FONT, AssetType::FONT)) getFont(TEXT_FONT);
}

void DefaultAssetLibrary::checkManifest() {
    double time = modifiedMs(_manifestPath);
    if (time <= _lastModified) return;
    _lastModified = time;
    loadManifest();
    registerTextFont();
    if (eventCallback) eventCallback(*this, "change");
}

// ---- Asynchronous loads ----

template <typename T>
void DefaultAssetLibrary::queueLoad(std::shared_ptr<T> (DefaultAssetLibrary::*getter)(const std::string&),
                                    const std::string& id, std::function<void(std::shared_ptr<T>)> handler) {
    // The request holds the catalogue, so that it outlives the loads it has queued.
    auto self = std::static_pointer_cast<DefaultAssetLibrary>(shared_from_this());
    std::function<std::function<void()>()> work = [self, getter, id,
                                                   handler = std::move(handler)]() -> std::function<void()> {
        std::shared_ptr<T> data;
        std::exception_ptr failure;
        try {
            data = ((*self).*getter)(id);
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs on the main thread: a failure surfaces there, where errors are reported.
        return [self, data = std::move(data), failure, handler]() {
            if (failure) std::rethrow_exception(failure);
            if (handler) handler(data);
        };
    };
    loader().requested.push_back([work = std::move(work)]() mutable {
        std::function<void()> delivery = work();
        // The job's hold on the catalogue goes now: the delivery holds it too, so the catalogue is
        // never let go of (and destroyed) on the loader's thread.
        work = nullptr;
        loader().deliverLater(std::move(delivery));
    });
    ++loader().loading;
}

void DefaultAssetLibrary::loadBitmapData(const std::string& id,
                                         std::function<void(std::shared_ptr<platform::BitmapData>)> handler) {
    queueLoad(&DefaultAssetLibrary::getBitmapData, id, std::move(handler));
}

void DefaultAssetLibrary::loadBytes(const std::string& id,
                                    std::function<void(std::shared_ptr<ByteArray>)> handler) {
    queueLoad(&DefaultAssetLibrary::getBytes, id, std::move(handler));
}

void DefaultAssetLibrary::loadFont(const std::string& id,
                                   std::function<void(std::shared_ptr<platform::Font>)> handler) {
    // The face is read on the loader thread; the font registry is touched on the main thread only.
    queueLoad<platform::Font>(&DefaultAssetLibrary::makeFont, id,
                              [id, handler = std::move(handler)](std::shared_ptr<platform::Font> font) {
                                  if (font) platform::Font::registerFont(id, font);
                                  if (handler) handler(std::move(font));
                              });
}

void DefaultAssetLibrary::loadMusic(const std::string& id,
                                    std::function<void(std::shared_ptr<platform::Sound>)> handler) {
    queueLoad(&DefaultAssetLibrary::getMusic, id, std::move(handler));
}

void DefaultAssetLibrary::loadSound(const std::string& id,
                                    std::function<void(std::shared_ptr<platform::Sound>)> handler) {
    queueLoad(&DefaultAssetLibrary::getSound, id, std::move(handler));
}

void DefaultAssetLibrary::poll() {
    pollLoads();
}

void DefaultAssetLibrary::pollLoads() {
    Loader& state = loader();
    if (state.loading > state.loaded) {
        // The loader's thread starts here, at the first poll that finds requests outstanding.
        std::vector<std::function<void()>> requests = std::move(state.requested);
        state.requested.clear();
        for (std::function<void()>& request : requests)
            state.worker.post(std::move(request));
        while (std::optional<std::function<void()>> delivery = state.nextResult()) {
            ++state.loaded;
            if (*delivery) (*delivery)();
        }
    } else {
        // Every result has been handed over, so the thread has nothing left and ends at once.
        state.worker.wait();
    }
}

void DefaultAssetLibrary::resetLoads() {
    Loader& state = loader();
    // The loads queued go, and the one running ends first: its delivery would reach the state cleared here.
    state.worker.discard();
    state.worker.wait();
    state.requested.clear();
    {
        std::lock_guard lock(state.resultsLock);
        state.results.clear();
    }
    state.loaded = 0;
    state.loading = 0;
}

int DefaultAssetLibrary::loaded() {
    return loader().loaded;
}

int DefaultAssetLibrary::loading() {
    return loader().loading;
}

bool DefaultAssetLibrary::loaderRunning() {
    return loader().worker.hasThread();
}

} // namespace tessolin
