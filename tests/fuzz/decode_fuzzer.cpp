// Fuzz target of the tagged text reader: any input must either read or fail with SerializationError,
// never crash, hang or trip a sanitizer; and whatever reads must write a text that reads back and
// writes the same text again.
#include "platform/Serializer.h"
#include "platform/Unserializer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using platform::Dynamic;
using platform::SerializationError;
using platform::Serializer;
using platform::Unserializer;

namespace {

// Written text is canonical: reading it and writing again gives the same text.
void checkRewrite(const Dynamic& value) {
    std::string once = Serializer::run(value);
    std::string twice = Serializer::run(Unserializer::run(once));
    if (twice != once) {
        std::fprintf(stderr, "rewrite differs:\n%s\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Unserializer reader(text);
    // Several values in a row share their strings, as a file with more than one value would.
    for (int i = 0; i < 4 && reader.position() < text.size(); ++i) {
        Dynamic value;
        try {
            value = reader.unserialize();
        } catch (const SerializationError&) {
            return 0;
        }
        checkRewrite(value);
    }
    return 0;
}
