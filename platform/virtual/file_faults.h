// The tests' file faults: the Nth operation of a kind fails with a given code, once or
// from then on, so a pending error, a full disk in the middle of the script and a
// failed open are shown without a real fault.
#pragma once

#include <array>
#include <cstdint>

#include "platform/file_faults.h"
#include "platform/virtual/scoped_install.h"

namespace platform {

class PlannedFileFaults : public FileFaults {
 public:
  // The `nth` (1-based) operation of `operation` from now on fails with `code`; with
  // `sticky` every later one as well. Replaces what was planned for `operation`.
  void Plan(FileOperation operation, int nth, uint16_t code, bool sticky = false);
  uint16_t Hit(FileOperation operation) override;

 private:
  struct Fault {
    int countdown = 0;  // operations left before the fault; 0 = none planned
    uint16_t code = 0;
    bool sticky = false;
    bool firing = false;
  };
  std::array<Fault, 3> faults_{};  // by FileOperation
};

// Planned file faults in place for the object's life; none planned until Plan.
using ScopedFileFaults = ScopedInstall<PlannedFileFaults, &InstallFileFaults>;

}  // namespace platform
