// The one error of the tagged text form: thrown by Serializer for a value it cannot write and by
// Unserializer for text it cannot read. The message names the fault and, when reading, its position.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

/// A value that cannot be written, or text that is not a well-formed value.
class SerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
