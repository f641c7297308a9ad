// GetLastError to DOS codes, for every Win32 operation of the platform layer. Win32
// keeps the DOS numbering below 100, so those codes pass through, except where a file
// operation reports a device fault that DOS programs know as a read or write error.
#include <string>

#include "platform/errors.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {

struct Mapping {
  DWORD native;
  uint16_t dos;
};

constexpr Mapping kMappings[] = {
    {ERROR_WRITE_FAULT, 101},
    {ERROR_READ_FAULT, 100},
    {ERROR_HANDLE_DISK_FULL, 101},
    {ERROR_DISK_FULL, 101},
    {ERROR_BAD_PATHNAME, 3},
    {ERROR_INVALID_NAME, 3},
    {ERROR_DIRECTORY, 3},
    {ERROR_FILENAME_EXCED_RANGE, 3},
    {ERROR_BUFFER_OVERFLOW, 3},
    {ERROR_ALREADY_EXISTS, 5},
    {ERROR_DIR_NOT_EMPTY, 5},
    {ERROR_PRIVILEGE_NOT_HELD, 5},
    {ERROR_NO_MORE_SEARCH_HANDLES, 4},
    {ERROR_NOT_ENOUGH_QUOTA, 8},
    {ERROR_INVALID_EXE_SIGNATURE, 11},
    {ERROR_EXE_MARKED_INVALID, 11},
    {ERROR_BAD_EXE_FORMAT, 11},
    {ERROR_EXE_MACHINE_TYPE_MISMATCH, 11},
};

}  // namespace

uint16_t DosCodeFromNative(int native, uint16_t fallback) {
  for (const Mapping& m : kMappings)
    if (m.native == static_cast<DWORD>(native)) return m.dos;
  if (native >= 0 && native < 100) return static_cast<uint16_t>(native);
  return fallback;
}

uint16_t NotFoundCode(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/");
  if (sep == std::string_view::npos) return 2;
  // "\x" and "C:\x" are in a root: ask for the root itself, not for "" or "C:".
  std::string dir(path.substr(0, sep));
  if (dir.empty() || dir.back() == ':') dir += '\\';
  return win32::IsDirectory(dir) ? 2 : 3;
}

}  // namespace platform
