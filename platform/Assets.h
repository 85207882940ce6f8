// Access to the game's assets by id. For now this holds text assets only, registered by whoever owns
// them (tests, and later the asset catalogue, which will fill this store from the embedded files);
// bitmaps reach the engine through QRW::bitmapLoader.
#pragma once

#include <optional>
#include <string>

namespace platform {

class Assets {
public:
    Assets() = delete;

    /// The text of the asset id; nullopt when there is no such text asset.
    static std::optional<std::string> getText(const std::string& id);
    /// Makes text the content of the text asset id, replacing any earlier one.
    static void registerText(const std::string& id, std::string text);
    /// Forgets every registered text asset.
    static void clearTexts();
};

} // namespace platform
