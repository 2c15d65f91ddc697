#include "engine/storage/PreferenceStore.h"

namespace np {

namespace {
PreferenceStore* g_active = nullptr;
PreferenceStore& Fallback() {
    static MemoryStore store;
    return store;
}
} // namespace

PreferenceStore& PreferenceStore::Active() {
    return g_active ? *g_active : Fallback();
}
void PreferenceStore::SetActive(PreferenceStore* store) {
    g_active = store;
}

void PreferenceStore::Put(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), PrefValue{}).first;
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
