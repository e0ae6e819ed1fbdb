#pragma once
// Counts the allocations of at least a given size that the test program makes, whatever makes
// them (Qt's images included).

#include <cstddef>

namespace LargeAllocations {

//! Whether allocations are counted: not in sanitizer builds, whose own allocator stands in.
bool Counted();
//! Counts from now on the allocations of at least bytes bytes, starting from 0.
void Start(size_t bytes);
size_t Count();

} // namespace LargeAllocations
