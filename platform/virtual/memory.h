// The tests' free-heap figure: the bytes the test sets, in place of the heap's own
// (header only).
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "platform/virtual/scoped_install.h"

namespace platform {

class FixedFreeHeap : public FreeHeap {
 public:
  explicit FixedFreeHeap(int64_t bytes = 0) : bytes_(bytes) {}
  int64_t Bytes() override { return bytes_; }
  void Set(int64_t bytes) { bytes_ = bytes; }

 private:
  int64_t bytes_;
};

// A fixed free figure in place of the heap's own for the object's life.
using ScopedFixedFreeHeap = ScopedInstall<FixedFreeHeap, &InstallFreeHeap>;

}  // namespace platform
