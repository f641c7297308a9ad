// The open every file object shares, over the backend's raw calls.
#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/raw_file.h"

namespace platform {

RawFile::Handle RawFile::OpenByName(const std::string& name, OpenMode mode, uint16_t& code, Sharing sharing) {
  code = FileFaultFor(FileOperation::kOpen);
  if (code != 0) return kNoHandle;
  if (name.empty()) {
    // Standard input is no regular file of a name, and nothing can be written to "".
    if (mode != OpenMode::kRead) {
      code = dos::kFileNotFound;
      return kNoHandle;
    }
    return OpenStandardInput(code);
  }
  return Open(name, mode, code, sharing);
}

}  // namespace platform
