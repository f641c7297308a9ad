// The current directory's volume on POSIX, from statvfs: the free blocks counted are
// all of them (f_bfree), also those kept back for the superuser.
#include <sys/statvfs.h>

#include <cstdint>
#include <limits>

#include "platform/volume.h"

namespace platform {
namespace {

int64_t Bytes(uint64_t blocks, uint64_t block_size) {
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  if (block_size != 0 && blocks > kMax / block_size) return static_cast<int64_t>(kMax);
  return static_cast<int64_t>(blocks * block_size);
}

}  // namespace

VolumeFigures detail::SystemVolumeFigures() {
  struct statvfs st;
  if (statvfs(".", &st) != 0) return {};
  const uint64_t block = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
  return {Bytes(st.f_bfree, block), Bytes(st.f_blocks, block)};
}

}  // namespace platform
