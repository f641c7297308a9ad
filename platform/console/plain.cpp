/*
 * Wrote leaves write errors to the C stream's sticky error flag, which Present reports after
 * flushing.
 */
#include "platform/console/plain.h"

#include <thread>

namespace platform {

void StdioPresenter::Wrote(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), out_); }

bool StdioPresenter::Present(CellModel&) { return std::fflush(out_) == 0 && !std::ferror(out_); }

int StdioKeys::ReadKey() {
  // An int keeps byte 255 distinct from EOF.
  const int c = std::getchar();
  return c == EOF ? -1 : c;
}

void SilentTones::Wait(unsigned milliseconds) { std::this_thread::sleep_until(series_.Deadline(milliseconds)); }

}  // namespace platform
