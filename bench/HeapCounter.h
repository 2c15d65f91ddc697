#pragma once
// The bytes the process holds on its heap, counted by HeapCounter.cpp, which takes the C allocator's
// place in the program it is linked into (a benchmark's own process only).
#include <cstddef>

namespace heap {
size_t Live();    // held now
size_t Peak();    // the most held at once since the start or the last ResetPeak
void ResetPeak(); // from now on, the peak counts from what is held now
} // namespace heap
