#include "engine/BitmapCache.h"

#include "engine/QRW.h"

namespace quarrow::bitmaps {

std::shared_ptr<platform::BitmapData> get(const std::string& name) {
    auto it = QRW::_bitmap.find(name);
    if (it != QRW::_bitmap.end()) return it->second;
    std::shared_ptr<platform::BitmapData> data = QRW::bitmapLoader ? QRW::bitmapLoader(name) : nullptr;
    if (data) QRW::_bitmap[name] = data;
    return data;
}

bool remove(const std::string& name) {
    auto it = QRW::_bitmap.find(name);
    if (it == QRW::_bitmap.end()) return false;
    if (it->second) it->second->dispose();
    QRW::_bitmap.erase(it);
    return true;
}

bool overwrite(const std::string& name, std::shared_ptr<platform::BitmapData> bitmap) {
    // The new bitmap is kept; the old one is only let go, since graphics may still be drawing it.
    if (bitmap) QRW::_bitmap[name] = std::move(bitmap);
    else QRW::_bitmap.erase(name);
    return true;
}

std::shared_ptr<platform::BitmapData> create(int w, int h, bool transparent, std::uint32_t color) {
    return std::make_shared<platform::BitmapData>(w, h, transparent, color);
}

} // namespace quarrow::bitmaps
