/*
 * Checks the heap's figures against one another, then that installed free figures nest, each
 * scope's end bringing back the one before.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/virtual/memory.h"

namespace platform {
namespace {

TEST(HeapFigures, DescribeAHeapInUse) {
  auto kept = std::make_unique<char[]>(4096);
  kept[0] = 1;
  const HeapFigures heap = ReadHeapFigures();
  EXPECT_NE(heap.origin, 0u);
  EXPECT_LE(heap.origin, heap.top);
  EXPECT_LE(heap.largest_free, heap.total_free);
}

TEST(HeapFigures, AnInstalledFreeFigureStandsInForItsLifeOnly) {
  EXPECT_GE(FreeHeapBytes(), 0);
  {
    ScopedFixedFreeHeap heap(10240);
    EXPECT_EQ(FreeHeapBytes(), 10240);
    heap->Set(0);
    EXPECT_EQ(FreeHeapBytes(), 0);
    {
      // A negative figure comes back unchanged: FreeHeapBytes caps only the backend's unsigned
      // count.
      ScopedFixedFreeHeap inner(-1);
      EXPECT_EQ(FreeHeapBytes(), -1);
    }
    // The outer figure returns as last Set, 0, not its initial 10240.
    EXPECT_EQ(FreeHeapBytes(), 0);
  }
  EXPECT_GE(FreeHeapBytes(), 0);
}

}  // namespace
}  // namespace platform
