/*
 * Parses the manifest text into an array of records and hands each to a callback. It checks only
 * that each id is a string; path and type may be null for the callback to check with
 * manifestField.
 */
#include "app/ManifestReader.h"

#include "platform/Dynamic.h"
#include "platform/Unserializer.h"

#include <stdexcept>

namespace tessolin {

namespace {

// Null both when the field is absent and when it is not a string.
const std::string* stringOrNull(const platform::DynamicObject& record, const char* name) {
    const platform::Dynamic* value = record.get(name);
    return value && value->isString() ? &value->asString() : nullptr;
}

} // namespace

const std::string& manifestField(const std::string* value, const char* name) {
    if (!value) throw std::runtime_error(std::string("a record's field \"") + name + "\" is not a string");
    return *value;
}

void readManifest(std::string_view text, const std::function<void(const ManifestRecord&)>& add) {
    platform::Dynamic value = platform::Unserializer::run(text);
    const platform::Dynamic::Array* records = value.asArray();
    if (!records) throw std::runtime_error("the manifest is not an array of records");
    for (const platform::Dynamic& entry : *records) {
        const platform::DynamicObject* record = entry.asObject();
        if (!record) throw std::runtime_error("a manifest entry is not a record");
        // The id is demanded at once, but path and type are not, so a record that add skips needs
        // neither.
        const std::string& id = manifestField(stringOrNull(*record, "id"), "id");
        add(ManifestRecord{id, stringOrNull(*record, "path"), stringOrNull(*record, "type")});
    }
}

} // namespace tessolin
