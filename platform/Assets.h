// Access to the program's assets by id. The application registers its catalogue as the library
// "default"; every get asks that library whether the id exists as the kind wanted and is local, then
// calls its getter. A missing asset is traced ("[openfl.Assets] There is no …") and answered with null.
// Decoded bitmaps, sounds and fonts may be kept in a cache, which a library's "change" event empties.
#pragma once

#include "platform/AssetLibrary.h"
#include "platform/EventDispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Assets {
public:
    Assets() = delete;

    /// The name of the library that every id is looked up in.
    static constexpr const char* DEFAULT_LIBRARY = "default";

    /// Registers the library that makeDefault makes as "default", unless one is registered already.
    static void initialize(const std::function<std::shared_ptr<AssetLibrary>()>& makeDefault);
    /// Registers library under name, replacing (and unloading) an earlier one; null removes the name.
    static void registerLibrary(const std::string& name, std::shared_ptr<AssetLibrary> library);
    /// The library registered under name, or null.
    static std::shared_ptr<AssetLibrary> getLibrary(const std::string& name);

    /// Whether the default library can serve id as type (any kind when type is nullopt).
    static bool exists(const std::string& id, std::optional<AssetType> type = std::nullopt);
    /// Whether the default library can serve id synchronously.
    static bool isLocal(const std::string& id, std::optional<AssetType> type = std::nullopt);
    /// The ids of the default library, limited to those of type when one is given.
    static std::vector<std::string> list(std::optional<AssetType> type = std::nullopt);

    /// The image id, or null with a trace; useCache keeps and reuses the decoded image.
    static std::shared_ptr<BitmapData> getBitmapData(const std::string& id, bool useCache = true);
    /// The bytes of id, or null with a trace.
    static std::shared_ptr<ByteArray> getBytes(const std::string& id);
    /// The font id, or null with a trace; useCache keeps and reuses it.
    static std::shared_ptr<Font> getFont(const std::string& id, bool useCache = true);
    /// The movie clip id, or null with a trace.
    static std::shared_ptr<Sprite> getMovieClip(const std::string& id);
    /// The music id (a sound that streams), or null with a trace; useCache keeps and reuses it.
    static std::shared_ptr<Sound> getMusic(const std::string& id, bool useCache = true);
    /// The file behind id, or nullopt (with a trace when there is no such asset).
    static std::optional<std::string> getPath(const std::string& id);
    /// The sound id, or null with a trace; useCache keeps and reuses it.
    static std::shared_ptr<Sound> getSound(const std::string& id, bool useCache = true);
    /// The text of id: a text a test gave (seams::registerText), else the asset's bytes as UTF-8;
    /// nullopt with a trace when there is neither.
    static std::optional<std::string> getText(const std::string& id);

    /// Empties the cache of decoded bitmaps, sounds and fonts.
    static void clearCache();
    /// Forgets every library, cached asset and listener (platform::resetGlobals).
    static void reset();
    /// Listens for the events of the asset access ("change" after a library reloaded).
    static ListenerId addEventListener(const std::string& type, Listener listener);
    /// Removes a listener added by addEventListener.
    static void removeEventListener(const std::string& type, ListenerId id);

    /// Gives every registered library its share of an event-loop pass (called by the loop).
    static void poll();
};

} // namespace platform
