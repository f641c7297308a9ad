// Windows paths: "\" between levels ("/" taken as well), ";" between PATH's entries,
// drive letters and roots such as C:\, and the DOS and Windows program folders; a name's
// trailing blanks and dots are dropped, and a leading "." hides nothing.
#include "platform/path_rules.h"

namespace platform {

const PathRules kPathRules{.separator = '\\',
                           .other_separator = '/',
                           .list_separator = ';',
                           .root_length = 3,
                           .drive_letters = true,
                           .dos_program_folders = true,
                           .drops_trailing_blanks_and_dots = true,
                           .hides_dot_names = false};

}  // namespace platform
