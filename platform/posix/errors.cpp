// errno to DOS codes, for every POSIX operation of the platform layer.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/errors.h"

namespace platform {

// Folds errno values into the few DOS codes, with the caller's fallback for those not listed, such
// as EIO. ENOENT alone cannot say which part of a path is missing; NotFoundCode settles that by
// examining the parent directory.
uint16_t DosCodeFromNative(int native, uint16_t fallback) {
  switch (native) {
    case 0: return 0;
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ETXTBSY:
    case EBUSY: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case ENOMEM: return dos::kNotEnoughMemory;
    case ENOEXEC: return dos::kBadFormat;
    case EXDEV: return dos::kNotSameDevice;
    default: return fallback;
  }
}

// For "a/b.txt" the result depends on whether "a" is a directory. The stat here can overwrite
// errno, so read errno before calling.
uint16_t NotFoundCode(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return dos::kFileNotFound;
  struct stat st;
  const std::string dir(path.substr(0, slash));
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dos::kFileNotFound : dos::kPathNotFound;
}

}  // namespace platform
