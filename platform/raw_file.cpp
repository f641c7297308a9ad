// The open every file object shares, over the backend's raw calls.
#include "platform/file_faults.h"
#include "platform/raw_file.h"

namespace platform {

RawFile::Handle RawFile::OpenByName(const std::string& name, bool write, uint16_t& code, Sharing sharing) {
  code = FileFaults::Hit('o');
  if (code != 0) return kNoHandle;
  if (name.empty()) {
    if (write) {
      code = 2;
      return kNoHandle;
    }
    return OpenStandardInput(code);
  }
  return Open(name, write, code, sharing);
}

}  // namespace platform
