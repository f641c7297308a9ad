// Windows paths: "\" between levels ("/" taken as well), ";" between PATH's entries,
// drive letters and roots such as C:\, and the DOS and Windows program folders.
#include "platform/path_rules.h"

namespace platform {

const PathRules kPathRules{.separator = '\\',
                           .other_separator = '/',
                           .list_separator = ';',
                           .root_length = 3,
                           .drive_letters = true,
                           .dos_program_folders = true};

}  // namespace platform
