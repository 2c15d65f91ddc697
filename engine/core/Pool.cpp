/*
 * Serves small requests from one free list per 16-byte size class, cutting new blocks from the
 * current chunk when a list is empty. The caller must pass Free the size it asked for, since
 * nothing in the block records its class.
 */
#include "engine/core/Pool.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace np::pool {

namespace {
constexpr size_t CLASSES = LARGEST / GRANULE;
constexpr size_t CHUNK = 64 * 1024;

struct FreeNode {
    FreeNode* next;
};

struct Pools {
    FreeNode* free[CLASSES] = {};
    char* cursor = nullptr; // bump allocation inside the newest chunk
    char* end = nullptr;
    std::vector<void*> chunks;
    // Chunks are kept for the whole process: pooled memory is reused, never returned.
};

Pools& Get() {
    static Pools p;
    return p;
}
} // namespace

void* Allocate(size_t size) {
    if (size == 0) size = 1;
    if (size > LARGEST) return ::operator new(size);
    // Rounds up to a class index: 1 to 16 bytes give 0, 17 gives 1, 1024 gives 63.
    size_t cls = (size + GRANULE - 1) / GRANULE - 1;
    Pools& p = Get();
    if (FreeNode* n = p.free[cls]) {
        p.free[cls] = n->next;
        return n;
    }
    size_t bytes = (cls + 1) * GRANULE;
    // Both pointers start out null, so the first request also lands here.
    if (size_t(p.end - p.cursor) < bytes) {
        void* chunk = std::malloc(CHUNK);
        if (!chunk) throw std::bad_alloc();
        p.chunks.push_back(chunk);
        p.cursor = static_cast<char*>(chunk);
        p.end = p.cursor + CHUNK;
    }
    void* out = p.cursor;
    p.cursor += bytes;
    return out;
}

void Free(void* ptr, size_t size) {
    if (!ptr) return;
    if (size == 0) size = 1;
    if (size > LARGEST) {
        ::operator delete(ptr);
        return;
    }
    size_t cls = (size + GRANULE - 1) / GRANULE - 1;
    Pools& p = Get();
    // The list link is stored in the freed block itself, overwriting its contents.
    auto* n = static_cast<FreeNode*>(ptr);
    n->next = p.free[cls];
    p.free[cls] = n;
}

} // namespace np::pool
