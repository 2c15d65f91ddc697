#include "engine/platform/web/LocalStorageStore.h"

#include "engine/core/Log.h"

#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keys and values travel as plain strings into setItem and getItem: nothing of them is ever evaluated.
// clang-format off
EM_JS(int, np_storage_available, (), {
    try {
        const probe = "numpaths-probe";
        window.localStorage.setItem(probe, "1");
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});

// Every item under the prefix as one buffer: name, NUL, value, NUL, ... (freed by the caller).
EM_JS(char*, np_storage_read_all, (const char* prefix), {
    const p = UTF8ToString(prefix);
    const parts = [];
    for (let i = 0; i < window.localStorage.length; ++i) {
        const name = window.localStorage.key(i);
        if (name === null || !name.startsWith(p)) continue;
        parts.push(name.substring(p.length), window.localStorage.getItem(name) || "");
    }
    let bytes = 1;
    for (const s of parts) bytes += lengthBytesUTF8(s) + 1;
    const buffer = _malloc(bytes);
    let at = buffer;
    for (const s of parts) { stringToUTF8(s, at, bytes - (at - buffer)); at += lengthBytesUTF8(s) + 1; }
    HEAPU8[at] = 0;
    return buffer;
});

EM_JS(int, np_storage_has, (const char* name), {
    try { return window.localStorage.getItem(UTF8ToString(name)) !== null ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(int, np_storage_set, (const char* name, const char* value), {
    try { window.localStorage.setItem(UTF8ToString(name), UTF8ToString(value)); return 1; }
    catch (e) { return 0; }
});

EM_JS(void, np_storage_remove, (const char* name), {
    try { window.localStorage.removeItem(UTF8ToString(name)); } catch (e) {}
});

EM_JS(void, np_storage_remove_all, (const char* prefix), {
    try {
        const p = UTF8ToString(prefix);
        const names = [];
        for (let i = 0; i < window.localStorage.length; ++i) {
            const name = window.localStorage.key(i);
            if (name !== null && name.startsWith(p)) names.push(name);
        }
        for (const name of names) window.localStorage.removeItem(name);
    } catch (e) {}
});
// clang-format on

namespace np {

namespace {
std::string ShortestFloat(float f) {
    char buffer[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(f));
        if (std::strtof(buffer, nullptr) == f) break;
    }
    return buffer;
}
} // namespace

std::string LocalStorageStore::Encode(const PrefValue& value) {
    switch (value.kind) {
    case PrefValue::Kind::Int:
        return "i:" + std::to_string(value.i);
    case PrefValue::Kind::Float:
        return "f:" + ShortestFloat(value.f);
    case PrefValue::Kind::String:
    default:
        return "s:" + value.s;
    }
}

bool LocalStorageStore::Decode(const std::string& text, PrefValue& out) {
    if (text.size() < 2 || text[1] != ':') return false;
    std::string body = text.substr(2);
    char* end = nullptr;
    switch (text[0]) {
    case 'i': {
        if (body.empty()) return false;
        errno = 0;
        long long v = std::strtoll(body.c_str(), &end, 10);
        if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
        out.kind = PrefValue::Kind::Int;
        out.i = int32_t(v);
        return true;
    }
    case 'f': {
        if (body.empty()) return false;
        float v = std::strtof(body.c_str(), &end);
        if (*end != '\0') return false;
        out.kind = PrefValue::Kind::Float;
        out.f = v;
        return true;
    }
    case 's':
        out.kind = PrefValue::Kind::String;
        out.s = std::move(body);
        return true;
    default:
        return false;
    }
}

LocalStorageStore::LocalStorageStore() {
    available_ = np_storage_available() != 0;
    if (!available_) {
        Log::Error("Local storage cannot be used here: progress is kept for this visit only");
        return;
    }
    char* all = np_storage_read_all(PREFIX);
    for (const char* at = all; *at;) {
        std::string key = at;
        at += key.size() + 1;
        std::string text = at;
        at += text.size() + 1;
        PrefValue value;
        if (Decode(text, value)) {
            values_[key] = std::move(value);
            continue;
        }
        std::string side = std::string(UNREADABLE_PREFIX) + key;
        Log::Error("The stored preference \"" + key + "\" cannot be read (\"" + text.substr(0, 40) +
                   "\"); it is kept under \"" + side + "\" and the game goes on without it");
        // A copy made on an earlier visit is the older original: keep that one.
        if (!np_storage_has(side.c_str())) np_storage_set(side.c_str(), text.c_str());
    }
    std::free(all);
}

void LocalStorageStore::Stored(const std::string& key, const PrefValue& value) {
    if (!available_) return;
    std::string name = PREFIX + key;
    if (!np_storage_set(name.c_str(), Encode(value).c_str()))
        Log::Error("Local storage refused \"" + key + "\" (it may be full): it is kept for this visit only");
}

void LocalStorageStore::Deleted(const std::string& key) {
    if (!available_) return;
    std::string name = PREFIX + key;
    np_storage_remove(name.c_str());
}

void LocalStorageStore::DeletedAll() {
    if (available_) np_storage_remove_all(PREFIX);
}

} // namespace np
