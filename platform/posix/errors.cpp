// errno to DOS codes, for every POSIX operation of the platform layer.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/errors.h"

namespace platform {

uint16_t DosCodeFromNative(int native, uint16_t fallback) {
  switch (native) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ETXTBSY:
    case EBUSY: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case ENOEXEC: return 11;
    case EXDEV: return 17;
    default: return fallback;
  }
}

uint16_t NotFoundCode(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return 2;
  struct stat st;
  const std::string dir(path.substr(0, slash));
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
}

}  // namespace platform
