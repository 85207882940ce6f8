/*
 * Turns the text of a texture-packer description into a TexturePackerSheet. platform::Xml parses
 * it and the root's imagePath is taken. Each child element of the root, whatever its tag, yields
 * one region, whose numbers are read by readInt.
 */
#include "engine/graphics/atlas/TexturePackerSheet.h"

#include "platform/Xml.h"

#include <climits>

namespace quarrow {

namespace {

int digitValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    // 99 is beyond both bases, so any other character ends readInt's digit loop; in base 10 the
    // letters end it too.
    return 99;
}

// The leading integer of an attribute: optional white space and sign, then decimal digits, or hexadecimal
// digits after "0x"; 0 when there is none. Values beyond the int range saturate.
int readInt(const std::string* text) {
    if (!text) return 0;
    std::size_t i = 0, n = text->size();
    while (i < n && ((*text)[i] == ' ' || (*text)[i] == '\t' || (*text)[i] == '\n' || (*text)[i] == '\r'))
        ++i;
    int base = 10;
    bool negative = false;
    // A hex prefix rules out a sign, so "-0x10" reads the sign, then the digit 0, and stops at x,
    // giving 0; "0x1F" gives 31.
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
        // Capping at INT_MAX + 1 keeps the long long from overflowing and lets a negative value
        // reach INT_MIN exactly: "-2147483648" gives INT_MIN, and "99999999999" gives INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

TexturePackerSheet TexturePackerSheet::parse(std::string_view text) {
    platform::XmlElement root = platform::Xml::parse(text);
    TexturePackerSheet sheet;
    if (const std::string* imagePath = root.attribute("imagePath")) sheet.imagePath = *imagePath;
    // One region is reused across elements. x, y, name and rotated are set anew for each element,
    // but width and height are set only when given, so they carry over.
    TexturePackerRegion region;
    for (const platform::XmlElement& element : root.children) {
        region.x = readInt(element.attribute("x"));
        region.y = readInt(element.attribute("y"));
        if (const std::string* w = element.attribute("w"))
            region.width = readInt(w);
        else if (const std::string* w2 = element.attribute("width"))
            region.width = readInt(w2);
        if (const std::string* h = element.attribute("h"))
            region.height = readInt(h);
        else if (const std::string* h2 = element.attribute("height"))
            region.height = readInt(h2);
        const std::string* name = element.attribute("n");
        if (!name) name = element.attribute("name");
        region.name = name ? std::optional<std::string>(*name) : std::nullopt;
        const std::string* r = element.attribute("r");
        region.rotated = r && *r == "y";
        sheet.regions.push_back(region);
    }
    return sheet;
}

} // namespace quarrow
