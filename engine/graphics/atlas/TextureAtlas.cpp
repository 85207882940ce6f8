#include "engine/graphics/atlas/TextureAtlas.h"

#include "engine/QRW.h"
#include "platform/Assets.h"
#include "platform/Xml.h"

#include <climits>
#include <stdexcept>

namespace quarrow {

namespace {

int digitValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return 99;
}

// The leading integer of an attribute: optional white space and sign, then decimal digits, or hexadecimal
// digits after "0x"; 0 when there is none. Values beyond the int range saturate.
int readInt(const std::string* text) {
    if (!text) return 0;
    std::size_t i = 0, n = text->size();
    while (i < n && ((*text)[i] == ' ' || (*text)[i] == '\t' || (*text)[i] == '\n' || (*text)[i] == '\r')) ++i;
    int base = 10;
    bool negative = false;
    if (i + 1 < n && (*text)[i] == '0' && ((*text)[i + 1] == 'x' || (*text)[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < n && ((*text)[i] == '-' || (*text)[i] == '+')) {
        negative = (*text)[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < n && digitValue((*text)[i]) < base; ++i) {
        value = value * base + digitValue((*text)[i]);
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

TextureAtlas::TextureAtlas(std::shared_ptr<AtlasData> source) : Atlas(std::move(source)) {}

std::shared_ptr<AtlasRegion> TextureAtlas::getRegion(const std::string& name) const {
    auto it = _regions.find(name);
    if (it == _regions.end()) throw std::out_of_range("Region has not been defined yet \"" + name + "\".");
    return it->second;
}

std::shared_ptr<AtlasRegion> TextureAtlas::defineRegion(const std::string& name, const platform::Rectangle& rect,
                                                        const platform::Point*) {
    std::shared_ptr<AtlasRegion> region = _data->createRegion(rect);
    _regions[name] = region;
    return region;
}

std::shared_ptr<TextureAtlas> TextureAtlas::loadTexturePacker(const std::string& file) {
    std::optional<std::string> text = platform::Assets::getText(file);
    if (!text) throw std::runtime_error("Texture atlas description \"" + file + "\" not found.");
    platform::XmlElement root;
    try {
        root = platform::Xml::parse(*text);
    } catch (const platform::XmlError& e) {
        throw std::runtime_error("Malformed texture atlas description \"" + file + "\": " + e.what());
    }
    const std::string* imagePath = root.attribute("imagePath");
    if (!imagePath)
        throw std::runtime_error("Texture atlas description \"" + file + "\" names no image (imagePath).");
    std::shared_ptr<AtlasData> data = AtlasDataType::fromString(*imagePath);
    if (!data)
        throw std::runtime_error("Texture atlas image \"" + *imagePath + "\" of \"" + file + "\" not found.");
    auto atlas = std::make_shared<TextureAtlas>(data);

    // A region that gives no size takes the previous one's; the first starts from nothing.
    platform::Rectangle& rect = QRW::rect;
    rect.setTo(0, 0, 0, 0);
    for (const platform::XmlElement& element : root.children) {
        rect.x = readInt(element.attribute("x"));
        rect.y = readInt(element.attribute("y"));
        if (const std::string* w = element.attribute("w")) rect.width = readInt(w);
        else if (const std::string* w2 = element.attribute("width")) rect.width = readInt(w2);
        if (const std::string* h = element.attribute("h")) rect.height = readInt(h);
        else if (const std::string* h2 = element.attribute("height")) rect.height = readInt(h2);
        const std::string* name = element.attribute("n");
        if (!name) name = element.attribute("name");
        if (!name) throw std::runtime_error("Unable to find the region's name.");
        std::shared_ptr<AtlasRegion> region = atlas->defineRegion(*name, rect);
        const std::string* r = element.attribute("r");
        if (r && *r == "y") region->rotated = true;
    }
    return atlas;
}

} // namespace quarrow
