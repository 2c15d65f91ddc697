/*
 * Keeps values and kept-aside texts in two in-memory maps and tells a backend about changes
 * through virtual hooks. A setter wraps its value with its kind and goes through Put, which
 * changes the map first and then calls Stored; deletes and kept texts follow the same order. Reads
 * look only at the maps, so they work the same whether or not the backend managed to write.
 * Batches add only a depth counter here, and the backend hears of the outermost begin and end.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/assets/Json.h"

namespace np {

namespace {
PreferenceStore* g_active = nullptr;
// Built on first use. What is written here before a store is installed stays here: SetActive
// copies nothing across.
PreferenceStore& Fallback() {
    static MemoryStore store;
    return store;
}
} // namespace

PreferenceStore& PreferenceStore::Active() {
    return g_active ? *g_active : Fallback();
}
// The pointer is borrowed, so an installed store has to be replaced, or reset with nullptr, before
// it is destroyed.
void PreferenceStore::SetActive(PreferenceStore* store) {
    g_active = store;
}

void PreferenceStore::Put(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), PrefValue{}).first;
    // The whole value is replaced, kind included: SetString on a key that held an int makes GetInt
    // return its fallback from then on.
    it->second = std::move(value);
    Stored(it->first, it->second);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    PrefValue v;
    v.kind = PrefValue::Kind::Int;
    v.i = value;
    Put(key, std::move(v));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    PrefValue v;
    v.kind = PrefValue::Kind::Float;
    v.f = value;
    Put(key, std::move(v));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    PrefValue v;
    v.kind = PrefValue::Kind::String;
    v.s = std::string(value);
    Put(key, std::move(v));
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == PrefValue::Kind::Int ? it->second.i : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == PrefValue::Kind::Float ? it->second.f : fallback;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == PrefValue::Kind::String ? it->second.s
                                                                             : std::string(fallback);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    // The key is copied because erasing the entry frees the string that Deleted still needs.
    std::string k = it->first;
    values_.erase(it);
    Deleted(k);
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    DeletedAll();
}

void PreferenceStore::Save() {
    Flush();
}

void PreferenceStore::BeginBatch() {
    // With two nested batches the depth goes 0, 1, 2, 1, 0; BatchBegan runs on the first step and
    // BatchEnded on the last.
    if (batchDepth_++ == 0) BatchBegan();
}

void PreferenceStore::EndBatch() {
    if (batchDepth_ == 0) return; // an end without a beginning: nothing is open
    if (--batchDepth_ == 0) BatchEnded();
}

void PreferenceStore::KeepAside(std::string_view name, std::string_view text) {
    auto it = kept_.find(name);
    if (it == kept_.end()) it = kept_.emplace(std::string(name), std::string()).first;
    it->second = std::string(text);
    Kept(it->first, it->second);
}

std::string PreferenceStore::KeptAside(std::string_view name) const {
    auto it = kept_.find(name);
    return it == kept_.end() ? std::string() : it->second;
}

std::string PreferenceStore::ValueText(const PrefValue& value) {
    switch (value.kind) {
    case PrefValue::Kind::Int:
        return std::to_string(value.i);
    case PrefValue::Kind::Float:
        return FormatFloat(value.f);
    case PrefValue::Kind::String:
        break;
    }
    return value.s;
}

std::string PreferenceStore::KeepUnreadable(std::string_view key, std::string_view text) {
    const std::string base = "unreadable " + std::string(key);
    // With "x" kept under "unreadable a", a different text "y" for key "a" skips that name and is
    // stored as "unreadable a (2)". Passing "x" again returns the first name and writes nothing.
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? base : base + " (" + std::to_string(n) + ")";
        auto it = kept_.find(name);
        if (it != kept_.end() && it->second != text) continue;
        if (it == kept_.end()) KeepAside(name, text);
        return name;
    }
}

std::vector<std::string> PreferenceStore::KeptNames() const {
    std::vector<std::string> names;
    names.reserve(kept_.size());
    for (const auto& [name, text] : kept_) names.push_back(name);
    return names;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
}

const PrefValue* PreferenceStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

} // namespace np
