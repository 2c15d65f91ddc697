/*
 * Fills a record from JSON text one layout field at a time, so a member that cannot be read does
 * not stop the ones after it.
 */
#include "engine/storage/Record.h"

#include "engine/core/Log.h"

namespace np {

bool ReadStoredFields(const RecordLayout& layout, void* record, std::string_view text, std::string_view key) {
    const std::string name(key);
    // With exceptions off, a syntax error comes back as a discarded value.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("Stored record \"" + name + "\" is not a JSON object; the record keeps its values");
        return false;
    }
    ReadContext ctx;
    ctx.mode = ReadContext::Mode::Stored;
    bool all = true;
    for (const FieldInfo& f : layout.Fields()) {
        auto it = doc.find(f.name);
        // An absent member is no failure: "{}" returns true and changes nothing.
        if (it == doc.end()) continue;
        if (!f.access->Read(record, *it, ctx)) {
            Log::Error("Stored record \"" + name + "\", member \"" + f.name + ctx.where + "\": " + ctx.error +
                       "; the field keeps its value");
            all = false;
        }
    }
    return all;
}

} // namespace np
