#include "platform/Assets.h"

#include "platform/Lib.h"
#include "platform/ScratchList.h"
#include "platform/TestSeams.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

struct State {
    std::map<std::string, std::shared_ptr<AssetLibrary>> libraries;
    std::unordered_map<std::string, std::shared_ptr<BitmapData>> bitmaps;
    std::unordered_map<std::string, std::shared_ptr<Sound>> sounds;
    std::unordered_map<std::string, std::shared_ptr<Font>> fonts;
    EventDispatcher dispatcher;
};

// Libraries hold timers and threads whose own statics may be gone at exit, so the program's end lets
// go of them through Assets::reset (platform::resetGlobals) before static destruction begins.
std::unique_ptr<State>& stateHolder() {
    static std::unique_ptr<State> instance = std::make_unique<State>();
    return instance;
}

State& state() { return *stateHolder(); }

void onLibraryEvent(AssetLibrary&, const std::string& type) {
    if (type != "change") return;
    Assets::clearCache();
    Event event("change");
    state().dispatcher.dispatchEvent(event);
}

// The default library when it has id as the kind asked and can hand it over now; else null, with the
// trace that says why. kind names the asked kind in the trace.
std::shared_ptr<AssetLibrary> serving(const std::string& id, std::optional<AssetType> type,
                                      const char* kind) {
    std::shared_ptr<AssetLibrary> library = Assets::getLibrary(Assets::DEFAULT_LIBRARY);
    if (!library) {
        PLATFORM_TRACE(std::string("[openfl.Assets] There is no asset library named \"") +
                       Assets::DEFAULT_LIBRARY + "\"");
        return nullptr;
    }
    if (!library->exists(id, type)) {
        PLATFORM_TRACE(std::string("[openfl.Assets] There is no ") + kind + " asset with an ID of \"" + id +
                       "\"");
        return nullptr;
    }
    if (!library->isLocal(id, type)) {
        PLATFORM_TRACE(std::string("[openfl.Assets] ") + kind + " asset \"" + id +
                       "\" exists, but only asynchronously");
        return nullptr;
    }
    return library;
}

// A get through the cache: a kept object when useCache allows, else the getter's answer (kept when
// useCache allows and the getter gave one).
template <typename T, typename Get>
std::shared_ptr<T> cached(std::unordered_map<std::string, std::shared_ptr<T>>& cache, const std::string& id,
                          bool useCache, Get&& get) {
    if (useCache) {
        auto it = cache.find(id);
        if (it != cache.end()) return it->second;
    }
    std::shared_ptr<T> value = get();
    if (useCache && value) cache[id] = value;
    return value;
}

} // namespace

void Assets::initialize(const std::function<std::shared_ptr<AssetLibrary>()>& makeDefault) {
    if (getLibrary(DEFAULT_LIBRARY) || !makeDefault) return;
    registerLibrary(DEFAULT_LIBRARY, makeDefault());
}

void Assets::registerLibrary(const std::string& name, std::shared_ptr<AssetLibrary> library) {
    auto& libraries = state().libraries;
    auto it = libraries.find(name);
    if (it != libraries.end()) {
        std::shared_ptr<AssetLibrary> old = std::move(it->second);
        libraries.erase(it);
        if (old != library) {
            old->eventCallback = nullptr;
            old->unload();
        }
    }
    if (!library) return;
    library->eventCallback = onLibraryEvent;
    libraries[name] = std::move(library);
}

std::shared_ptr<AssetLibrary> Assets::getLibrary(const std::string& name) {
    auto& libraries = state().libraries;
    auto it = libraries.find(name);
    return it == libraries.end() ? nullptr : it->second;
}

bool Assets::exists(const std::string& id, std::optional<AssetType> type) {
    std::shared_ptr<AssetLibrary> library = getLibrary(DEFAULT_LIBRARY);
    return library && library->exists(id, type);
}

