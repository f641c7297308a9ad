// POSIX paths: "/" between levels, ":" between PATH's entries, one root "/", none
// of the DOS and Windows program folders; names are kept as given, and a name beginning
// with "." is hidden.
#include "platform/path_rules.h"

namespace platform {

const PathRules kPathRules{'/', '\\', ':', 1, false, false, true};

}  // namespace platform
