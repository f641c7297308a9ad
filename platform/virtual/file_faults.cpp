// The planned file faults: a countdown per kind of operation.
#include "platform/virtual/file_faults.h"

#include <cstddef>

namespace platform {

void PlannedFileFaults::Plan(FileOperation operation, int nth, uint16_t code, bool sticky) {
  faults_[static_cast<std::size_t>(operation)] = Fault{nth, code, sticky, false};
}

uint16_t PlannedFileFaults::Hit(FileOperation operation) {
  Fault& fault = faults_[static_cast<std::size_t>(operation)];
  if (fault.firing) return fault.code;
  if (fault.countdown == 0) return 0;
  if (--fault.countdown > 0) return 0;
  if (fault.sticky) fault.firing = true;
  return fault.code;
}

}  // namespace platform
