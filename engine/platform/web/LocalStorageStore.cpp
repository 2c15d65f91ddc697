/*
 * Keeps preferences in the browser's localStorage, with small JavaScript functions doing the
 * access and LocalStorageStore deciding what is written. For a store named "game", values live
 * under "game:", texts set aside under "game-kept:", and a batch in progress in "game-batch". The
 * constructor probes the storage, finishes a batch left over from an earlier page, then loads the
 * items; after that each hook passes its change on. Between BatchBegan and BatchEnded the writes
 * only queue in Module.numpathsBatch. When the probe fails, available_ stays false and the hooks
 * touch nothing.
 */
#include "engine/platform/web/LocalStorageStore.h"

#include "engine/core/Log.h"

#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Keys and values travel as bytes with their lengths into setItem and getItem: nothing of them is ever
// evaluated, and a NUL inside one cannot cut it short.
// clang-format off
EM_JS(int, np_storage_available, (), {
    try {
        const probe = "numpaths-probe";
        // A real write is tried because storage can be present and still refuse: reading
        // window.localStorage or calling setItem may throw, depending on the browser's settings
        // and the room left.
        window.localStorage.setItem(probe, "1");
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});

// How writes are made: a list of ["set", name, value], ["remove", name] or ["removeAll", prefix]. The
// writes of a batch wait in Module.numpathsBatch until it ends; outside a batch it is null.
EM_JS(void, np_storage_install, (), {
    Module.numpathsBatch = null;
    const apply = (list) => {
        for (const op of list) {
            if (op[0] === "set") window.localStorage.setItem(op[1], op[2]);
            else if (op[0] === "remove") window.localStorage.removeItem(op[1]);
            else if (op[0] === "removeAll") {
                // Names are gathered before anything is removed, because a removal can shift the
                // indexes that key(i) uses. Removing item 0 of two inside the first loop could
                // move the other to index 0 and leave it unvisited.
                const names = [];
                for (let i = 0; i < window.localStorage.length; ++i) {
                    const name = window.localStorage.key(i);
                    if (name !== null && name.startsWith(op[1])) names.push(name);
                }
                for (const name of names) window.localStorage.removeItem(name);
            }
        }
    };
    Module.numpathsApply = apply;
});

// Returns 1 when the write was made or queued, 0 when storage threw. The bytes are decoded into
// JavaScript strings at once, so the caller's pointers need not outlive the call even if the write
// waits in a batch. A null `value` means the operation has none; an empty text has a pointer and
// length 0, and is still pushed.
EM_JS(int, np_storage_op, (const char* kind, const char* name, int nameLength, const char* value, int valueLength), {
    const text = (p, n) => new TextDecoder().decode(HEAPU8.subarray(p, p + n));
    const op = [UTF8ToString(kind), text(name, nameLength)];
    if (value) op.push(text(value, valueLength));
    if (Module.numpathsBatch) {
        // Success here means only queued. Whether storage takes the write is known when
        // np_storage_end runs.
        Module.numpathsBatch.push(op);
        return 1;
    }
    try {
        Module.numpathsApply([op]);
        return 1;
    } catch (e) {
        return 0;
    }
});

// Starts from an empty list, so batches do not nest: a second begin before the end would drop what
// is queued.
EM_JS(void, np_storage_begin, (), { Module.numpathsBatch = []; });

// Written whole first: a page closed while the batch is applied finds it again at its next start.
EM_JS(int, np_storage_end, (const char* item), {
    const ops = Module.numpathsBatch || [];
    Module.numpathsBatch = null;
    const name = UTF8ToString(item);
    try {
        window.localStorage.setItem(name, JSON.stringify(ops));
    } catch (e) {
        // Nothing of the batch has been applied at this point, so the stored items are still as
        // they were before it.
        return 0;
    }
    try {
        Module.numpathsApply(ops);
    } catch (e) {
        return 0; // left for the next start to finish
    }
    window.localStorage.removeItem(name);
    return 1;
});

// A batch that an earlier page wrote but did not finish applying.
EM_JS(int, np_storage_recover, (const char* item), {
    const name = UTF8ToString(item);
    const text = window.localStorage.getItem(name);
    if (text === null) return 0;
    try {
        // The earlier page may have applied part of the list. It is run again from its start in
        // the same order, so the items it names end as the whole batch would have left them.
        Module.numpathsApply(JSON.parse(text));
    } catch (e) {
        // Stands both for text that cannot be parsed and for a write refused midway. The item is
        // not removed, so the next start tries again.
        return -1;
    }
    window.localStorage.removeItem(name);
    return 1;
});

// Every item under the prefix as one buffer (freed by the caller): its count, then for each item the
// name after the prefix and the value, each as a 4-byte little-endian length and its UTF-8 bytes.
EM_JS(unsigned char*, np_storage_read_all, (const char* prefix), {
    const p = UTF8ToString(prefix);
    const encoder = new TextEncoder();
    const parts = [];
    for (let i = 0; i < window.localStorage.length; ++i) {
        const name = window.localStorage.key(i);
        if (name === null || !name.startsWith(p)) continue;
        // Name and value are pushed as a pair, which is why the count written below is half of
        // parts.length. A single item "a" holding "i:5" takes 16 bytes: 4 for the count, 4 + 1 for
        // the name and 4 + 3 for the value.
        parts.push(encoder.encode(name.substring(p.length)), encoder.encode(window.localStorage.getItem(name) || ""));
    }
    let bytes = 4;
    for (const part of parts) bytes += 4 + part.length;
    const buffer = _malloc(bytes);
    let at = buffer;
    const u32 = (n) => { for (let k = 0; k < 4; ++k) HEAPU8[at++] = (n >>> (8 * k)) & 255; };
    u32(parts.length / 2);
    for (const part of parts) { u32(part.length); HEAPU8.set(part, at); at += part.length; }
    return buffer;
});
// clang-format on

namespace np {

namespace {
// Tries more digits until the text reads back as the same float. 0.1f stops at six digits as
// "0.1", while 16777216 needs eight. Nine are enough for any finite float; a NaN equals nothing,
// so it runs to the end and prints as nan.
std::string ShortestFloat(float f) {
    char buffer[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(f));
        if (std::strtof(buffer, nullptr) == f) break;
    }
    return buffer;
}
} // namespace

// One letter and a colon keep the kind beside the value: "i:5", "f:0.1", "s:hello". Decode must
// stay the mirror of this, as items written by earlier visits are read with it.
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

// Changes `out` only when it returns true.
bool LocalStorageStore::Decode(const std::string& text, PrefValue& out) {
    // Two characters are enough: "s:" is a stored empty string. For numbers the empty body is
    // refused in their own cases.
    if (text.size() < 2 || text[1] != ':') return false;
    std::string body = text.substr(2);
    char* end = nullptr;
    switch (text[0]) {
    case 'i': {
        // strtoll on an empty text stops at once on the terminator, which the check of *end would
        // take for a complete number 0.
        if (body.empty()) return false;
        // strtoll sets errno on overflow but does not clear it, so an old ERANGE would spoil a
        // good value.
        errno = 0;
        long long v = std::strtoll(body.c_str(), &end, 10);
        // The value is parsed wider than it is stored, so 2147483648 arrives whole and is refused
        // instead of wrapping.
        if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
        out.kind = PrefValue::Kind::Int;
        out.i = int32_t(v);
        return true;
    }
    case 'f': {
        if (body.empty()) return false;
        // Also reads the "inf" and "nan" that Encode can write.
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

namespace {

// Reads byte by byte, as names and values of any length leave the next number unaligned. The bytes
// 3, 1, 0, 0 give 259. They are widened to unsigned before shifting, so a high top byte cannot
// overflow an int. `at` is moved past the number for the caller.
uint32_t ReadLength(const unsigned char*& at) {
    uint32_t n = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    at += 4;
    return n;
}

// The items under a prefix, by name (without the prefix).
std::vector<std::pair<std::string, std::string>> ReadAll(const char* prefix) {
    // `all` keeps the start of the buffer for free, while `at` walks through it. The order of
    // reads must match np_storage_read_all exactly, as nothing in the buffer marks where an item
    // begins.
    unsigned char* all = np_storage_read_all(prefix);
    const unsigned char* at = all;
    std::vector<std::pair<std::string, std::string>> items(ReadLength(at));
    for (auto& [name, text] : items) {
        const uint32_t nameLength = ReadLength(at);
        name.assign(reinterpret_cast<const char*>(at), nameLength);
        at += nameLength;
        const uint32_t textLength = ReadLength(at);
        text.assign(reinterpret_cast<const char*>(at), textLength);
        at += textLength;
    }
    std::free(all);
    return items;
}

// Passes lengths with the pointers, so neither text needs a terminator; only `kind` is read as a C
// string.
bool Op(const char* kind, const std::string& name, const std::string* value = nullptr) {
    return np_storage_op(kind, name.data(), int(name.size()), value ? value->data() : nullptr,
                         value ? int(value->size()) : 0) != 0;
}

} // namespace

LocalStorageStore::LocalStorageStore(const std::string& name)
    : prefix_(name + ":"), keptPrefix_(name + "-kept:"), batchItem_(name + "-batch") {
    available_ = np_storage_available() != 0;
    if (!available_) {
        Log::Error("Local storage cannot be used here: progress is kept for this visit only");
        return;
    }
    // Must come before recovery and any write, since both call the Module.numpathsApply it sets.
    np_storage_install();
    // Done before the items are read, so the values loaded below already include the finished
    // batch.
    if (np_storage_recover(batchItem_.c_str()) < 0)
        Log::Error("Local storage: the batch of writes in \"" + batchItem_ +
                   "\" cannot be read; it is left where it is");
    // Filled before the loop below, which may call KeepUnreadable.
    for (auto& [name, text] : ReadAll(keptPrefix_.c_str())) kept_[name] = std::move(text);
    for (auto& [key, text] : ReadAll(prefix_.c_str())) {
        PrefValue value;
        if (Decode(text, value)) {
            // Goes straight into values_ and not through Stored, so loading writes nothing back.
            values_[key] = std::move(value);
            continue;
        }
        const std::string side = KeepUnreadable(key, text);
        Log::Error("The stored preference \"" + key + "\" cannot be read (\"" + text.substr(0, 40) +
                   "\"); it is kept aside as \"" + side + "\" and the game goes on without it");
    }
}

// Inside a batch Op reports success once the write is queued, so this message concerns single
// writes; a batch's failure is logged by BatchEnded.
void LocalStorageStore::Stored(const std::string& key, const PrefValue& value) {
    if (!available_) return;
    const std::string text = Encode(value);
    if (!Op("set", prefix_ + key, &text))
        Log::Error("Local storage refused \"" + key + "\" (it may be full): it is kept for this visit only");
}

void LocalStorageStore::Deleted(const std::string& key) {
    if (available_) Op("remove", prefix_ + key);
}

void LocalStorageStore::DeletedAll() {
    // The colon in the prefix limits this to the values: "game:" does not match "game-kept:" or
    // "game-batch", so texts set aside survive.
    if (available_) Op("removeAll", prefix_);
}

// The text is written as given, without Encode, so a value set aside keeps its original form.
void LocalStorageStore::Kept(const std::string& name, const std::string& text) {
    if (available_ && !Op("set", keptPrefix_ + name, &text))
        Log::Error("Local storage refused to keep \"" + name + "\" aside (it may be full)");
}

void LocalStorageStore::BatchBegan() {
    if (available_) np_storage_begin();
}

void LocalStorageStore::BatchEnded() {
    if (available_ && !np_storage_end(batchItem_.c_str()))
        Log::Error(
            "Local storage refused a batch of writes (it may be full): it is kept for this visit only");
}

} // namespace np
