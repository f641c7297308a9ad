// TextFile::ReadLine into a caller's string, for a backend that has only the
// string-returning form: correct, though it allocates per line. A backend that
// implements it natively drops this file from the build.
#include "platform/files.h"

namespace platform {

void TextFile::ReadLine(std::string& line, std::size_t limit) { line = ReadLine(limit); }

}  // namespace platform
