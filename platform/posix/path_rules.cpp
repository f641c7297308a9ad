// POSIX paths: "/" between levels, ":" between PATH's entries, one root "/", no drive
// letters (":" in a path is a character of a name), and none of the DOS and Windows
// program folders.
#include "platform/path_rules.h"

namespace platform {

const PathRules kPathRules{.separator = '/',
                           .other_separator = '\\',
                           .list_separator = ':',
                           .root_length = 1,
                           .drive_letters = false,
                           .dos_program_folders = false};

}  // namespace platform
