// Fuzz target of the texture-packer XML reader: any text must either give a sheet or fail with
// XmlError, never crash, hang or trip a sanitizer.
#include "engine/graphics/atlas/TexturePackerSheet.h"
#include "platform/Xml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        quarrow::TexturePackerSheet::parse(text);
    } catch (const platform::XmlError&) {
    }
    return 0;
}
