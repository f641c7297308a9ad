// The line-end search of the text files: the one byte search called across files.
#include "platform/byte_scan.h"

namespace platform {

std::size_t FindLineEnd(const char* p, std::size_t n) { return FindFirst<kLineEndBytes>(p, n); }

}  // namespace platform
