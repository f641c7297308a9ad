// Windows paths: "\" between levels ("/" taken as well), ";" between PATH's entries,
// drive roots such as C:\, and the DOS and Windows program folders.
#include "platform/path_rules.h"

namespace platform {

const PathRules kPathRules{'\\', '/', ';', 3, true};

}  // namespace platform
