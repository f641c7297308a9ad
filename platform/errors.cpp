/*
 * Holds two process-wide codes: the I/O code lasts until taken, the DOS code until overwritten.
 */
#include "platform/errors.h"

namespace platform {
namespace detail {
uint16_t io_error = 0;
}  // namespace detail

namespace {
using detail::io_error;
uint16_t dos_error = 0;
}  // namespace

uint16_t TakeIoError() {
  const uint16_t code = io_error;
  io_error = 0;
  return code;
}

void RaiseIoError(uint16_t code) {
  // With 3 pending, a later 5 is dropped.
  if (io_error == 0) io_error = code;
}

uint16_t DosError() { return dos_error; }
void SetDosError(uint16_t code) { dos_error = code; }

}  // namespace platform
