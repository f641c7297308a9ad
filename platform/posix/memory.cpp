// Heap figures from glibc's allocator statistics. Other C libraries give none.
#include "platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace platform {

HeapFigures ReadHeapFigures() {
  HeapFigures figures;
#if defined(__GLIBC__)
  // A single-threaded program has only the main arena, which grows by moving the
  // program break: it spans the `arena` bytes below the break, and its top chunk
  // (`keepcost`) is the free block the used heap ends at.
  const struct mallinfo2 info = mallinfo2();
  const auto brk = reinterpret_cast<uintptr_t>(sbrk(0));
  figures.origin = info.arena <= brk ? brk - info.arena : 0;
  figures.top = info.keepcost <= brk ? brk - info.keepcost : brk;
  figures.total_free = info.fordblks;
  figures.largest_free = info.keepcost;
#endif
  return figures;
}

}  // namespace platform
