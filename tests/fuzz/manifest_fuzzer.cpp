// Fuzz target of the asset manifest's reader: any text must either give its records or fail with an
// exception the catalogue catches, never crash, hang or trip a sanitizer.
#include "app/ManifestReader.h"
#include "platform/AssetType.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        // What the catalogue does with each record, less its maps.
        tessolin::readManifest(text, [](const tessolin::ManifestRecord& record) {
            tessolin::manifestField(record.path, "path");
            platform::assetTypeFromName(tessolin::manifestField(record.type, "type"));
        });
    } catch (const std::exception&) {
    }
    return 0;
}
