#include "platform/Assets.h"

#include <unordered_map>

namespace platform {

namespace {
std::unordered_map<std::string, std::string>& texts() {
    static std::unordered_map<std::string, std::string> store;
    return store;
}
} // namespace

std::optional<std::string> Assets::getText(const std::string& id) {
    auto it = texts().find(id);
    if (it == texts().end()) return std::nullopt;
    return it->second;
}

void Assets::registerText(const std::string& id, std::string text) { texts()[id] = std::move(text); }

void Assets::clearTexts() { texts().clear(); }

} // namespace platform
