// The current directory's volume on Windows, from GetDiskFreeSpaceExW: the volume's
// total free bytes, not the part the caller's quota leaves.
#include <cstdint>
#include <limits>
#include <string>

#include "platform/files.h"
#include "platform/volume.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {

int64_t Bytes(ULONGLONG bytes) {
  constexpr ULONGLONG kMax = static_cast<ULONGLONG>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(bytes > kMax ? kMax : bytes);
}

}  // namespace

VolumeFigures detail::SystemVolumeFigures() {
  // The directory itself rather than the drive's root, so a volume mounted in a folder
  // and a share (which wants the trailing backslash) answer for themselves.
  std::string directory = CurrentDirectory();
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  ULARGE_INTEGER for_caller, total, total_free;
  if (!GetDiskFreeSpaceExW(win32::Wide(directory).c_str(), &for_caller, &total, &total_free)) return {};
  return {Bytes(total_free.QuadPart), Bytes(total.QuadPart)};
}

}  // namespace platform
