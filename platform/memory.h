// The memory manager's heap figures, for the toolbox's report screens and its
// free-memory figure. Each backend gives the nearest figures its allocator offers.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct HeapFigures {
  uintptr_t origin = 0;        // start of the heap
  uintptr_t top = 0;           // current top of the used heap
  uint64_t total_free = 0;     // free bytes inside the heap
  uint64_t largest_free = 0;   // the largest free block in bytes
};

// The figures at the moment of the call; all 0 where the allocator gives none.
HeapFigures ReadHeapFigures();

// The free bytes inside the heap (total_free above), or the faked figure while a test
// has set one.
int64_t FreeHeapBytes();
// Test hook: FreeHeapBytes gives `bytes` from now on; nullopt gives back the heap's.
void FakeFreeHeapBytes(std::optional<int64_t> bytes);

}  // namespace platform
