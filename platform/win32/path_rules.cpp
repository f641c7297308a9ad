// Windows paths: "\" between levels ("/" taken as well), ";" between PATH's entries,
// drive roots such as C:\, the DOS and Windows program folders; a name's trailing blanks
// and dots are dropped, and a leading "." hides nothing.
#include "platform/path_rules.h"

namespace platform {

const PathRules kPathRules{'\\', '/', ';', 3, true, true, false};

}  // namespace platform
