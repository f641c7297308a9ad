// The free-memory figure of every platform: the faked one when a test set it, else
// the backend's heap figures.
#include <limits>

#include "platform/memory.h"

namespace platform {
namespace {
std::optional<int64_t> faked;
}  // namespace

int64_t FreeHeapBytes() {
  if (faked) return *faked;
  const uint64_t free = ReadHeapFigures().total_free;
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(free > kMax ? kMax : free);
}

void FakeFreeHeapBytes(std::optional<int64_t> bytes) { faked = bytes; }

}  // namespace platform
