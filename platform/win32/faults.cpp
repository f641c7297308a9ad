// Fatal faults turned into runtime errors (see termination.h).
#include "platform/termination.h"

namespace platform {

void CatchFaults() {}

}  // namespace platform
