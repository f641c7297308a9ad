// The virtual console of the screen and sound tests: put in place for the object's
// life, the console that was there put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/console.h"
#include "platform/virtual/console.h"

namespace toolbox::testing_console {

class ScopedVirtualConsole {
 public:
  explicit ScopedVirtualConsole(std::unique_ptr<platform::VirtualConsole> console =
                                    std::make_unique<platform::VirtualConsole>())
      : console_(*console), saved_(platform::InstallConsole(std::move(console))) {}
  ~ScopedVirtualConsole() { platform::InstallConsole(std::move(saved_)); }
  ScopedVirtualConsole(const ScopedVirtualConsole&) = delete;
  ScopedVirtualConsole& operator=(const ScopedVirtualConsole&) = delete;

  platform::VirtualConsole& operator*() const { return console_; }

 private:
  platform::VirtualConsole& console_;
  std::unique_ptr<platform::Console> saved_;
};

class VirtualConsoleTest : public ::testing::Test {
 protected:
  explicit VirtualConsoleTest(std::unique_ptr<platform::VirtualConsole> console =
                                  std::make_unique<platform::VirtualConsole>())
      : scoped_(std::move(console)), console_(*scoped_) {}

 private:
  ScopedVirtualConsole scoped_;

 protected:
  platform::VirtualConsole& console_;
};

}  // namespace toolbox::testing_console
