// What the engine says of a sound's bytes, for the tests of its refusals.
#pragma once

#include "platform/AudioDecoder.h"
#include "support/Failure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

/// What checking and then decoding the bytes says: the refusal's message, or "" when they decode.
inline std::string refusalOf(const std::vector<std::uint8_t>& bytes) {
    return failureOf([&] {
        platform::checkSound(bytes);
        platform::decodeSound(bytes);
    });
}

} // namespace test
