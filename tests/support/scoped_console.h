// A virtual console in place of the console in use for a test's life; the console
// that was there comes back when the object goes, also when an assertion failed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/console.h"
#include "platform/console/virtual/console.h"

namespace testing_support {

class ScopedVirtualConsole {
 public:
  explicit ScopedVirtualConsole(int columns = 80, int rows = 25, uint8_t attr = 0x07)
      : ScopedVirtualConsole(std::make_unique<platform::VirtualConsole>(columns, rows, attr)) {}
  // One the test made ready (keys queued, say) before it is put in place.
  explicit ScopedVirtualConsole(std::unique_ptr<platform::VirtualConsole> console)
      : console_(console.get()), saved_(platform::InstallConsole(std::move(console))) {}
  ~ScopedVirtualConsole() { platform::InstallConsole(std::move(saved_)); }
  ScopedVirtualConsole(const ScopedVirtualConsole&) = delete;
  ScopedVirtualConsole& operator=(const ScopedVirtualConsole&) = delete;

  // The virtual console, while it is the one in use (a test may put another in place).
  platform::VirtualConsole& operator*() const { return *console_; }
  platform::VirtualConsole* operator->() const { return console_; }

 private:
  platform::VirtualConsole* console_;
  std::unique_ptr<platform::Console> saved_;
};

}  // namespace testing_support
