// Directory mode: the name conversion, and the mode that applies it to a folder's
// subdirectories.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_scan.h"
#include "tool/options.h"
#include "toolbox/str255.h"

namespace tool {

// The bytes replaced in a directory name: 0 to 32 (the control characters and the
// blank), "/", "_", 239 and 255.
inline constexpr platform::ByteSet DirBlankSet{{0, 32}, {47, 47}, {95, 95}, {239, 239}, {255, 255}};

// The replacement character: "_" with -u, else byte 255.
constexpr uint8_t DirReplacementChar(bool use_underscores) { return use_underscores ? '_' : 255; }

// `name` with every member of DirBlankSet replaced by `replacement`, each position
// looked at once, the number of characters kept. A byte that belongs to a well-formed
// UTF-8 multi-byte character is never replaced: 239 leads many of them, and replacing
// it would cut the character in two. Where names are characters (Windows, UTF-8
// inside), byte 255 is the character platform::NameTextOf255 gives (U+00FF), as a
// member and as the replacement; every other character is kept.
std::string ConvertDirectoryName(std::string_view name, uint8_t replacement);

// How a directory-mode run ended.
struct DirectoryModeOutcome {
  // The message for FatalError: the directory does not exist, cannot be entered or
  // cannot be read; nothing was converted.
  std::optional<toolbox::Str255> fatal;
  // False when a move failed: a folder's line says " - NOT RENAMED", or the serving
  // interpreter ended before it answered every move. The run then ends with 1.
  bool all_done = true;
};

// Converts the names of the subdirectories of the directory options.target_name names,
// taken whole, replacing with DirReplacementChar(options.use_underscores); with the
// empty name, says so and converts the current directory. A move whose interpreter ended
// otherwise than with 0, or after which the folder still has its old name, completes
// its line with " - NOT RENAMED". When COMSPEC names sonvia-cmd, one interpreter
// serves every move of the run; any other is started once per move.
DirectoryModeOutcome RunDirectoryMode(const Options& options);

}  // namespace tool
