// Heap figures from a walk over the C runtime's heap.
#include "platform/memory.h"

#include <malloc.h>

#include <algorithm>

namespace platform {

HeapFigures ReadHeapFigures() {
  HeapFigures figures;
  _HEAPINFO entry{};
  // A null entry pointer makes _heapwalk begin at the heap's first entry.
  entry._pentry = nullptr;
  bool first = true;
  // Any status but _HEAPOK ends the walk, the normal end and an error alike.
  while (_heapwalk(&entry) == _HEAPOK) {
    const auto start = reinterpret_cast<uintptr_t>(entry._pentry);
    figures.origin = first ? start : std::min(figures.origin, start);
    first = false;
    if (entry._useflag == _FREEENTRY) {
      figures.total_free += entry._size;
      figures.largest_free = std::max<uint64_t>(figures.largest_free, entry._size);
    } else {
      // Only used blocks raise the top: one at 0x1000 of size 0x20 gives 0x1020.
      figures.top = std::max<uintptr_t>(figures.top, start + entry._size);
    }
  }
  return figures;
}

}  // namespace platform
