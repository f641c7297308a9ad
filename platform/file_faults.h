// The seam through which tests make file operations fail: the backends ask it on
// every open, line read and line written; a test installs a plan of faults
// (PlannedFileFaults, platform/virtual/file_faults.h) through InstallFileFaults.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The file operations a fault can be planned for.
enum class FileOperation {
  kOpen,   // a file opened (standard output made ready included)
  kRead,   // a line or a block read
  kWrite,  // a line written
};

class FileFaults {
 public:
  virtual ~FileFaults() = default;
  // Counts one operation of `operation` and gives the DOS code it must fail with, 0
  // when it runs normally.
  virtual uint16_t Hit(FileOperation operation) = 0;
};

// Puts `faults` in place (nullptr: none, as in a program) and gives back the ones that
// were there. The platform owns what is installed, as InstallConsole does.
std::unique_ptr<FileFaults> InstallFileFaults(std::unique_ptr<FileFaults> faults);

namespace detail {
extern std::unique_ptr<FileFaults> file_faults;  // the installed ones; only file_faults.cpp changes it
}  // namespace detail

// True while faults are installed; while it is false there is nothing to count, so
// this answers inline on every line read or written.
inline bool FileFaultsInstalled() { return detail::file_faults != nullptr; }

// The code `operation` must fail with, 0 when it runs normally (always, unless a test
// installed faults).
inline uint16_t FileFaultFor(FileOperation operation) {
  return FileFaultsInstalled() ? detail::file_faults->Hit(operation) : 0;
}

}  // namespace platform
