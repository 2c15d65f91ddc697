#pragma once
// Small-object pools by size class. Components come from here, so the components made one after the
// other (a scene's, a template copy's) sit next to each other in memory and a per-frame pass over them
// walks memory in order instead of hopping across the heap. Single-threaded, like the whole engine.
#include <cstddef>

namespace np {

namespace pool {
constexpr size_t GRANULE = 16;
constexpr size_t LARGEST = 1024; // larger requests go to the ordinary heap

void* Allocate(size_t size);
void Free(void* p, size_t size);
} // namespace pool

} // namespace np
