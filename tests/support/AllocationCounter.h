#pragma once
// Counts every allocation of the program it is linked into (AllocationCounter.cpp replaces the global
// operator new), so that a test or a benchmark can show that some code allocates nothing.
namespace testing_support {
long Allocations();
} // namespace testing_support
