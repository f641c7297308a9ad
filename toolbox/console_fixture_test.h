// The virtual console of the screen and sound tests: put in place for the object's
// life, the console that was there put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/console.h"
#include "platform/console/virtual/console.h"

namespace toolbox::testing_console {

using platform::ScopedVirtualConsole;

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
