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
    {ERROR_WRITE_FAULT, dos::kDiskWrite},
    {ERROR_READ_FAULT, dos::kDiskRead},
    {ERROR_HANDLE_DISK_FULL, dos::kDiskWrite},
    {ERROR_DISK_FULL, dos::kDiskWrite},
    {ERROR_BAD_PATHNAME, dos::kPathNotFound},
    {ERROR_INVALID_NAME, dos::kPathNotFound},
    {ERROR_DIRECTORY, dos::kPathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, dos::kPathNotFound},
    {ERROR_BUFFER_OVERFLOW, dos::kPathNotFound},
    {ERROR_ALREADY_EXISTS, dos::kAccessDenied},
    {ERROR_DIR_NOT_EMPTY, dos::kAccessDenied},
    {ERROR_PRIVILEGE_NOT_HELD, dos::kAccessDenied},
    {ERROR_NO_MORE_SEARCH_HANDLES, dos::kTooManyOpenFiles},
    {ERROR_NOT_ENOUGH_QUOTA, dos::kNotEnoughMemory},
    {ERROR_INVALID_EXE_SIGNATURE, dos::kBadFormat},
    {ERROR_EXE_MARKED_INVALID, dos::kBadFormat},
    {ERROR_BAD_EXE_FORMAT, dos::kBadFormat},
    {ERROR_EXE_MACHINE_TYPE_MISMATCH, dos::kBadFormat},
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
  if (sep == std::string_view::npos) return dos::kFileNotFound;
  // "\x" and "C:\x" are in a root: ask for the root itself, not for "" or "C:".
  std::string dir(path.substr(0, sep));
  if (dir.empty() || dir.back() == ':') dir += '\\';
  return win32::IsDirectory(dir) ? dos::kFileNotFound : dos::kPathNotFound;
}

}  // namespace platform
