// The memory manager's heap figures, for the toolbox's report screens and its
// free-memory figure. Each backend gives the nearest figures its allocator offers; a
// test may install a free figure of its own (platform/virtual/memory.h).
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

struct HeapFigures {
  uintptr_t origin = 0;        // start of the heap
  uintptr_t top = 0;           // current top of the used heap
  uint64_t total_free = 0;     // free bytes inside the heap
  uint64_t largest_free = 0;   // the largest free block in bytes
};

// The figures at the moment of the call; all 0 where the allocator gives none.
HeapFigures ReadHeapFigures();

// The free bytes inside the heap (total_free above), or the installed FreeHeap's
// figure while a test has put one in place.
int64_t FreeHeapBytes();

class FreeHeap {
 public:
  virtual ~FreeHeap() = default;
  virtual int64_t Bytes() = 0;
};

// Puts `heap` in place of the heap's own figure (nullptr: the heap's again) and gives
// back the one that was there. The platform owns what is installed, as
// InstallConsole does.
std::unique_ptr<FreeHeap> InstallFreeHeap(std::unique_ptr<FreeHeap> heap);

}  // namespace platform
