// Every allocation of the process goes through here, the C library's and the drawing libraries' as
// well as C++'s (operator new calls malloc): the C allocator's own entry points take its place, and
// pass each call on to the C library's allocator, counting the usable size of every block.
#include "bench/HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
// Signed: a block the loader made before these functions took over may still come back to free().
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void Added(void* p) {
    if (!p) return;
    const auto bytes = (long long)malloc_usable_size(p);
    const long long live = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}
void Removed(void* p) {
    if (p) g_live.fetch_sub((long long)malloc_usable_size(p), std::memory_order_relaxed);
}
} // namespace

namespace heap {
size_t Live() {
    const long long live = g_live.load(std::memory_order_relaxed);
    return live > 0 ? size_t(live) : 0;
}
size_t Peak() {
    const long long peak = g_peak.load(std::memory_order_relaxed);
    return peak > 0 ? size_t(peak) : 0;
}
void ResetPeak() {
    g_peak.store(g_live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
} // namespace heap

extern "C" {
void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    Added(p);
    return p;
}
void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    Added(p);
    return p;
}
void* realloc(void* old, size_t size) {
    // The old block's size is read before it may be freed; the counts follow what the C library did.
    const auto before = old ? (long long)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    if (!p && size != 0) return p; // refused: the old block stays as it was
    g_live.fetch_sub(before, std::memory_order_relaxed);
    Added(p);
    return p;
}
void free(void* p) {
    Removed(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    Added(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p && size != 0) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) {
    return memalign(4096, size);
}
}
