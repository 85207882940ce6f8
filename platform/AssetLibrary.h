// The base of an asset library: a source of assets by id that Assets asks on the program's behalf. The
// base knows no asset; a concrete library overrides what it can serve. Loads without an asynchronous
// path of their own call their handler at once with the synchronous getter's answer.
#pragma once

#include "platform/AssetType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class BitmapData;
class Font;
class Sound;
class Sprite;

/// The raw bytes of an asset or a file.
using ByteArray = std::vector<std::uint8_t>;

class AssetLibrary : public std::enable_shared_from_this<AssetLibrary> {
public:
    /// Receives the library's events ("change" after a reload); installed by Assets on registration.
    using EventCallback = std::function<void(AssetLibrary&, const std::string&)>;

    AssetLibrary() = default;
    virtual ~AssetLibrary() = default;
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    /// Where the library reports its events; null until a registration installs one.
    EventCallback eventCallback;

    /// Whether id can be served as the kind type (any kind when type is nullopt).
    virtual bool exists(const std::string& id, std::optional<AssetType> type) const;
    /// A decoded image, or null.
    virtual std::shared_ptr<BitmapData> getBitmapData(const std::string& id);
    /// The asset's bytes, or null.
    virtual std::shared_ptr<ByteArray> getBytes(const std::string& id);
    /// A font, or null.
    virtual std::shared_ptr<Font> getFont(const std::string& id);
    /// A movie clip; this platform has none, so always null.
    virtual std::shared_ptr<Sprite> getMovieClip(const std::string& id);
    /// A sound that plays as music, or null.
    virtual std::shared_ptr<Sound> getMusic(const std::string& id);
    /// The file behind the asset, or nullopt.
    virtual std::optional<std::string> getPath(const std::string& id);
    /// A sound, or null.
    virtual std::shared_ptr<Sound> getSound(const std::string& id);
    /// getBytes read as UTF-8 text; nullopt when there are no bytes.
    virtual std::optional<std::string> getText(const std::string& id);
    /// Whether the asset can be had synchronously; always true here.
    virtual bool isLocal(const std::string& id, std::optional<AssetType> type) const;
    /// The ids the library knows, limited to those that exist as type when one is given.
    virtual std::vector<std::string> list(std::optional<AssetType> type) const;

    /// Calls handler with this library at once.
    virtual void load(const std::function<void(AssetLibrary&)>& handler);
    /// Delivers getBitmapData(id) to handler.
    virtual void loadBitmapData(const std::string& id,
                                std::function<void(std::shared_ptr<BitmapData>)> handler);
    /// Delivers getBytes(id) to handler.
    virtual void loadBytes(const std::string& id, std::function<void(std::shared_ptr<ByteArray>)> handler);
    /// Delivers getFont(id) to handler.
    virtual void loadFont(const std::string& id, std::function<void(std::shared_ptr<Font>)> handler);
    /// Delivers getMovieClip(id), that is null, to handler at once.
    virtual void loadMovieClip(const std::string& id, std::function<void(std::shared_ptr<Sprite>)> handler);
    /// Delivers getMusic(id) to handler.
    virtual void loadMusic(const std::string& id, std::function<void(std::shared_ptr<Sound>)> handler);
    /// Delivers getSound(id) to handler.
    virtual void loadSound(const std::string& id, std::function<void(std::shared_ptr<Sound>)> handler);
    /// Loads the bytes through loadBytes and delivers them as UTF-8 text (nullopt for no bytes).
    virtual void loadText(const std::string& id, std::function<void(std::optional<std::string>)> handler);
    /// Lets go of what the library holds; nothing here.
    virtual void unload();

    /// The library's share of one pass of the event loop (asynchronous loads hand over their results
    /// here); nothing here.
    virtual void poll();
};

} // namespace platform
