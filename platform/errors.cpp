#include "platform/errors.h"

namespace platform {
namespace {
uint16_t io_error = 0;
uint16_t dos_error = 0;
}  // namespace

uint16_t TakeIoError() {
  const uint16_t code = io_error;
  io_error = 0;
  return code;
}

bool IoErrorPending() { return io_error != 0; }

void RaiseIoError(uint16_t code) {
  if (io_error == 0) io_error = code;
}

uint16_t DosError() { return dos_error; }
void SetDosError(uint16_t code) { dos_error = code; }

}  // namespace platform
