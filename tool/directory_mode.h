// Directory mode's name conversion, kept apart from the mode so tests can call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

// DirBlankSet: the bytes replaced in a directory name: 0 to 32 (the control
// characters and the blank), "/", "_", 239 and 255.
constexpr bool InDirBlankSet(uint8_t c) { return c <= 32 || c == '/' || c == '_' || c == 239 || c == 255; }

// The replacement character: "_" with -u, else byte 255.
constexpr uint8_t DirReplacementChar(bool use_underscores) { return use_underscores ? '_' : 255; }

// `name` with every member of DirBlankSet replaced by `replacement`, each position
// looked at once, the length kept. A byte that belongs to a well-formed UTF-8
// multi-byte character is never replaced: 239 leads many of them, and replacing it
// would cut the character in two.
std::string ConvertDirectoryName(std::string_view name, uint8_t replacement);

}  // namespace tool
