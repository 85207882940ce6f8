// The texture-packer XML description of an atlas, read from its text: the image it names and its
// regions in document order. Reading is apart from the atlas that the regions go into, so that the
// reader can be tried on any text by itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

struct TexturePackerRegion {
    /// The region's name ("n" or "name"); nullopt when the element has neither.
    std::optional<std::string> name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    /// "r" = "y": the region is stored rotated.
    bool rotated = false;
};

struct TexturePackerSheet {
    /// The root's "imagePath"; nullopt when it has none.
    std::optional<std::string> imagePath;
    /// One region per child element of the root. A region that gives no width or height takes the
    /// previous one's; the first starts from 0.
    std::vector<TexturePackerRegion> regions;

    /// Reads a description. Throws platform::XmlError when the text is not well-formed XML.
    static TexturePackerSheet parse(std::string_view text);
};

} // namespace quarrow
