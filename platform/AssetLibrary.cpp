/*
 * Gives the base library's default answers. Every getter finds nothing: false, null, nullopt or an
 * empty list. isLocal says true. Each load calls its synchronous getter and passes the result to
 * the handler before it returns. A subclass that overrides only a getter therefore still has a
 * working load. Text goes through the byte calls, so a library that serves bytes also serves text.
 */
#include "platform/AssetLibrary.h"

#include <utility>

namespace platform {

bool AssetLibrary::exists(const std::string&, std::optional<AssetType>) const {
    return false;
}

std::shared_ptr<BitmapData> AssetLibrary::getBitmapData(const std::string&) {
    return nullptr;
}

std::shared_ptr<ByteArray> AssetLibrary::getBytes(const std::string&) {
    return nullptr;
}

std::shared_ptr<Font> AssetLibrary::getFont(const std::string&) {
    return nullptr;
}

std::shared_ptr<Sprite> AssetLibrary::getMovieClip(const std::string&) {
    return nullptr;
}

std::shared_ptr<Sound> AssetLibrary::getMusic(const std::string&) {
    return nullptr;
}

std::optional<std::string> AssetLibrary::getPath(const std::string&) {
    return std::nullopt;
}

std::shared_ptr<Sound> AssetLibrary::getSound(const std::string&) {
    return nullptr;
}

// The bytes are copied into the string unchecked. An empty asset gives an empty string; only
// missing bytes give nullopt.
std::optional<std::string> AssetLibrary::getText(const std::string& id) {
    std::shared_ptr<ByteArray> bytes = getBytes(id);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool AssetLibrary::isLocal(const std::string&, std::optional<AssetType>) const {
    return true;
}

std::vector<std::string> AssetLibrary::list(std::optional<AssetType>) const {
    return {};
}

// An empty handler is skipped instead of called.
void AssetLibrary::load(const std::function<void(AssetLibrary&)>& handler) {
    if (handler) handler(*this);
}

void AssetLibrary::loadBitmapData(const std::string& id,
                                  std::function<void(std::shared_ptr<BitmapData>)> handler) {
    // A null result is still delivered, so each handler must test for it; the same holds for every
    // load below.
    auto data = getBitmapData(id);
    if (handler) handler(std::move(data));
}

void AssetLibrary::loadBytes(const std::string& id, std::function<void(std::shared_ptr<ByteArray>)> handler) {
    auto data = getBytes(id);
    if (handler) handler(std::move(data));
}

void AssetLibrary::loadFont(const std::string& id, std::function<void(std::shared_ptr<Font>)> handler) {
    auto data = getFont(id);
    if (handler) handler(std::move(data));
}

void AssetLibrary::loadMovieClip(const std::string& id,
                                 std::function<void(std::shared_ptr<Sprite>)> handler) {
    auto data = getMovieClip(id);
    if (handler) handler(std::move(data));
}

void AssetLibrary::loadMusic(const std::string& id, std::function<void(std::shared_ptr<Sound>)> handler) {
    auto data = getMusic(id);
    if (handler) handler(std::move(data));
}

void AssetLibrary::loadSound(const std::string& id, std::function<void(std::shared_ptr<Sound>)> handler) {
    auto data = getSound(id);
    if (handler) handler(std::move(data));
}

void AssetLibrary::loadText(const std::string& id, std::function<void(std::optional<std::string>)> handler) {
    // Going through the virtual loadBytes means a subclass with asynchronous byte loading delivers
    // the text only when its bytes arrive.
    loadBytes(id, [handler = std::move(handler)](std::shared_ptr<ByteArray> bytes) {
        if (!handler) return;
        if (!bytes)
            handler(std::nullopt);
        else
            handler(std::string(bytes->begin(), bytes->end()));
    });
}

// Nothing is cached here, so there is nothing to release.
void AssetLibrary::unload() {}

// Every load here finishes during its call, so no result is left to hand over.
void AssetLibrary::poll() {}

} // namespace platform
