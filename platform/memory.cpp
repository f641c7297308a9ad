// The free-memory figure of every platform: the installed FreeHeap's when a test put
// one in place, else the backend's heap figures.
#include <limits>
#include <utility>

#include "platform/memory.h"

namespace platform {
namespace {
std::unique_ptr<FreeHeap> installed;
}  // namespace

int64_t FreeHeapBytes() {
  if (installed != nullptr) return installed->Bytes();
  const uint64_t free = ReadHeapFigures().total_free;
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(free > kMax ? kMax : free);
}

std::unique_ptr<FreeHeap> InstallFreeHeap(std::unique_ptr<FreeHeap> heap) {
  return std::exchange(installed, std::move(heap));
}

}  // namespace platform
