// The memory manager's heap figures, for the toolbox's report screens. Each backend
// gives the nearest figures its allocator offers.
#pragma once

#include <cstdint>

namespace platform {

struct HeapFigures {
  uintptr_t origin = 0;        // start of the heap
  uintptr_t top = 0;           // current top of the used heap
  uint64_t total_free = 0;     // free bytes inside the heap
  uint64_t largest_free = 0;   // the largest free block in bytes
};

// The figures at the moment of the call; all 0 where the allocator gives none.
HeapFigures ReadHeapFigures();

}  // namespace platform
