// The text of the asset manifest: one tagged-text value, an array of records with the string fields
// "id", "path" and "type". Reading is separate from the catalogue that applies the records, so that the
// reader can be tried on any text by itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessolin {

/// One record: its id, and its path and kind name when those fields are strings (else null, which
/// the one that applies the record reports when it comes to them: a record may be skipped first).
struct ManifestRecord {
    const std::string& id;
    const std::string* path;
    const std::string* type;
};

/// Hands each record of the manifest text to add, in order. A fault (text that does not read, a value
/// that is not an array of records, an id that is not a string, or an error that add throws) throws
/// std::runtime_error or SerializationError once the records before it were handed over.
void readManifest(std::string_view text, const std::function<void(const ManifestRecord&)>& add);

/// The field of a record, or std::runtime_error naming it when it is not a string.
const std::string& manifestField(const std::string* value, const char* name);

} // namespace tessolin
