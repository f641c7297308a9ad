// Byte-wise files on every platform: the backend's raw calls (raw_file.h) under the
// pending-error model of errors.h.
#include "platform/byte_file.h"

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/raw_file.h"

namespace platform {

static_assert(RawFile::kNoHandle == -1, "ByteFile keeps a closed file as -1");

ByteFile::~ByteFile() {
  // Calls the raw close, since Close() would return early under a pending error and leave the
  // handle open.
  if (IsOpen()) RawFile::Close(file_);
}

void ByteFile::Assign(std::string_view name) { name_ = std::string(name); }

void ByteFile::Reset(Sharing sharing) {
  if (IoErrorPending()) return;
  // No error is pending here, so Close() does its work and sets file_ to kClosed; if the open
  // below fails, the object is left closed.
  if (IsOpen()) Close();
  uint16_t code = 0;
  const RawFile::Handle opened = RawFile::OpenByName(name_, RawFile::OpenMode::kRead, code, sharing);
  if (opened == RawFile::kNoHandle) {
    RaiseIoError(code);
    return;
  }
  file_ = opened;
}

std::size_t ByteFile::Read(char* data, std::size_t size) {
  if (IoErrorPending()) return 0;
  if (!IsOpen()) {
    RaiseIoError(dos::kNotOpenForInput);
    return 0;
  }
  // A planned fault is raised before the system is asked, so the file position does not move.
  if (const uint16_t code = FileFaultFor(FileOperation::kRead)) {
    RaiseIoError(code);
    return 0;
  }
  const std::ptrdiff_t n = RawFile::Read(file_, data, size);
  // The count is signed so that a failure, below 0, stays distinct from 0, the end of the file.
  if (n < 0) {
    RaiseIoError(dos::kDiskRead);
    return 0;
  }
  return static_cast<std::size_t>(n);
}

void ByteFile::Close() {
  if (IoErrorPending()) return;
  if (!IsOpen()) {
    RaiseIoError(dos::kFileNotOpen);
    return;
  }
  RawFile::Close(file_);
  file_ = kClosed;
}

}  // namespace platform