bool Assets::isLocal(const std::string& id, std::optional<AssetType> type) {
    std::shared_ptr<AssetLibrary> library = getLibrary(DEFAULT_LIBRARY);
    return library && library->isLocal(id, type);
}

std::vector<std::string> Assets::list(std::optional<AssetType> type) {
    std::shared_ptr<AssetLibrary> library = getLibrary(DEFAULT_LIBRARY);
    return library ? library->list(type) : std::vector<std::string>{};
}

std::shared_ptr<BitmapData> Assets::getBitmapData(const std::string& id, bool useCache) {
    return cached(state().bitmaps, id, useCache, [&]() -> std::shared_ptr<BitmapData> {
        auto library = serving(id, AssetType::IMAGE, "BitmapData");
        return library ? library->getBitmapData(id) : nullptr;
    });
}

std::shared_ptr<ByteArray> Assets::getBytes(const std::string& id) {
    auto library = serving(id, AssetType::BINARY, "String or ByteArray");
    return library ? library->getBytes(id) : nullptr;
}

std::shared_ptr<Font> Assets::getFont(const std::string& id, bool useCache) {
    return cached(state().fonts, id, useCache, [&]() -> std::shared_ptr<Font> {
        auto library = serving(id, AssetType::FONT, "Font");
        return library ? library->getFont(id) : nullptr;
    });
}

std::shared_ptr<Sprite> Assets::getMovieClip(const std::string& id) {
    auto library = serving(id, AssetType::MOVIE_CLIP, "MovieClip");
    return library ? library->getMovieClip(id) : nullptr;
}

std::shared_ptr<Sound> Assets::getMusic(const std::string& id, bool useCache) {
    return cached(state().sounds, id, useCache, [&]() -> std::shared_ptr<Sound> {
        auto library = serving(id, AssetType::MUSIC, "Sound");
        return library ? library->getMusic(id) : nullptr;
    });
}

std::optional<std::string> Assets::getPath(const std::string& id) {
    std::shared_ptr<AssetLibrary> library = getLibrary(DEFAULT_LIBRARY);
    if (!library || !library->exists(id, std::nullopt)) {
        PLATFORM_TRACE("[openfl.Assets] There is no asset with an ID of \"" + id + "\"");
        return std::nullopt;
    }
    return library->getPath(id);
}

std::shared_ptr<Sound> Assets::getSound(const std::string& id, bool useCache) {
    return cached(state().sounds, id, useCache, [&]() -> std::shared_ptr<Sound> {
        auto library = serving(id, AssetType::SOUND, "Sound");
        return library ? library->getSound(id) : nullptr;
    });
}

std::optional<std::string> Assets::getText(const std::string& id) {
    if (const std::string* given = seams::givenText(id)) return *given;
    auto library = serving(id, AssetType::TEXT, "String");
    return library ? library->getText(id) : std::nullopt;
}

void Assets::clearCache() {
    state().bitmaps.clear();
    state().sounds.clear();
    state().fonts.clear();
}

void Assets::reset() {
    // The old state goes after the new one is in place: a library that reaches back into Assets as it
    // ends finds an empty catalogue, not one half taken apart.
    std::unique_ptr<State> old = std::exchange(stateHolder(), std::make_unique<State>());
    old.reset();
}

ListenerId Assets::addEventListener(const std::string& type, Listener listener) {
    return state().dispatcher.addEventListener(type, std::move(listener));
}

void Assets::removeEventListener(const std::string& type, ListenerId id) {
    state().dispatcher.removeEventListener(type, id);
}

void Assets::poll() {
    // A copy, so that a library may register or remove libraries from its poll; borrowed, not made,
    // because the loop polls on every pass.
    ScratchList<std::shared_ptr<AssetLibrary>> libraries;
    for (const auto& [name, library] : state().libraries) libraries->push_back(library);
    for (const auto& library : *libraries) library->poll();
}

} // namespace platform
