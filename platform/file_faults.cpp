// The slot of the installed file faults; none in a program.
#include "platform/file_faults.h"

#include <utility>

namespace platform {

std::unique_ptr<FileFaults> detail::file_faults;

std::unique_ptr<FileFaults> InstallFileFaults(std::unique_ptr<FileFaults> faults) {
  return std::exchange(detail::file_faults, std::move(faults));
}

}  // namespace platform
